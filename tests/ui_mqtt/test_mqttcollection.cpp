// Collection from a real broker through the main window: the settings dialog and its live test,
// readings into a column per characteristic, an open chart growing, a refused password.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "../acquisition_mqtt/mqttbroker.h"
#include "../ui_main/mainwindowfixture.h"
#include "acquisition/databasesecrets.h"
#include "acquisition/mqttsource.h"
#include "analysis/tchartv.h"
#include "app/inifile.h"
#include "ui/acquisition/frmmqttsettings.h"
#include "ui/acquisition/mqttcollection.h"
#include "ui/acquisition/seriallivecharts.h"
#include "ui/analysis/dispatch.h"
#include "ui/analysis/frmsettings.h"
#include "ui/charts/frmcharts.h"
#include "ui/main/frmmain.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {

const QString kUser = QStringLiteral("station");
const QString kPassword = QStringLiteral("gauge-Pa55");

struct MqttWindow : ProgramFolderFixture {
  TestBroker broker;
  std::unique_ptr<TfrmMain> main;
  TMqttCollection *collection = nullptr;
  QString ini;
  MqttSettings settings;

  void SetUp() override {
    ProgramFolderFixture::SetUp();
    // start returns an empty string on success and otherwise the reason; only a missing mosquitto
    // skips the test, and any other reason fails it.
    const QString why = broker.start(kUser, kPassword);
    if (why == QLatin1String("mosquitto is not installed")) GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    // Set before the window is built and before any StoreSecret, LoadSecret or ForgetSecret call
    // in these tests, so every secret operation runs with it.
    qputenv("VAROMET_NO_KEYCHAIN", "1");
    ini = dir.filePath("ComPorts.ini");
    // ParseAddress splits the broker's address into the host and port fields that Save writes and
    // Start reads back.
    MqttSettings::ParseAddress(broker.address(), settings.host, settings.port);
    settings.user = kUser;
    settings.clientId = QStringLiteral("window-test");
    // Two topics, each mapped to its own characteristic, so that one run fills two columns:
    // Diameter in column 0 and Width in the next.
    settings.rules.topics = {{"line1/diameter", "Diameter"}, {"line1/width", "Width"}};
    main = std::make_unique<TfrmMain>();
    main->resize(1100, 760);
    main->NewWorkbook();
    // settingsFile is pointed at the fixture's ini before any start action fires, so collection
    // reads only what each test saved there.
    collection = RegisterMqttCommands(*main, nullptr);
    collection->settingsFile = ini;
    main->show();
  }
  void TearDown() override {
    // The password is forgotten under this settings' name so a secret stored by one test never
    // reaches the next.
    ForgetSecret(settings.SecretName());
    if (main) {
      // Both modified flags are cleared before close, so the window closes with nothing marked
      // unsaved.
      main->workbook()->setModified(false);
      ::Run().modified = false;
      main->close();
      main.reset();
    }
    ProgramFolderFixture::TearDown();
  }
  QAction *act(const char *name) const { return main->action(QString::fromLatin1(name)); }
  Sheet *sheet() const { return main->activeSheet(); }
  // Publishes with the broker's real credentials, independent of what the collection has stored;
  // each payload in the list arrives as a separate reading.
  bool publish(const QString &topic, const QList<QByteArray> &payloads) {
    return PublishRaw(broker.address(), kUser, kPassword, topic, payloads);
  }
  // Builds an Xbar-R analysis over the active sheet through the same dispatch a user would
  // trigger. EXPECT is used because ASSERT cannot return from a function returning a pointer;
  // value(0) gives null when no window was made.
  TfrmCharts *openXbarR() {
    TfrmSettings dlg;
    dlg.setMdiArea(main->mdiArea());
    dlg.prepare(main->workbook(), sheet(), QStringLiteral("Xbar-R"), 4);
    dlg.sbtnAddOneClick();
    dlg.rbOneChartEachItem->setChecked(true);
    QList<TfrmCharts *> windows;
    EXPECT_TRUE(DispatchAnalysis(dlg, &windows));
    return windows.value(0);
  }
};

}  // namespace

