// The port settings dialog on a real pseudo terminal: typed device path, live test log, saving.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "../common/ptypair.h"
#include "../common/testoutput.h"
#include "../ui_main/mainwindowfixture.h"
#include "acquisition/serialsettings.h"
#include "ui/acquisition/frmcomportsettings.h"

namespace {

struct PortDialogTest : ProgramFolderFixture {
  PtyPair pty;
  QSerialPort instrument;
  std::unique_ptr<TfrmComPortSettings> form;
  QString ini;

  void SetUp() override {
    ProgramFolderFixture::SetUp();
    ASSERT_TRUE(pty.ok());
    ini = dir.filePath("ComPorts.ini");
    form = std::make_unique<TfrmComPortSettings>();
    form->setSettingsFile(ini);
    form->show();
    ASSERT_TRUE(OpenInstrument(instrument, pty.b()));
  }
  void TearDown() override {
    form.reset();
    ProgramFolderFixture::TearDown();
  }
  void typePort(const QString &path) {
    form->ccboPort->lineEdit()->setText(path);
    emit form->ccboPort->lineEdit()->editingFinished();
  }
  void setSegment(int row, const QString &from, const QString &to, const QString &formula) {
    form->asgDataList->item(row, 1)->setText(from);
    form->asgDataList->item(row, 2)->setText(to);
    form->asgDataList->item(row, 3)->setText(formula);
  }
  QString log() const { return form->memResult->toPlainText(); }
};

}  // namespace

TEST_F(PortDialogTest, TypedPortGetsTheDefaultsAndOkWritesItsSection) {
  typePort(pty.a());
  EXPECT_EQ(form->currentPort(), pty.a());
  EXPECT_TRUE(form->cbEnabled->isChecked());
  EXPECT_EQ(form->ccboBaudrate->currentText(), "9600");
  EXPECT_EQ(form->ccboDataBits->currentText(), "8");
  EXPECT_EQ(form->ccboStopBits->currentText(), "1");
  EXPECT_EQ(form->ccboParityBits->currentText(), "None");
  EXPECT_EQ(form->cboEventChar->currentText(), "LF");
  EXPECT_EQ(form->cboDataChar->currentText(), "NULL");
  EXPECT_TRUE(form->rbForwardly->isChecked());
  ASSERT_EQ(form->asgDataList->rowCount(), 1);
  EXPECT_EQ(form->asgDataList->horizontalHeaderItem(3)->text(), "Formula (x stands for the value)");

  form->ccboBaudrate->setCurrentText("19200");
  form->edtInstrument->setText("Scale 2");
  form->rbPassively->setChecked(true);
  form->edtCommand->setText(" R,#13#10 ");
  form->edtSecondsPassively->setText("250");
  form->cboDataCount->setCurrentIndex(1);
  form->cboDataCountSelect();
  ASSERT_EQ(form->asgDataList->rowCount(), 2);
  setSegment(1, "3", "9", "x/2");
  // A second port and back: the first one's edits are kept in its list.
  typePort(pty.b());
  EXPECT_EQ(form->ccboBaudrate->currentText(), "9600");
  typePort(pty.a());
  EXPECT_EQ(form->ccboBaudrate->currentText(), "19200");
  EXPECT_EQ(form->asgDataList->item(1, 3)->text(), "x/2");
  form->btnOKClick();
  EXPECT_EQ(form->result(), QDialog::Accepted);

  const ComPortConfig c = ReadComPortConfig(ComPortSection::Read(ini, pty.a()), pty.a());
  EXPECT_EQ(c.baudRate, "19200");
  EXPECT_EQ(c.instrument, "Scale 2");
  EXPECT_EQ(c.mode, "Passively");
  EXPECT_EQ(c.command, "R,#13#10");
  EXPECT_EQ(c.requestInterval, 250);
  ASSERT_EQ(c.segments.size(), 2);
  EXPECT_EQ(c.segments[1].from, 3);
  EXPECT_EQ(c.segments[1].formula, "x/2");
  EXPECT_TRUE(ListSerialPorts(ini).contains(pty.b()));  // shown, so saved with its defaults
}

