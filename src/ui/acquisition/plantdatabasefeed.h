#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QLabel;
class Sheet;
class StationDatabase;
class TfrmMain;

// Sends the readings of this station to the plant database when the setting "StationDatabase"
// names a PostgreSQL rule: serial readings one by one, imported sheets column by column. What the
// server cannot take waits in the queue on disk, is retried every few seconds, and the status bar
// says how many readings wait.
class TPlantDatabaseFeed : public QObject {
  Q_OBJECT
 public:
  explicit TPlantDatabaseFeed(TfrmMain &main);
  ~TPlantDatabaseFeed() override;
  static TPlantDatabaseFeed *instance();  // the main window's feed; null before it exists

  // `sampleTime`: when the reading was taken, if the source says (a broker message's time field);
  // otherwise now.
  void appendReading(const QString &source, const QString &characteristic, double value,
                     const QDateTime &sampleTime = QDateTime());
  // Every number of the sheet's data rows, the column title as characteristic.
  void appendSheet(const Sheet &sheet, const QString &source);
  // Whether `ruleName` is the plant database's own rule (its rows are not appended again).
  bool isOwnRule(const QString &ruleName) const;
  qint64 pending() const;
  QLabel *statusLabel() const { return m_label; }

 private:
  StationDatabase *database();
  void afterAppend();
  void retry();

  TfrmMain &m_main;
  std::unique_ptr<StationDatabase> m_db;
  QString m_ruleName;
  bool m_checked = false;
  QTimer m_retry;
  QLabel *m_label = nullptr;
};

// Creates the feed and its status-bar label.
TPlantDatabaseFeed *RegisterPlantDatabaseFeed(TfrmMain &main);
