#include "ui/main/recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QWaitCondition>

#include "app/appsettings.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "app/startup.h"
#include "ui/common/languagemenu.h"
#include "ui/main/frmmain.h"
#include "workbook/projectfile.h"
#include "workbook/workbook.h"

namespace {
QString InfoFile() { return RecoveryFolder() + QStringLiteral("recovery.ini"); }

bool WriteAtomically(const QString &path, const QByteArray &bytes) {
  QSaveFile f(path);
  f.setDirectWriteFallback(false);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // Unsaved readings are the user's alone.
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    f.commit();
    return false;
  }
  return f.commit();
}
// The copy and the file naming its original path, in a folder only the user can read.
void WriteCopy(const QString &folder, const QString &info, const QString &file, const QString &original,
               const QByteArray &bytes) {
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The original path first: a copy without it opens as an untitled workbook.
  const QByteArray ini = "[Recovery]\nProject=" + original.toUtf8() + "\n";
  WriteAtomically(info, ini);
  WriteAtomically(file, bytes);
}
}  // namespace

QString RecoveryFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base))
    base = QDir::homePath() + QStringLiteral("/.local/state");
  return QDir(base).filePath(QString::fromLatin1(kProductName)) + '/';
}

QString RecoveryFile() { return RecoveryFolder() + QStringLiteral("recovery.") + ProjectExtension(); }

int RecoveryIntervalMs() {
  bool ok = false;
  const double minutes = AppSetting(QStringLiteral("RecoveryMinutes")).trimmed().toDouble(&ok);
  if (!ok || minutes < 0 || minutes > 24 * 60) return 2 * 60 * 1000;
  if (minutes == 0) return 0;
  return std::max(1000, int(minutes * 60 * 1000));
}

// State shared with the worker: a write commits only while its generation is current, so a
// copy removed after a save is never brought back by a write that was still running.
struct TRecoveryKeeper::Shared {
  QMutex mutex;
  QWaitCondition idle;
  int generation = 0;
  bool busy = false;
};

TRecoveryKeeper::TRecoveryKeeper(TfrmMain *main, QObject *parent)
    : QObject(parent), m_main(main), m_timer(new QTimer(this)), m_shared(std::make_shared<Shared>()) {
  const int ms = RecoveryIntervalMs();
  if (ms > 0) {
    connect(m_timer, &QTimer::timeout, this, &TRecoveryKeeper::tick);
    m_timer->start(ms);
  }
}

TRecoveryKeeper::~TRecoveryKeeper() { waitIdle(); }

void TRecoveryKeeper::watch(Workbook *book) {
  if (m_book == book) return;
  if (m_book) disconnect(m_book, nullptr, this, nullptr);
  m_book = book;
  m_dirty = true;
  if (!book) return;
  auto dirty = [this] { m_dirty = true; };
  connect(book, &Workbook::cellsChanged, this, dirty);
  connect(book, &Workbook::sheetLayoutChanged, this, dirty);
  connect(book, &Workbook::sheetsChanged, this, dirty);
  connect(book, &Workbook::modifiedChanged, this, [this](bool modified) {
    if (!modified) removeCopy();
  });
}

void TRecoveryKeeper::tick() {
  watch(m_main->noWorkbook() ? nullptr : m_main->workbook());
  if (!m_book || !Run().modified || !m_book->isModified()) return;
  if (!m_dirty) return;
  int generation;
  {
    QMutexLocker lock(&m_shared->mutex);
    if (m_shared->busy) return;  // the previous copy is still being written: next tick
    m_shared->busy = true;
    generation = m_shared->generation;
  }
  QByteArray bytes;
  if (!EncodeProject(*m_book, bytes)) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->busy = false;
    m_shared->idle.wakeAll();
    return;
  }
  m_dirty = false;
  const QString folder = RecoveryFolder();
  const QString file = RecoveryFile();
  const QString info = InfoFile();
  const QString original = Run().currentProjectPath;
  std::shared_ptr<Shared> shared = m_shared;
  QThreadPool::globalInstance()->start([=]() {
    QMutexLocker lock(&shared->mutex);
    if (shared->generation == generation) WriteCopy(folder, info, file, original, bytes);
    shared->busy = false;
    shared->idle.wakeAll();
  });
}

void TRecoveryKeeper::waitIdle() {
  QMutexLocker lock(&m_shared->mutex);
  while (m_shared->busy) m_shared->idle.wait(&m_shared->mutex);
}

void TRecoveryKeeper::removeCopy() {
  QMutexLocker lock(&m_shared->mutex);
  ++m_shared->generation;
  QFile::remove(RecoveryFile());
  QFile::remove(InfoFile());
  m_dirty = true;
}

void TRecoveryKeeper::saveNow() {
  m_timer->stop();
  waitIdle();
  watch(m_main->noWorkbook() ? nullptr : m_main->workbook());
  if (!m_book || !Run().modified || !m_book->isModified()) {
    removeCopy();
    return;
  }
  QByteArray bytes;
  if (!EncodeProject(*m_book, bytes)) return;  // an older copy is better than none
  QMutexLocker lock(&m_shared->mutex);
  WriteCopy(RecoveryFolder(), InfoFile(), RecoveryFile(), Run().currentProjectPath, bytes);
}

void TRecoveryKeeper::finish() {
  m_timer->stop();
  waitIdle();
  removeCopy();
}

bool OfferRecovery(TfrmMain &main) {
  const QString file = RecoveryFile();
  const QFileInfo fi(file);
  if (!fi.exists()) return false;
  const QString when = ProgramLocale().toString(fi.lastModified(), QLocale::LongFormat);
  if (AskYesNo(LangText(QStringLiteral("RestoreRecovered")).replace(QStringLiteral("%1"), when)) != mrYes) {
    QFile::remove(file);
    QFile::remove(InfoFile());
    return false;
  }
  if (!main.OpenProjectFile(file)) return false;  // the reader has said why; the copy stays
  const QString original =
      IniReadString(InfoFile(), QStringLiteral("Recovery"), QStringLiteral("Project"), QString());
  Run().currentProjectPath = original;
  if (Workbook *book = main.workbook()) book->setModified(true);
  Run().modified = true;
  main.RefreshCaption();
  return true;
}