TEST_F(PortDialogTest, InvalidSettingsKeepTheDialogOpenAndWriteNothing) {
  typePort(pty.a());
  struct Case {
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {[&] {
        form->rbPassively->setChecked(true);
        form->edtSecondsPassively->setText("abc");
      }},
      {[&] { setSegment(0, "0", "5", ""); }},
      {[&] { setSegment(0, "1", "5", "x*/2"); }},
  };
  for (const Case &c : cases) {
    typePort(pty.b());
    typePort(pty.a());
    c.spoil();
    messages.recorder.infos.clear();
    form->btnOKClick();
    EXPECT_EQ(messages.recorder.infos, QStringList{LangText("InvalidData")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(QFile::exists(ini));
    setSegment(0, "1", "1", "");
    form->rbForwardly->setChecked(true);
  }
}

TEST_F(PortDialogTest, LiveTestLogsEventsCharactersAndRequests) {
  typePort(pty.a());
  form->cboDataChar->setCurrentIndex('=');
  setSegment(0, "1", "10", "x*2");
  form->rbOnRxFlag->setChecked(true);
  form->btnStartTestClick();
  ASSERT_FALSE(form->btnStartTest->isEnabled());
  EXPECT_TRUE(form->btnStopTest->isEnabled());
  EXPECT_FALSE(form->rbOnRxChar->isEnabled());
  Send(instrument, "W=12");
  QTest::qWait(30);
  Send(instrument, ".5\r\n");
  ASSERT_TRUE(WaitFor([&] { return log().contains("port event ends"); })) << log().toStdString();
  EXPECT_EQ(log(), QStringLiteral("------ port event begins ------\nPort data:W=12.5<CR><LF>\nValue:25\n"
                                  "------ port event ends ------"));
  form->btnStopTestClick();
  EXPECT_TRUE(form->btnStartTest->isEnabled());

  // Character events: every piece as it comes.
  form->btnClearTestResultClick();
  form->rbOnRxChar->setChecked(true);
  form->btnStartTestClick();
  Send(instrument, "abc\r\n");
  ASSERT_TRUE(WaitFor([&] { return log().contains("<LF>"); }));
  EXPECT_EQ(log(), "abc<CR><LF>");
  form->btnStopTestClick();

  // A monitor mode shows nothing for the event character.
  form->btnClearTestResultClick();
  form->rbCTSMonitor->setChecked(true);
  form->rbOnRxFlag->setChecked(true);
  form->btnStartTestClick();
  Send(instrument, "W=1\r\n");
  QTest::qWait(150);
  EXPECT_TRUE(log().isEmpty());
  form->btnStopTestClick();

  // Passive: the request goes out every interval.
  form->rbPassively->setChecked(true);
  form->edtCommand->setText("R,#13#10");
  form->edtSecondsPassively->setText("30");
  form->btnStartTestClick();
  QByteArray requests;
  ASSERT_TRUE(WaitFor([&] {
    instrument.waitForReadyRead(10);
    requests += instrument.readAll();
    return requests.count("R\r\n") >= 3;
  }));
  form->btnStopTestClick();
}

// The dialog with a live test log, for a look by eye (serial-settings.png in the build tree).
TEST_F(PortDialogTest, PictureWithALiveTestLog) {
  typePort(pty.a());
  form->edtInstrument->setText("Caliper 150 mm");
  form->cboDataChar->setCurrentIndex('=');
  form->cboDataCount->setCurrentIndex(1);
  form->cboDataCountSelect();
  setSegment(0, "1", "8", "");
  setSegment(1, "1", "8", "x*1000");
  form->rbOnRxFlag->setChecked(true);
  form->btnStartTestClick();
  Send(instrument, "W=12.503\r\nW=12.498\r\n");
  ASSERT_TRUE(WaitFor([&] { return log().count("port event ends") == 2; }));
  const QString png = TestOutputFile(QStringLiteral("serial-settings.png"));
  ASSERT_TRUE(form->grab().save(png));
  // The log was saved as shown.
  const QString saved = dir.filePath("log.txt");
  form->savePathPicker = [&] { return saved; };
  form->btnSaveTestResultClick();
  QFile f(saved);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), log() + "\n");
  form->btnStopTestClick();
}
