// Readings per second from a real broker into the sheet through the main window, published by
// varomet-sim at full speed, with and without an Xbar-R chart of the column open (redrawn live).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMdiArea>
#include <QRadioButton>
#include <QTemporaryDir>

#include "acquisition/databasesecrets.h"
#include "acquisition/mqttsource.h"
#include "acquisition_mqtt/mqttbroker.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "ui/acquisition/mqttcollection.h"
#include "ui/acquisition/seriallivecharts.h"
#include "ui/analysis/dispatch.h"
#include "ui/analysis/frmsettings.h"
#include "ui/main/frmmain.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {

void BM_BrokerToSheet(benchmark::State &state) {
  const bool withChart = state.range(0) != 0;
  const int burst = int(state.range(1));
  QTemporaryDir dir;
  SetProgramFolders(dir.path(), dir.path());
  TestBroker broker;
  const QString why = broker.start(QStringLiteral("station"), QStringLiteral("bench-Pa55"));
  if (!why.isEmpty()) {
    state.SkipWithError(why.toStdString().c_str());
    return;
  }
  qputenv("VAROMET_NO_KEYCHAIN", "1");
  MqttSettings settings;
  MqttSettings::ParseAddress(broker.address(), settings.host, settings.port);
  settings.user = QStringLiteral("station");
  settings.clientId = QStringLiteral("bench-window");
  settings.rules.topics = {{QStringLiteral("line1/diameter"), QStringLiteral("Diameter")}};
  const QString ini = dir.filePath("ComPorts.ini");
  settings.Save(ini);
  StoreSecret(settings.SecretName(), QStringLiteral("bench-Pa55"));
  TfrmMain main;
  main.resize(1200, 800);
  main.NewWorkbook();
  TMqttCollection *collection = RegisterMqttCommands(main, nullptr);
  collection->settingsFile = ini;
  main.show();
  Sheet *s = main.activeSheet();
  s->setText(0, 0, QStringLiteral("Diameter"));
  for (int i = 0; i < 10; ++i) s->setText(0, 1 + i, QString::number(10 + 0.01 * (i % 4)));
  if (withChart) {
    TfrmSettings dlg;
    dlg.setMdiArea(main.mdiArea());
    dlg.prepare(main.workbook(), s, QStringLiteral("Xbar-R"), 4);
    dlg.sbtnAddOneClick();
    dlg.rbOneChartEachItem->setChecked(true);
    DispatchAnalysis(dlg);
  }
  s->setActiveCell(0, 11);
  main.action(QStringLiteral("actStartMqttData"))->trigger();
  QDeadlineTimer connecting(10000);
  while (collection->isRunning() && !collection->source()->isConnected() && !connecting.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (!collection->isRunning() || !collection->source()->isConnected()) {
    state.SkipWithError("collection did not start");
    return;
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VAROMET_MQTT_PASSWORD"), QStringLiteral("bench-Pa55"));
  long long total = 0;
  for (auto _ : state) {
    const long long target = collection->readingCount() + burst;
    QProcess sim;
    sim.setProcessEnvironment(env);
    sim.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-sim"),
              {"--mqtt", broker.address(), "--user", "station", "--topic", "line1/diameter", "--rate", "0",
               "--count", QString::number(burst), "--mean", "10", "--sd", "0.02"});
    QDeadlineTimer deadline(60000);
    while (collection->readingCount() < target && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sim.waitForFinished(10000);
    total += burst;
  }
  collection->liveCharts()->flush();
  state.SetItemsProcessed(total);
  state.counters["rows"] = double(collection->readingCount());
  state.counters["redraws"] = double(collection->liveCharts()->redrawCount());
  main.action(QStringLiteral("actStopMqttData"))->trigger();
  main.workbook()->setModified(false);
  Run().modified = false;
  main.CloseAllChildren();
}
BENCHMARK(BM_BrokerToSheet)
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->ArgNames({"chart", "burst"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RecordingMessageService messages;
  SetMessageService(&messages);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