TEST_F(MqttWindow, ColumnPerCharacteristicAndAnOpenChartGrows) {
  ASSERT_TRUE(settings.Save(ini));
  StoreSecret(settings.SecretName(), kPassword);
  Sheet *s = sheet();
  s->setText(0, 0, "Diameter");
  const int fr = s->frozenRowCount();
  // Ten prior values, 10.00, 10.01, 10.02 repeating, sit in column 0 below the frozen rows.
  for (int i = 0; i < 10; ++i) s->setText(0, fr + i, QString::number(10 + (i % 3) * 0.01));
  TfrmCharts *chart = openXbarR();
  ASSERT_TRUE(chart);
  // Ten readings in subgroups of five give two subgroups.
  ASSERT_EQ(chart->analysisAs<TChartV>()->subgroupCount(), 2);
  // The cursor is placed just below the existing data, so collected diameters start at row fr+10.
  s->setActiveCell(0, fr + 10);

  ScopedMessageRecorder messages;
  act("actStartMqttData")->trigger();
  ASSERT_TRUE(collection->isRunning()) << messages.recorder.infos.join('|').toStdString();
  EXPECT_FALSE(act("actStartMqttData")->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return collection->source()->isConnected(); }, 10000));

  // 90 diameters plus three numeric widths make 93 readings; "not a width" is the single broken
  // one.
  QList<QByteArray> diameters, widths{"3.51", "3.49", "not a width", "3.50"};
  // i % 5 cycles 10.00 to 10.04 with two decimals, so reading 0 is "10.00" and reading 89 (89 % 5
  // = 4) is "10.04".
  for (int i = 0; i < 90; ++i) diameters << QByteArray::number(10 + (i % 5) * 0.01, 'f', 2);
  ASSERT_TRUE(publish("line1/diameter", diameters));
  ASSERT_TRUE(publish("line1/width", widths));
  ASSERT_TRUE(
      WaitFor([&] { return collection->readingCount() == 93 && collection->brokenCount() == 1; }, 10000))
      << collection->readingCount() << " " << collection->brokenCount();
  EXPECT_EQ(s->text(0, fr + 10), "10.00");
  // Reading 89 lands at fr+10+89 = fr+99, and nothing spills to fr+100.
  EXPECT_EQ(s->text(0, fr + 99), "10.04");
  EXPECT_TRUE(s->text(0, fr + 100).isEmpty());
  EXPECT_EQ(s->text(1, 0), "Width");  // the next column, titled after its characteristic
  // Width starts at the first data row; the broken payload takes no row, so "3.50" follows 3.51
  // and 3.49 at fr+2.
  EXPECT_EQ(s->text(1, fr + 2), "3.50");
  ASSERT_TRUE(
      WaitFor([&] { return chart->analysisAs<TChartV>()->subgroupCount() == 20; }));  // 100 readings in fives
  // Ninety readings reached the chart, yet no more than 30 redraws are allowed.
  EXPECT_LE(collection->liveCharts()->redrawCount(), 30) << "redraws are gathered, not one per reading";
  EXPECT_TRUE(main->statusPanel(2)->text().contains("93")) << main->statusPanel(2)->text().toStdString();
  EXPECT_TRUE(main->statusPanel(2)->text().contains("1 broken"))
      << main->statusPanel(2)->text().toStdString();

  act("actStopMqttData")->trigger();
  EXPECT_FALSE(collection->isRunning());
  EXPECT_TRUE(act("actStartMqttData")->isEnabled());
  EXPECT_FALSE(act("actStopMqttData")->isEnabled());
  // A message published after the stop must not appear; the 200 ms wait gives it time to arrive if
  // anything were still subscribed.
  ASSERT_TRUE(publish("line1/diameter", {"11"}));  // after the stop nothing is written
  QTest::qWait(200);
  EXPECT_TRUE(s->text(0, fr + 100).isEmpty());
  EXPECT_TRUE(messages.recorder.infos.isEmpty()) << messages.recorder.infos.join('|').toStdString();
}

