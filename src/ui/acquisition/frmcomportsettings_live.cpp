// The live test of the settings dialog: the shown settings on a test port, its bytes in the log.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSerialPort>
#include <QTableWidget>

#include "app/language.h"
#include "app/messages.h"
#include "app/texts.h"
#include "ui/acquisition/frmcomportsettings.h"
#include "ui/common/filedialogs.h"

namespace {

// Control characters by their names, so that the log shows what the device really sends.
QString VisibleText(const QString &text) {
  static const QStringList names = ControlCharNames();
  QString out;
  for (QChar c : text) {
    const ushort u = c.unicode();
    if (u < 32 || u == 127)
      out += '<' + names[u] + '>';
    else
      out += c;
  }
  return out;
}

}  // namespace

void TfrmComPortSettings::btnStartTestClick() {
  const QString port = ccboPort->currentText().trimmed();
  if (port.isEmpty()) {
    ShowInfo(LangText("NoComPortChosen"));
    return;
  }
  ComPortConfig c;
  c.name = port;
  c.baudRate = ccboBaudrate->currentText();
  c.dataBits = ccboDataBits->currentText();
  c.stopBits = ccboStopBits->currentText();
  c.parity = ccboParityBits->currentText();
  c.dtr = cbDTR->isChecked();
  c.rts = cbRTS->isChecked();
  ApplyPortSettings(*cpTest, c);
  m_testBuffer = SerialMessageBuffer(qMax(0, cboEventChar->currentIndex()));
  if (!cpTest->open(QIODevice::ReadWrite)) {
    ShowInfo(
        LangText("ComPortOpenFailed").replace(QStringLiteral("%1"), port + ": " + cpTest->errorString()));
    cpTest->clearError();
    return;
  }
  ApplyControlLines(*cpTest, c);
  cpTest->clear();
  if (rbPassively->isChecked()) {
    bool ok = false;
    const int interval = edtSecondsPassively->text().trimmed().toInt(&ok);
    tmrTest.setInterval(ok && interval > 0 ? qMax(10, interval) : 1000);
    tmrTest.start();
  }
  rbOnRxChar->setEnabled(false);
  rbOnRxFlag->setEnabled(false);
  btnStartTest->setEnabled(false);
  btnStopTest->setEnabled(true);
  btnStopTest->setFocus();
}

void TfrmComPortSettings::tmrTestTimer() {
  if (cpTest->isOpen()) cpTest->write(SerialRequestBytes(edtCommand->text()));
}

void TfrmComPortSettings::cpTestReadyRead() {
  QByteArray bytes = cpTest->readAll();
  if (cbDiscardNull->isChecked()) bytes.replace(QByteArray(1, '\0'), QByteArray());
  if (rbOnRxChar->isChecked()) {
    cpTestRxChar(bytes);
    return;
  }
  for (const QByteArray &m : m_testBuffer.append(bytes)) cpTestRxFlag(SerialBytesToText(m));
}

void TfrmComPortSettings::cpTestRxChar(const QByteArray &bytes) {
  if (!bytes.isEmpty()) memResult->appendPlainText(VisibleText(SerialBytesToText(bytes)));
}

void TfrmComPortSettings::cpTestRxFlag(const QString &text) {
  // The monitor modes take their message from the lines, not from the event character.
  if (text.isEmpty() || !(rbForwardly->isChecked() || rbPassively->isChecked())) return;
  const QString colon = LangText("Colon");
  memResult->appendPlainText(QString());
  memResult->appendPlainText(lblEventBegin->text());
  memResult->appendPlainText(lblComData->text() + colon + VisibleText(text));
  const QString body =
      SerialMessageBody(text, qMax(0, cboEventChar->currentIndex()), qMax(0, cboDataChar->currentIndex()));
  for (int r = 0; r < asgDataList->rowCount(); ++r) {
    const auto cell = [&](int c) {
      return asgDataList->item(r, c) ? asgDataList->item(r, c)->text() : QString();
    };
    bool ok = false;
    const int from = cell(1).trimmed().toInt(&ok);
    const int to = ok ? cell(2).trimmed().toInt(&ok) : 0;
    QString segment = ok ? SerialSegmentText(body, from, to) : QString();
    bool formulaOk = true;
    segment = SerialSegmentValue(segment, cell(3), &formulaOk);
    memResult->appendPlainText(lblRealData->text() + colon + (formulaOk ? segment : lblInvalidData->text()));
  }
  memResult->appendPlainText(lblEventEnd->text());
}

void TfrmComPortSettings::stopTest(const QString &error) {
  tmrTest.stop();
  if (cpTest->isOpen()) cpTest->close();
  cpTest->clearError();
  btnStopTest->setEnabled(false);
  btnStartTest->setEnabled(true);
  rbOnRxChar->setEnabled(true);
  rbOnRxFlag->setEnabled(true);
  btnStartTest->setFocus();
  if (!error.isEmpty())
    ShowInfo(LangText("ComPortLost")
                 .replace(QStringLiteral("%1"), ccboPort->currentText())
                 .replace(QStringLiteral("%2"), error));
}

void TfrmComPortSettings::btnStopTestClick() { stopTest(); }

void TfrmComPortSettings::btnClearTestResultClick() { memResult->clear(); }

void TfrmComPortSettings::btnSaveTestResultClick() {
  QString path;
  if (savePathPicker)
    path = savePathPicker();
  else
    SaveFileDialog(LangText("txtFile") + ',' + LangText("allFile"), QString(), QString(), path, this);
  if (path.isEmpty()) return;
  QSaveFile f(path);
  QByteArray bytes = memResult->toPlainText().toUtf8();
  if (!bytes.isEmpty()) bytes += '\n';
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    ShowInfo(LangText("SaveFileFailed"));
}
