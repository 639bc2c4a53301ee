#include "ui/acquisition/mqttcollection.h"

#include <QAction>
#include <QLabel>

#include "acquisition/databasesecrets.h"
#include "acquisition/mqttsource.h"
#include "acquisition/serialsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "ui/acquisition/frmmqttsettings.h"
#include "ui/acquisition/plantdatabasefeed.h"
#include "ui/acquisition/serialcollection.h"
#include "ui/acquisition/seriallivecharts.h"
#include "ui/main/frmmain.h"
#include "workbook/workbook.h"

TMqttCollection::TMqttCollection(TfrmMain &main)
    : QObject(&main),
      settingsFile(ComPortsFile()),
      m_main(main),
      m_live(new TLiveCharts(main.mdiArea(), this)) {
  m_live->announce = [this](const QString &text) {
    m_alert = text;
    refreshStatus();
  };
  m_connectTimer.setSingleShot(true);
  connect(&m_connectTimer, &QTimer::timeout, this, [this] {
    if (!m_source || m_source->everConnected()) return;
    const QString where = QStringLiteral("%1").arg(MqttSettings::Load(settingsFile).host);
    actStopMqttDataExecute();
    ShowInfo(LangText("MqttConnectionFailed")
                 .replace(QStringLiteral("%1"), where)
                 .replace(QStringLiteral("%2"), LangText("MqttNoAnswer")));
  });
}

TMqttCollection::~TMqttCollection() { delete m_source; }

void TMqttCollection::actMqttDataSettingsExecute() {
  TfrmMqttSettings form(&m_main);
  form.setSettingsFile(settingsFile);
  form.exec();
}

void TMqttCollection::actStartMqttDataExecute() {
  if (m_source) return;
  const MqttSettings s = MqttSettings::Load(settingsFile);
  const QString problem = s.Validate();
  if (!problem.isEmpty()) {
    ShowInfo(LangText("MqttSettingsInvalid").replace(QStringLiteral("%1"), problem));
    return;
  }
  QString password;
  if (!s.user.isEmpty() && !LoadSecret(s.SecretName(), password)) {
    ShowInfo(LangText("MqttPasswordMissing").replace(QStringLiteral("%1"), s.user));
    return;
  }
  auto *source = new MqttSource(s, this);
  connect(source, &MqttSource::reading, this, &TMqttCollection::HandleReading);
  connect(source, &MqttSource::broken, this, [this](MqttBroken, const QString &, const QByteArray &) {
    ++m_broken;
    refreshStatus();
  });
  connect(source, &MqttSource::connectionChanged, this, &TMqttCollection::connectionChanged);
  QString error;
  if (!source->start(password, &error)) {
    delete source;
    ShowInfo(LangText("MqttConnectionFailed")
                 .replace(QStringLiteral("%1"), s.host)
                 .replace(QStringLiteral("%2"), error));
    return;
  }
  m_source = source;
  m_columns = CharacteristicColumns();
  m_sheet = nullptr;
  m_readings = m_broken = m_unplaced = 0;
  m_alert.clear();
  m_connectTimer.start(connectTimeoutMs);
  setRunning(true);
}

void TMqttCollection::actStopMqttDataExecute() {
  if (!m_source) return;
  MqttSource *source = m_source;
  m_source = nullptr;
  m_connectTimer.stop();
  source->disconnect(this);
  source->stop();
  // It may be inside one of its own signals (a refused connection): free it afterwards.
  source->deleteLater();
  m_live->flush();
  setRunning(false);
}

void TMqttCollection::connectionChanged(bool up, const QString &reason, bool fatal) {
  if (up) {
    m_alert.clear();
  } else {
    m_alert = LangText("MqttConnectionLost").replace(QStringLiteral("%1"), reason);
    if (fatal || !m_source->everConnected()) {
      const QString host = MqttSettings::Load(settingsFile).host;
      actStopMqttDataExecute();
      ShowInfo(LangText("MqttConnectionFailed")
                   .replace(QStringLiteral("%1"), host)
                   .replace(QStringLiteral("%2"), reason));
      return;
    }
  }
  refreshStatus();
}

void TMqttCollection::HandleReading(const MqttReading &r, const QString &topic) {
  Workbook *book = m_main.noWorkbook() ? nullptr : m_main.workbook();
  const Sheet *sheet = book ? book->activeSheet() : nullptr;
  if (!sheet) {
    ++m_unplaced;
    refreshStatus();
    return;
  }
  // Another sheet made active: its columns are found afresh.
  if (sheet != m_sheet) {
    m_columns = CharacteristicColumns();
    m_sheet = sheet;
  }
  int col = -1;
  if (m_columns.place(*book, r.characteristic, r.valueText, &col)) {
    ++m_readings;
    m_live->noteReading(sheet, col);
    if (TPlantDatabaseFeed *plant = TPlantDatabaseFeed::instance())
      plant->appendReading(QStringLiteral("mqtt:") + topic, r.characteristic, r.value, r.time);
  } else {
    ++m_unplaced;
  }
  refreshStatus();
}

void TMqttCollection::setRunning(bool running) {
  m_main.action(QStringLiteral("actStartMqttData"))->setEnabled(!running);
  m_main.action(QStringLiteral("actStopMqttData"))->setEnabled(running);
  refreshStatus();
}

void TMqttCollection::refreshStatus() {
  QLabel *panel = m_main.statusPanel(2);
  if (!panel) return;
  if (!m_source && m_readings == 0 && m_broken == 0 && m_alert.isEmpty()) return;
  QString text = LangText(m_source ? "MqttCollecting" : "MqttCollected")
                     .replace(QStringLiteral("%1"), QString::number(m_readings));
  // Broken messages mean a publisher sends something unexpected.
  if (m_broken + m_unplaced > 0)
    text +=
        ' ' +
        LangText("MqttBrokenMessages").replace(QStringLiteral("%1"), QString::number(m_broken + m_unplaced));
  if (!m_alert.isEmpty()) text += QStringLiteral("  ") + m_alert;
  panel->setText(text);
  panel->setToolTip(text);
}

TMqttCollection *RegisterMqttCommands(TfrmMain &main, TComCollection *serial) {
  auto *c = new TMqttCollection(main);
  main.setActionHandler(QStringLiteral("actMqttDataSettings"), [c] { c->actMqttDataSettingsExecute(); });
  main.setActionHandler(QStringLiteral("actStartMqttData"), [c] { c->actStartMqttDataExecute(); });
  main.setActionHandler(QStringLiteral("actStopMqttData"), [c] { c->actStopMqttDataExecute(); });
  main.action(QStringLiteral("actStopMqttData"))->setEnabled(false);
  main.setStopCollectionHandler([c, serial] {
    if (serial) serial->actStopComDataExecute();
    c->actStopMqttDataExecute();
  });
  return c;
}
