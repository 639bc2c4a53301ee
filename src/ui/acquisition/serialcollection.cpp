#include "ui/acquisition/serialcollection.h"

#include <QAction>
#include <QLabel>

#include "acquisition/tcomporthandler.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "ui/acquisition/frmcomportsettings.h"
#include "ui/acquisition/plantdatabasefeed.h"
#include "ui/acquisition/seriallivecharts.h"
#include "ui/main/frmmain.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

TComCollection::TComCollection(TfrmMain &main)
    : QObject(&main),
      settingsFile(ComPortsFile()),
      m_main(main),
      m_live(new TLiveCharts(main.mdiArea(), this)) {
  m_live->announce = [this](const QString &text) {
    m_alert = text;
    refreshStatus();
  };
}

TComCollection::~TComCollection() { delete ComPortHandler; }

void TComCollection::actComDataSettingsExecute() {
  TfrmComPortSettings form(&m_main);
  form.setSettingsFile(settingsFile);
  form.exec();
}

void TComCollection::actStartComDataExecute() {
  if (ComPortHandler) return;
  auto *engine = new TComPortHandler(this, settingsFile);
  engine->OnReading = [this](TComPortHandler &, const QString &port, const QString &, const QString &,
                             const QString &values) {
    m_port = port;
    HandleComReading(values);
  };
  engine->OnDropped = [this](const QString &, const QString &) {
    ++m_dropped;
    refreshStatus();
  };
  engine->OnPortLost = [this](const QString &port, const QString &error) { portLost(port, error); };
  engine->LoadSettings();
  QString error;
  if (!engine->StartAll(&error)) {
    delete engine;
    ShowInfo(LangText("ComPortOpenFailed").replace(QStringLiteral("%1"), error));
    return;
  }
  if (engine->openPortCount() == 0) {
    delete engine;
    ShowInfo(LangText("NoComPortEnabled"));
    return;
  }
  ComPortHandler = engine;
  m_dir = AutoDataSettings::FromAppSettings();
  m_readings = m_dropped = 0;
  m_alert.clear();
  setRunning(true);
}

void TComCollection::actStopComDataExecute() {
  if (!ComPortHandler) return;
  TComPortHandler *engine = ComPortHandler;
  ComPortHandler = nullptr;
  engine->StopAll();
  engine->ReleasePorts();
  // The engine may be inside one of its own events (a port lost): free it afterwards.
  engine->OnReading = nullptr;
  engine->OnDropped = nullptr;
  engine->OnPortLost = nullptr;
  engine->deleteLater();
  m_live->flush();
  setRunning(false);
}

void TComCollection::setRunning(bool running) {
  m_main.action(QStringLiteral("actStartComData"))->setEnabled(!running);
  m_main.action(QStringLiteral("actStopComData"))->setEnabled(running);
  refreshStatus();
}

void TComCollection::HandleComReading(const QString &values) {
  Workbook *book = m_main.noWorkbook() ? nullptr : m_main.workbook();
  const Sheet *sheet = book ? book->activeSheet() : nullptr;
  if (!sheet) {
    ++m_dropped;
    refreshStatus();
    return;
  }
  const int col = sheet->activeCol();
  Collecting = true;
  const bool placed = PlaceComReading(*book, values, m_dir);
  Collecting = false;
  if (placed) {
    ++m_readings;
    m_live->noteReading(sheet, col);
    if (TPlantDatabaseFeed *plant = TPlantDatabaseFeed::instance()) {
      QString characteristic = sheet->text(col, 0).trimmed();
      if (characteristic.isEmpty()) characteristic = sheet->caption() + QLatin1Char('!') + ColumnLetters(col);
      plant->appendReading(m_port, characteristic, TextToFloatOrMissing(values));
    }
  } else {
    ++m_dropped;
  }
  refreshStatus();
}

void TComCollection::portLost(QString port, QString error) {
  const bool none = !ComPortHandler || ComPortHandler->openPortCount() == 0;
  if (none) actStopComDataExecute();
  ShowInfo(LangText("ComPortLost").replace(QStringLiteral("%1"), port).replace(QStringLiteral("%2"), error));
}

void TComCollection::refreshStatus() {
  QLabel *panel = m_main.statusPanel(2);
  if (!panel) return;
  if (!ComPortHandler && m_readings == 0 && m_dropped == 0 && m_alert.isEmpty()) {
    panel->clear();
    return;
  }
  QString text = LangText(ComPortHandler ? "ComCollecting" : "ComCollected")
                     .replace(QStringLiteral("%1"), QString::number(m_readings));
  // Readings that could not be placed mean the instrument sends something unexpected.
  if (m_dropped > 0)
    text += ' ' + LangText("ComDroppedReadings").replace(QStringLiteral("%1"), QString::number(m_dropped));
  if (!m_alert.isEmpty()) text += QStringLiteral("  ") + m_alert;
  panel->setText(text);
  panel->setToolTip(text);
}

TComCollection *RegisterCollectionCommands(TfrmMain &main) {
  auto *c = new TComCollection(main);
  main.setActionHandler(QStringLiteral("actComDataSettings"), [c] { c->actComDataSettingsExecute(); });
  main.setActionHandler(QStringLiteral("actStartComData"), [c] { c->actStartComDataExecute(); });
  main.setActionHandler(QStringLiteral("actStopComData"), [c] { c->actStopComDataExecute(); });
  main.action(QStringLiteral("actStopComData"))->setEnabled(false);
  main.setStopCollectionHandler([c] { c->actStopComDataExecute(); });
  return c;
}