TEST_F(MqttWindow, RefusedPasswordOrMissingSettingsAreToldAndNothingIsWritten) {
  ScopedMessageRecorder messages;
  // Each failed start adds exactly one message, so the count grows 1, 2, 3, 4 across the four
  // cases.
  act("actStartMqttData")->trigger();  // no settings yet
  EXPECT_FALSE(collection->isRunning());
  ASSERT_EQ(messages.recorder.infos.size(), 1);
  EXPECT_TRUE(messages.recorder.infos[0].contains("no topic")) << messages.recorder.infos[0].toStdString();

  ASSERT_TRUE(settings.Save(ini));
  act("actStartMqttData")->trigger();  // no password stored
  EXPECT_FALSE(collection->isRunning());
  ASSERT_EQ(messages.recorder.infos.size(), 2);
  // With settings saved but no secret stored, the message names the user whose password is
  // missing.
  EXPECT_TRUE(messages.recorder.infos[1].contains(kUser)) << messages.recorder.infos[1].toStdString();

  StoreSecret(settings.SecretName(), "wrong");
  act("actStartMqttData")->trigger();
  // With a wrong password the start itself succeeds; collection stops on its own once the broker
  // refuses, hence the wait.
  ASSERT_TRUE(WaitFor([&] { return !collection->isRunning(); }, 10000));
  ASSERT_EQ(messages.recorder.infos.size(), 3);
  EXPECT_TRUE(messages.recorder.infos[2].contains("refused")) << messages.recorder.infos[2].toStdString();
  // The refusal message must not echo the stored password text.
  EXPECT_FALSE(messages.recorder.infos[2].contains("wrong"));
  EXPECT_TRUE(sheet()->isEmptyCell(0, sheet()->frozenRowCount()));
  EXPECT_TRUE(act("actStartMqttData")->isEnabled());

  // Nobody listening: after the wait for a first connection, a message and collection stopped.
  MqttSettings nowhere = settings;
  // Port 1 has no broker listening; the short connect timeout keeps the wait for a first
  // connection near 300 ms.
  nowhere.port = 1;
  ASSERT_TRUE(nowhere.Save(ini));
  StoreSecret(nowhere.SecretName(), kPassword);
  collection->connectTimeoutMs = 300;
  act("actStartMqttData")->trigger();
  ASSERT_TRUE(WaitFor([&] { return !collection->isRunning(); }, 5000));
  ASSERT_EQ(messages.recorder.infos.size(), 4);
  EXPECT_TRUE(messages.recorder.infos[3].contains("does not answer"))
      << messages.recorder.infos[3].toStdString();
  // Forgotten here under nowhere's own name, since TearDown forgets only the fixture settings'
  // name.
  ForgetSecret(nowhere.SecretName());
}

