#include "acquisition/databasesecrets.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <memory>

namespace {
const QString kService = QStringLiteral("Corvena Varomet database rules");

QHash<QString, QString> &RunSecrets() {
  static QHash<QString, QString> secrets;
  return secrets;
}

// -1 unknown, 0 no keychain, 1 keychain answers.
int g_keychain = -1;

// Runs a keychain job to its end; false when it failed or there is no event loop to run it.
bool RunJob(QKeychain::Job &job) {
  if (!QCoreApplication::instance()) return false;
  job.setAutoDelete(false);
  job.setInsecureFallback(false);  // never a clear-text file
  QEventLoop loop;
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  // A keychain that does not answer must not hold the program up.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  job.start();
  if (!finished) loop.exec();
  return finished && job.error() == QKeychain::NoError;
}

bool KeychainOff() { return qEnvironmentVariableIntValue("VAROMET_NO_KEYCHAIN") == 1; }
}  // namespace

bool KeychainAvailable() {
  if (KeychainOff()) return false;
  if (g_keychain < 0) {
    // Without a session bus there is no secret service to ask.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
      g_keychain = 0;
    } else {
      QKeychain::ReadPasswordJob job(kService);
      job.setKey(QStringLiteral("probe"));
      RunJob(job);
      g_keychain = (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) ? 1 : 0;
    }
  }
  return g_keychain == 1;
}

SecretPlace StoreSecret(const QString &name, const QString &secret) {
  RunSecrets().insert(name, secret);
  if (KeychainAvailable()) {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(name);
    job.setTextData(secret);
    if (RunJob(job)) return SecretPlace::Keychain;
  }
  return SecretPlace::ThisRunOnly;
}

bool LoadSecret(const QString &name, QString &secret) {
  auto it = RunSecrets().constFind(name);
  if (it != RunSecrets().constEnd()) {
    secret = *it;
    return true;
  }
  if (!KeychainAvailable()) return false;
  QKeychain::ReadPasswordJob job(kService);
  job.setKey(name);
  if (!RunJob(job)) return false;
  secret = job.textData();
  RunSecrets().insert(name, secret);
  return true;
}

void ForgetSecret(const QString &name) {
  RunSecrets().remove(name);
  if (!KeychainAvailable()) return;
  QKeychain::DeletePasswordJob job(kService);
  job.setKey(name);
  RunJob(job);
}
