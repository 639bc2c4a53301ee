// varomet-cli collect --mqtt: a logging station without a screen collects broker topics into a
// project file, a column per characteristic.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTimer>
#include <atomic>
#include <csignal>

#include "acquisition/databasesecrets.h"
#include "acquisition/mqttsource.h"
#include "acquisition/serialplacement.h"
#include "app/inputlimits.h"
#include "cli/clicommands.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {

// This file's own flag, set by the handler below and polled by the watch timer.
std::atomic<bool> g_stop{false};
extern "C" void OnStopSignal(int) { g_stop = true; }

// Returns 1, the status for bad arguments.
int MqttUsage() {
  PrintError(
      "usage: varomet-cli collect --mqtt HOST[:PORT] --topic T [--json-value PATH [--json-time PATH] "
      "[--json-characteristic PATH]] [--user U] [--client-id ID] [--cafile F [--cert F --key F]] "
      "(--count N | --seconds S) --out FILE.vnx");
  return 1;
}

// Never-connected runs give up after this long: a station script should hear that the broker is
// not there rather than wait for ever.
constexpr int ConnectTimeoutMs = 5000;

}  // namespace

int CmdCollectMqtt(QStringList args) {
  QString address, topic, valuePath, timePath, characteristicPath, user, clientId, ca, cert, key, count,
      seconds, out;
  // Every option is taken out of args. Leftover arguments, a missing --mqtt, --topic or --out, or
  // both or neither of --count and --seconds all give the usage text.
  if (!TakeOption(args, "--mqtt", address) || !TakeOption(args, "--topic", topic) ||
      !TakeOption(args, "--json-value", valuePath) || !TakeOption(args, "--json-time", timePath) ||
      !TakeOption(args, "--json-characteristic", characteristicPath) || !TakeOption(args, "--user", user) ||
      !TakeOption(args, "--client-id", clientId) || !TakeOption(args, "--cafile", ca) ||
      !TakeOption(args, "--cert", cert) || !TakeOption(args, "--key", key) ||
      !TakeOption(args, "--count", count) || !TakeOption(args, "--seconds", seconds) ||
      !TakeOption(args, "--out", out) || !args.isEmpty() || address.isEmpty() || topic.isEmpty() ||
      out.isEmpty() || count.isEmpty() == seconds.isEmpty())
    return MqttUsage();
  long long wanted = 0;
  // wanted stays 0 without --count, meaning no limit. With --count it is bounded to the rows one
  // sheet can hold.
  if (!count.isEmpty() && !InputLimits::ParseBoundedInt(count, 1, Sheet::MaxRows, wanted)) {
    PrintError(QStringLiteral("--count needs a whole number from 1 to %1, not \"%2\"")
                   .arg(Sheet::MaxRows)
                   .arg(count));
    return 1;
  }
  bool ok = false;
  const double limitSeconds = seconds.isEmpty() ? 0 : seconds.toDouble(&ok);
  // Same rule as the serial collect: NaN, zero, negative values and anything above 1e7 seconds are
  // refused.
  if (!seconds.isEmpty() && (!ok || !(limitSeconds > 0) || limitSeconds > 1e7)) {
    PrintError(QStringLiteral("--seconds needs a positive number, not \"%1\"").arg(seconds));
    return 1;
  }
  // These paths only take effect while JSON payloads are decoded, which --json-value switches on.
  if ((timePath.size() || characteristicPath.size()) && valuePath.isEmpty()) {
    PrintError(QStringLiteral("--json-time and --json-characteristic need --json-value"));
    return 1;
  }
  MqttSettings settings;
  if (!MqttSettings::ParseAddress(address, settings.host, settings.port)) {
    PrintError(QStringLiteral("--mqtt needs HOST or HOST:PORT with a port from 1 to 65535, not \"%1\"")
                   .arg(address));
    return 1;
  }
  settings.user = user;
  // Example: "--mqtt plant:1883" with no --client-id gives "varomet-cli-" followed by the host
  // ParseAddress took out of the address.
  settings.clientId = clientId.isEmpty() ? QStringLiteral("varomet-cli-%1").arg(settings.host) : clientId;
  // TLS is switched on by a CA file or a client certificate. A --key alone does not switch it on.
  settings.tls = !ca.isEmpty() || !cert.isEmpty();
  settings.caFile = ca;
  settings.certFile = cert;
  settings.keyFile = key;
  settings.rules.json = !valuePath.isEmpty();
  // With --json-value, the topic becomes the JSON topic and the paths pick fields out of each
  // payload. Without it, the topic is a plain topic rule paired with an empty string.
  if (settings.rules.json) {
    settings.jsonTopic = topic;
    settings.rules.valuePath = valuePath;
    settings.rules.timePath = timePath;
    settings.rules.characteristicPath = characteristicPath;
  } else {
    settings.rules.topics = {{topic, QString()}};
  }
  // Validate returns a message, and an empty one means the settings are usable.
  const QString invalid = settings.Validate();
  if (!invalid.isEmpty()) {
    PrintError(invalid);
    return 1;
  }
  // Passwords never come from the command line, where other users can see them.
  QString password = qEnvironmentVariable("VAROMET_MQTT_PASSWORD");
  // The environment variable wins. The keychain is asked only when a user is given and the
  // variable is empty, and with no user the password stays empty.
  if (!user.isEmpty() && password.isEmpty() && !LoadSecret(settings.SecretName(), password)) {
    PrintError(
        QStringLiteral("the password of %1 is not in the keychain; set VAROMET_MQTT_PASSWORD").arg(user));
    return 1;
  }

  Workbook book;
  const bool existing = QFileInfo::exists(out);
  if (existing && !OpenProject(book, out)) {
    PrintError(QStringLiteral("cannot read %1").arg(out));
    return 1;
  }
  // Uses the same target preparation as serial collection, so readings are added below the
  // existing data of sheet 0.
  PrepareCollectTarget(book, existing);

  MqttSource source(settings);
  CharacteristicColumns columns;
  long long placed = 0, unplaced = 0;
  QMap<QString, int> brokenWhy;
  QString failure;
  // Same counting as serial collection, except that readings CharacteristicColumns refuses are
  // counted as unplaced, apart from broken messages.
  QObject::connect(&source, &MqttSource::reading, [&](const MqttReading &r, const QString &) {
    if (wanted > 0 && placed >= wanted) return;
    if (columns.place(book, r.characteristic, r.valueText))
      ++placed;
    else
      ++unplaced;
    if (wanted > 0 && placed >= wanted) QCoreApplication::exit(0);
  });
  // Broken messages are tallied by reason name and summed into the "broken" total after the run.
  QObject::connect(&source, &MqttSource::broken, [&](MqttBroken why, const QString &, const QByteArray &) {
    ++brokenWhy[QString::fromLatin1(MqttBrokenName(why))];
  });
  // Status goes to stderr, leaving stdout for the JSON summary. A drop ends the run when it is
  // fatal or no connection was ever made. A later non-fatal drop only prints its reason.
  QObject::connect(&source, &MqttSource::connectionChanged, [&](bool up, const QString &reason, bool fatal) {
    if (up) {
      PrintError(QStringLiteral("connected to %1:%2").arg(settings.host).arg(settings.port));
      return;
    }
    PrintError(reason);
    if (fatal || !source.everConnected()) {
      failure = reason;
      QCoreApplication::exit(0);
    }
  });
  QString error;
  // A start failure returns 1 before anything is written.
  if (!source.start(password, &error)) {
    PrintError(error);
    return 1;
  }

  g_stop = false;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  QTimer watch;
  QElapsedTimer clock, sinceSave;
  clock.start();
  sinceSave.start();
  // Each tick checks, in order: stop or time limit, then connect timeout, then the periodic save.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (g_stop || (limitSeconds > 0 && clock.elapsed() >= limitSeconds * 1000)) {
      QCoreApplication::exit(0);
      return;
    }
    // Example: a broker that never answers ends the run at the first tick after 5000 ms, with
    // failure set.
    if (!source.everConnected() && clock.elapsed() >= ConnectTimeoutMs) {
      failure = QStringLiteral("cannot reach the broker at %1:%2").arg(settings.host).arg(settings.port);
      PrintError(failure);
      QCoreApplication::exit(0);
      return;
    }
    // A long run is saved now and then, so a power cut loses a minute at most.
    if (sinceSave.elapsed() >= 60000 && book.isModified()) {
      // A failed save leaves the book modified, so it is tried again a minute later.
      if (SaveProject(book, out)) book.setModified(false);
      sinceSave.restart();
    }
  });
  watch.start(50);
  QCoreApplication::exec();
  // Taken before stop(), so the reported seconds leave out shutdown time.
  const double elapsed = clock.elapsed() / 1000.0;
  source.stop();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  // A failure after at least one reading falls through instead: the project is saved and the
  // status is 2.
  if (!failure.isEmpty() && placed == 0) return 1;  // nothing read: the project stays as it was

  if (!SaveProject(book, out)) {
    PrintError(QStringLiteral("cannot write %1").arg(out));
    return 1;
  }
  QJsonObject why;
  long long broken = 0;
  // Builds the per-reason object and the total in one pass.
  for (auto it = brokenWhy.cbegin(); it != brokenWhy.cend(); ++it) {
    why.insert(it.key(), it.value());
    broken += it.value();
  }
  QJsonObject result{{"broker", QStringLiteral("%1:%2").arg(settings.host).arg(settings.port)},
                     {"topic", topic},
                     {"out", out},
                     {"readings", double(placed)},
                     {"unplaced", double(unplaced)},
                     {"broken", double(broken)},
                     {"brokenWhy", why},
                     {"duplicates", double(source.duplicateCount())},
                     {"seconds", elapsed},
                     {"interrupted", bool(g_stop)}};
  if (!failure.isEmpty()) result.insert("failure", failure);
  PrintOut(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
  // Only a note on stderr; broken messages do not change the exit status.
  if (broken > 0) PrintError(QStringLiteral("%1 broken messages gave no reading").arg(broken));
  // failure is only non-empty here if at least one reading was placed, since the case with none
  // returned above.
  return failure.isEmpty() ? 0 : 2;
}
