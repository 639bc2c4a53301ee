#pragma once
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QTimer;
class TfrmMain;
class Workbook;

// Per-user state folder for recovery copies: $XDG_STATE_HOME (else ~/.local/state) + product.
QString RecoveryFolder();
QString RecoveryFile();
// Interval of the recovery copies from [Application] RecoveryMinutes (decimals allowed);
// 0 when off. Unreadable or negative values give the default of two minutes.
int RecoveryIntervalMs();

// While the workbook holds unsaved changes, writes a copy of it every interval to the recovery
// file: encoded on the UI thread, written and replaced atomically in a worker thread. Saving or
// a clean close removes it.
class TRecoveryKeeper : public QObject {
  Q_OBJECT
 public:
  explicit TRecoveryKeeper(TfrmMain *main, QObject *parent = nullptr);
  ~TRecoveryKeeper() override;
  // One tick now (tests, and the timer).
  void tick();
  // Waits for a running write, then removes the copy (clean close).
  void finish();
  // Waits until no write is running.
  void waitIdle();
  // The program is ending at once (a termination signal): writes the copy now, on this thread,
  // when the workbook holds unsaved changes, else removes it as a clean close does.
  void saveNow();

 private:
  void watch(Workbook *book);
  void removeCopy();
  struct Shared;
  TfrmMain *m_main;
  QTimer *m_timer;
  QPointer<Workbook> m_book;
  bool m_dirty = false;
  std::shared_ptr<Shared> m_shared;
};

// At start-up: when a recovery copy exists, asks whether to restore it (naming when it was
// written). Yes opens it as the unsaved workbook of its original path; No removes it.
// True when the copy was restored.
bool OfferRecovery(TfrmMain &main);