TEST_F(MqttWindow, SettingsDialogLiveTestAndThePasswordKeptOutOfTheFile) {
  ScopedMessageRecorder messages;
  TfrmMqttSettings form;
  form.setSettingsFile(ini);
  form.edtHost->setText(settings.host);
  form.spnPort->setValue(settings.port);
  form.edtClientId->setText("dialog-test");
  form.edtUser->setText(kUser);
  form.edtPassword->setText(kPassword);
  form.rbPlain->setChecked(true);
  form.btnAddTopic->click();
  form.tblTopics->setItem(0, 0, new QTableWidgetItem("line1/diameter"));
  form.tblTopics->setItem(0, 1, new QTableWidgetItem("Diameter"));
  form.show();
  // The test button starts a live source owned by the dialog, which logs each reading or failure
  // into memLive.
  form.btnTestClick();
  ASSERT_TRUE(form.liveSource());
  ASSERT_TRUE(WaitFor([&] { return form.liveSource()->isConnected(); }, 10000))
      << form.memLive->toPlainText().toStdString();
  // "12.5" is logged as a reading for Diameter and "twelve" as not a number, raising the live
  // source's broken count to 1.
  ASSERT_TRUE(publish("line1/diameter", {"12.5", "twelve"}));
  ASSERT_TRUE(WaitFor([&] { return form.liveSource()->brokenCount() == 1; }, 5000));
  const QString live = form.memLive->toPlainText();
  EXPECT_TRUE(live.contains("reading 12.5 for Diameter")) << live.toStdString();
  EXPECT_TRUE(live.contains("not a number")) << live.toStdString();
  // A picture of the dialog is saved only when VAROMET_PICTURE_DIR is set.
  if (const QString out = qEnvironmentVariable("VAROMET_PICTURE_DIR"); !out.isEmpty()) {
    form.resize(640, 720);
    QTest::qWait(50);
    EXPECT_TRUE(form.grab().save(QDir(out).filePath("mqtt-settings.png")));
  }
  // OK ends the live source and writes the file, while the password goes only to the secret store
  // under the name from the saved settings.
  form.btnOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted) << messages.recorder.infos.join('|').toStdString();
  EXPECT_FALSE(form.liveSource());
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains(kPassword.toUtf8()));
  const MqttSettings back = MqttSettings::Load(ini);
  EXPECT_EQ(back.port, settings.port);
  ASSERT_EQ(back.rules.topics.size(), 1);
  EXPECT_EQ(back.rules.topics[0].characteristic, "Diameter");
  QString stored;
  ASSERT_TRUE(LoadSecret(back.SecretName(), stored));
  EXPECT_EQ(stored, kPassword);

  // A setting that cannot work is told, and the dialog stays open.
  TfrmMqttSettings bad;
  bad.setSettingsFile(ini);
  // JSON mode with this value path is refused on OK with a message about the value field; the
  // dialog stays open and the file written above keeps json false.
  bad.rbJson->setChecked(true);
  bad.edtJsonTopic->setText("plant/#");
  bad.edtValuePath->setText("$..value");
  bad.btnOKClick();
  EXPECT_NE(bad.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.recorder.infos.last().contains("value field"))
      << messages.recorder.infos.last().toStdString();
  EXPECT_EQ(MqttSettings::Load(ini).rules.json, false);
}

// Every field is reached with the keyboard, in reading order, and each label's mnemonic goes to its field.
TEST_F(MqttWindow, SettingsDialogIsKeyboardReachable) {
  TfrmMqttSettings form;
  form.show();
  // JSON and TLS are checked so that fields enabled only in those modes take part in the walk.
  form.rbJson->setChecked(true);  // every payload field enabled in turn
  form.cbTls->setChecked(true);
  // The chain Tab walks: widgets that take focus by Tab, enabled and shown.
  QStringList visited;
  QWidget *w = form.edtHost;
  // Walks the focus chain from edtHost, stopping on return to edtHost or at the 500-step and
  // 40-name limits, so a broken chain cannot loop forever.
  for (int i = 0; i < 500 && visited.size() < 40; ++i, w = w->nextInFocusChain()) {
    if (w == form.edtHost && !visited.isEmpty()) break;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->objectName().isEmpty())
      visited << w->objectName();
  }
  for (const char *name : {"edtHost", "spnPort", "edtUser", "edtPassword", "cbTls", "edtCaFile", "rbJson",
                           "edtJsonTopic", "edtValuePath", "edtTimePath", "btnTest", "btnOK"})
    EXPECT_TRUE(visited.contains(name)) << name << " not reached: " << visited.join(' ').toStdString();
  EXPECT_LT(visited.indexOf("spnKeepAlive"), visited.indexOf("edtUser"));  // row by row, as read
  EXPECT_LT(visited.indexOf("edtUser"), visited.indexOf("edtPassword"));
  EXPECT_LT(visited.indexOf("edtValuePath"), visited.indexOf("edtTimePath"));
  // Each of these labels must have a buddy so its mnemonic moves focus to the field.
  for (QLabel *l : {form.lblHost, form.lblPort, form.lblUser, form.lblPassword})
    EXPECT_TRUE(l->buddy()) << l->objectName().toStdString();
}
