#pragma once
#include <QObject>
#include <QTimer>

#include "acquisition/serialplacement.h"

class MqttSource;
class Sheet;
class TComCollection;
class TfrmMain;
class TLiveCharts;
struct MqttReading;

// Collection from a broker on the main window: its three commands and the connection while it
// runs. Readings go into the active sheet, a column per characteristic, as one undo step each;
// chart windows showing those columns grow; the plant database gets them when one is set.
class TMqttCollection : public QObject {
  Q_OBJECT
 public:
  explicit TMqttCollection(TfrmMain &main);
  ~TMqttCollection() override;

  void actMqttDataSettingsExecute();
  void actStartMqttDataExecute();
  void actStopMqttDataExecute();
  void HandleReading(const MqttReading &r, const QString &topic);

  bool isRunning() const { return m_source != nullptr; }
  long long readingCount() const { return m_readings; }
  long long brokenCount() const { return m_broken; }
  MqttSource *source() const { return m_source; }
  TLiveCharts *liveCharts() const { return m_live; }
  // Settings file of the broker (tests point it elsewhere).
  QString settingsFile;
  // A first connection that has not come within this time ends the start with a message.
  int connectTimeoutMs = 10000;

 private:
  void connectionChanged(bool up, const QString &reason, bool fatal);
  void refreshStatus();
  void setRunning(bool running);

  TfrmMain &m_main;
  TLiveCharts *m_live;
  MqttSource *m_source = nullptr;
  CharacteristicColumns m_columns;
  const Sheet *m_sheet = nullptr;
  QTimer m_connectTimer;
  long long m_readings = 0, m_broken = 0, m_unplaced = 0;
  QString m_alert;
};

// Binds the broker commands of the main window; stopping collection at close stops both the serial
// ports and the broker.
TMqttCollection *RegisterMqttCommands(TfrmMain &main, TComCollection *serial);
