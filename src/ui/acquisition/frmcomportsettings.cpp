#include "ui/acquisition/frmcomportsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/messages.h"
#include "app/texts.h"
#include "ui/common/namedwidgets.h"

namespace {
QLabel *Hidden(QWidget *parent, const char *name, const char *text) {
  QLabel *l = Label(parent, name, text);
  l->hide();
  return l;
}

QComboBox *Combo(QWidget *parent, const char *name, const QStringList &items, bool editable = false) {
  auto *c = Named<QComboBox>(parent, name);
  c->addItems(items);
  c->setEditable(editable);
  return c;
}

void SetComboText(QComboBox *c, const QString &text) {
  c->setCurrentIndex(c->findText(text, Qt::MatchExactly));
}

bool IsWholeNumber(const QString &text, int min) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  return ok && n >= min;
}

}  // namespace

TfrmComPortSettings::TfrmComPortSettings(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmComPortSettings"));
  setWindowTitle(QStringLiteral("Com 端口设置"));
  cpTest = new QSerialPort(this);
  cpTest->setObjectName(QStringLiteral("cpTest"));
  tmrTest.setObjectName(QStringLiteral("tmrTest"));
  buildLayout();
  connect(ccboPort, QOverload<int>::of(&QComboBox::activated), this, &TfrmComPortSettings::ccboPortChange);
  connect(ccboPort->lineEdit(), &QLineEdit::editingFinished, this, &TfrmComPortSettings::ccboPortChange);
  connect(cboDataCount, QOverload<int>::of(&QComboBox::activated), this,
          &TfrmComPortSettings::cboDataCountSelect);
  connect(btnOK, &QPushButton::clicked, this, &TfrmComPortSettings::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmComPortSettings::btnCancelClick);
  connect(btnStartTest, &QPushButton::clicked, this, &TfrmComPortSettings::btnStartTestClick);
  connect(btnStopTest, &QPushButton::clicked, this, &TfrmComPortSettings::btnStopTestClick);
  connect(btnClearTestResult, &QPushButton::clicked, this, &TfrmComPortSettings::btnClearTestResultClick);
  connect(btnSaveTestResult, &QPushButton::clicked, this, &TfrmComPortSettings::btnSaveTestResultClick);
  connect(&tmrTest, &QTimer::timeout, this, &TfrmComPortSettings::tmrTestTimer);
  connect(cpTest, &QSerialPort::readyRead, this, &TfrmComPortSettings::cpTestReadyRead);
  connect(cpTest, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
    if (cpTest->isOpen() && (e == QSerialPort::ResourceError || e == QSerialPort::ReadError))
      stopTest(cpTest->errorString());
  });
  // FormCreate: the segment counts and the grid's columns.
  for (int i = 1; i <= MaxSerialSegments; ++i) cboDataCount->addItem(QString::number(i));
  asgDataList->setColumnCount(4);
  const int widths[4] = {60, 60, 60, 341};
  for (int c = 0; c < 4; ++c) asgDataList->setColumnWidth(c, widths[c]);
}

TfrmComPortSettings::~TfrmComPortSettings() { tmrTest.stop(); }

void TfrmComPortSettings::buildLayout() {
  lblPort = Label(this, "lblPort", "端口：");
  // Editable: pseudo terminals and adapters that enumerate late are typed as device paths.
  ccboPort = Combo(this, "ccboPort", {}, true);
  ccboPort->setInsertPolicy(QComboBox::NoInsert);
  ccboPort->setMinimumContentsLength(14);
  lblPort->setBuddy(ccboPort);
  cbEnabled = Named<QCheckBox>(this, "cbEnabled", QStringLiteral("启用"));
  lblInstrument = Label(this, "lblInstrument", "仪器或设备名称：");
  edtInstrument = Named<QLineEdit>(this, "edtInstrument");
  lblInstrument->setBuddy(edtInstrument);
  auto *top = new QHBoxLayout;
  top->addWidget(lblPort);
  top->addWidget(ccboPort, 1);
  top->addWidget(cbEnabled);
  top->addSpacing(12);
  top->addWidget(lblInstrument);
  top->addWidget(edtInstrument, 2);

  gbParameters = Named<QGroupBox>(this, "gbParameters", QStringLiteral("参数设置"));
  lblBaudrate = Label(gbParameters, "lblBaudrate", "波特率：");
  lblDataBits = Label(gbParameters, "lblDataBits", "数据位：");
  lblStopBits = Label(gbParameters, "lblStopBits", "停止位：");
  lblParityBits = Label(gbParameters, "lblParityBits", "校验位：");
  lblFlowControl = Label(gbParameters, "lblFlowControl", "流控制：");
  ccboBaudrate = Combo(gbParameters, "ccboBaudrate", SerialBaudRateTexts());
  ccboDataBits = Combo(gbParameters, "ccboDataBits", SerialDataBitsTexts());
  ccboStopBits = Combo(gbParameters, "ccboStopBits", SerialStopBitsTexts());
  ccboParityBits = Combo(gbParameters, "ccboParityBits", SerialParityTexts());
  ccboFlowControl = Combo(gbParameters, "ccboFlowControl", SerialFlowControlTexts());
  cbDTR = Named<QCheckBox>(gbParameters, "cbDTR", QStringLiteral("DTR"));
  cbRTS = Named<QCheckBox>(gbParameters, "cbRTS", QStringLiteral("RTS"));
  auto *pg = new QGridLayout(gbParameters);
  QLabel *plabels[] = {lblBaudrate, lblDataBits, lblStopBits, lblParityBits, lblFlowControl};
  QComboBox *pcombos[] = {ccboBaudrate, ccboDataBits, ccboStopBits, ccboParityBits, ccboFlowControl};
  for (int i = 0; i < 5; ++i) {
    plabels[i]->setBuddy(pcombos[i]);
    pg->addWidget(plabels[i], i, 0);
    pg->addWidget(pcombos[i], i, 1);
  }
  auto *lines = new QHBoxLayout;
  lines->addWidget(cbDTR);
  lines->addWidget(cbRTS);
  lines->addStretch();
  pg->addLayout(lines, 5, 0, 1, 2);
  pg->setRowStretch(6, 1);

  gbDataMode = Named<QGroupBox>(this, "gbDataMode", QStringLiteral("数据采集方式"));
  lblEventChar = Label(gbDataMode, "lblEventChar", "事件标志符：");
  lblDataChar = Label(gbDataMode, "lblDataChar", "数据标志符：");
  cboEventChar = Combo(gbDataMode, "cboEventChar", {});
  cboDataChar = Combo(gbDataMode, "cboDataChar", {});
  lblEventChar->setBuddy(cboEventChar);
  lblDataChar->setBuddy(cboDataChar);
  cbDiscardNull = Named<QCheckBox>(gbDataMode, "cbDiscardNull", QStringLiteral("忽略空字符"));
  lblNote = Label(gbDataMode, "lblNote", "注：LF - 换行符，CR - 回车符，SP - 空格符，NULL - 空字符。");
  lblNote->setWordWrap(true);
  rbForwardly = Named<QRadioButton>(gbDataMode, "rbForwardly", QStringLiteral("主动方式"));
  rbPassively = Named<QRadioButton>(gbDataMode, "rbPassively", QStringLiteral("从动方式"));
  rbCTSMonitor = Named<QRadioButton>(gbDataMode, "rbCTSMonitor", QStringLiteral("CTS 监控"));
  rbDSRMonitor = Named<QRadioButton>(gbDataMode, "rbDSRMonitor", QStringLiteral("DSR 监控"));
  rbRLSDMonitor = Named<QRadioButton>(gbDataMode, "rbRLSDMonitor", QStringLiteral("RLSD 监控"));
  lblCommand = Label(gbDataMode, "lblCommand", "请求命令：");
  edtCommand = Named<QLineEdit>(gbDataMode, "edtCommand");
  lblEvery = Label(gbDataMode, "lblEvery", "每隔");
  edtSecondsPassively = Named<QLineEdit>(gbDataMode, "edtSecondsPassively");
  lblMsSend = Label(gbDataMode, "lblMsSend", "毫秒发送");
  lblDelayCTS = Label(gbDataMode, "lblDelayCTS", "延时");
  edtSecondsCTS = Named<QLineEdit>(gbDataMode, "edtSecondsCTS");
  lblMsCTS = Label(gbDataMode, "lblMsCTS", "毫秒读数");
  lblDelayDSR = Label(gbDataMode, "lblDelayDSR", "延时");
  edtSecondsDSR = Named<QLineEdit>(gbDataMode, "edtSecondsDSR");
  lblMsDSR = Label(gbDataMode, "lblMsDSR", "毫秒读数");
  lblDelayRLSD = Label(gbDataMode, "lblDelayRLSD", "延时");
  edtSecondsRLSD = Named<QLineEdit>(gbDataMode, "edtSecondsRLSD");
  lblMsRLSD = Label(gbDataMode, "lblMsRLSD", "毫秒读数");
  for (QLineEdit *e : {edtSecondsPassively, edtSecondsCTS, edtSecondsDSR, edtSecondsRLSD})
    e->setMaximumWidth(70);
  auto *mg = new QGridLayout(gbDataMode);
  mg->addWidget(lblEventChar, 0, 0);
  mg->addWidget(cboEventChar, 0, 1);
  mg->addWidget(lblDataChar, 0, 2);
  mg->addWidget(cboDataChar, 0, 3);
  mg->addWidget(cbDiscardNull, 0, 4);
  mg->addWidget(lblNote, 1, 0, 1, 6);
  mg->addWidget(rbForwardly, 2, 0);
  mg->addWidget(rbPassively, 3, 0);
  mg->addWidget(lblCommand, 3, 1);
  mg->addWidget(edtCommand, 3, 2);
  mg->addWidget(lblEvery, 3, 3);
  mg->addWidget(edtSecondsPassively, 3, 4);
  mg->addWidget(lblMsSend, 3, 5);
  QRadioButton *monitors[] = {rbCTSMonitor, rbDSRMonitor, rbRLSDMonitor};
  QLabel *delays[] = {lblDelayCTS, lblDelayDSR, lblDelayRLSD};
  QLineEdit *edits[] = {edtSecondsCTS, edtSecondsDSR, edtSecondsRLSD};
  QLabel *units[] = {lblMsCTS, lblMsDSR, lblMsRLSD};
  for (int i = 0; i < 3; ++i) {
    mg->addWidget(monitors[i], 4 + i, 0);
    mg->addWidget(delays[i], 4 + i, 3);
    mg->addWidget(edits[i], 4 + i, 4);
    mg->addWidget(units[i], 4 + i, 5);
  }
  mg->setColumnStretch(2, 1);

  gbDataFormat = Named<QGroupBox>(this, "gbDataFormat", QStringLiteral("数据格式"));
  lblDataCount = Label(gbDataFormat, "lblDataCount", "数据段数量：");
  cboDataCount = Combo(gbDataFormat, "cboDataCount", {});
  lblDataCount->setBuddy(cboDataCount);
  asgDataList = Named<QTableWidget>(gbDataFormat, "asgDataList");
  asgDataList->verticalHeader()->hide();
  asgDataList->horizontalHeader()->setStretchLastSection(true);
  asgDataList->setMinimumHeight(110);
  // The grid's own Enter commits a cell; it does not move to the next control.
  asgDataList->removeEventFilter(this);
  asgDataList->viewport()->removeEventFilter(this);
  auto *fg = new QGridLayout(gbDataFormat);
  fg->addWidget(lblDataCount, 0, 0);
  fg->addWidget(cboDataCount, 0, 1);
  fg->setColumnStretch(2, 1);
  fg->addWidget(asgDataList, 1, 0, 1, 3);

  gbTest = Named<QGroupBox>(this, "gbTest", QStringLiteral("测试"));
  memResult = Named<QPlainTextEdit>(gbTest, "memResult");
  memResult->setReadOnly(true);
  memResult->setMinimumWidth(300);
  memResult->setMaximumBlockCount(20000);  // a device left talking for hours cannot fill memory
  rbOnRxChar = Named<QRadioButton>(gbTest, "rbOnRxChar", QStringLiteral("字符事件"));
  rbOnRxFlag = Named<QRadioButton>(gbTest, "rbOnRxFlag", QStringLiteral("标志符事件"));
  btnStartTest = Named<QPushButton>(gbTest, "btnStartTest", QStringLiteral("开始测试(&A)"));
  btnStopTest = Named<QPushButton>(gbTest, "btnStopTest", QStringLiteral("停止测试(&P)"));
  btnClearTestResult = Named<QPushButton>(gbTest, "btnClearTestResult", QStringLiteral("清空结果(&C)"));
  btnSaveTestResult = Named<QPushButton>(gbTest, "btnSaveTestResult", QStringLiteral("保存结果(&S)"));
  for (QPushButton *b : {btnStartTest, btnStopTest, btnClearTestResult, btnSaveTestResult})
    b->setAutoDefault(false);
  auto *tg = new QGridLayout(gbTest);
  tg->addWidget(memResult, 0, 0, 1, 2);
  tg->addWidget(rbOnRxChar, 1, 0);
  tg->addWidget(rbOnRxFlag, 1, 1);
  tg->addWidget(btnStartTest, 2, 0);
  tg->addWidget(btnStopTest, 2, 1);
  tg->addWidget(btnClearTestResult, 3, 0);
  tg->addWidget(btnSaveTestResult, 3, 1);

  btnOK = Named<QPushButton>(this, "btnOK", QStringLiteral("确定(&O)"));
  btnCancel = Named<QPushButton>(this, "btnCancel", QStringLiteral("取消(&C)"));
  btnOK->setDefault(true);

  lblSegment = Hidden(this, "lblSegment", "数据段");
  lblByteFrom = Hidden(this, "lblByteFrom", "开始位");
  lblByteTo = Hidden(this, "lblByteTo", "结束位");
  lblFormula = Hidden(this, "lblFormula", "运算公式（其中 x 代表数据本身）");
  lblComData = Hidden(this, "lblComData", "串口数据");
  lblRealData = Hidden(this, "lblRealData", "实测数据");
  lblEventBegin = Hidden(this, "lblEventBegin", "------ 串口事件开始 ------");
  lblEventEnd = Hidden(this, "lblEventEnd", "------ 串口事件结束 ------");
  lblInvalidData = Hidden(this, "lblInvalidData", "数据不合法！");

  auto *left = new QVBoxLayout;
  auto *row = new QHBoxLayout;
  row->addWidget(gbParameters);
  row->addWidget(gbDataMode, 1);
  left->addLayout(top);
  left->addLayout(row);
  left->addWidget(gbDataFormat, 1);
  auto *body = new QHBoxLayout;
  body->addLayout(left, 3);
  body->addWidget(gbTest, 2);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto *main = new QVBoxLayout(this);
  main->addLayout(body, 1);
  main->addLayout(buttons);
  resize(1040, 560);
}

void TfrmComPortSettings::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  FormShow();
}

void TfrmComPortSettings::languageApplied() { writeGridHeader(); }

void TfrmComPortSettings::writeGridHeader() {
  asgDataList->setHorizontalHeaderLabels(
      {lblSegment->text(), lblByteFrom->text(), lblByteTo->text(), lblFormula->text()});
}

void TfrmComPortSettings::FormShow() {
  if (m_settingsFile.isEmpty()) m_settingsFile = ComPortsFile();
  const QStringList names = ControlCharNames();
  cboEventChar->clear();
  cboEventChar->addItems(names);
  cboDataChar->clear();
  cboDataChar->addItems(names);
  writeGridHeader();
  m_lists.clear();
  m_ports = ListSerialPorts(m_settingsFile);
  ccboPort->clear();
  ccboPort->addItems(m_ports);
  for (const QString &p : m_ports) m_lists.insert(p, ComPortSection::Read(m_settingsFile, p));
  m_current.clear();
  if (!m_ports.isEmpty()) {
    ccboPort->setCurrentIndex(0);
    LoadPort(m_ports.first());
  }
  QPalette pal = lblNote->palette();
  pal.setColor(QPalette::WindowText, Qt::red);
  lblNote->setPalette(pal);
  rbOnRxChar->setChecked(true);
  btnStopTest->setEnabled(false);
  btnStartTest->setEnabled(true);
}

void TfrmComPortSettings::LoadPort(const QString &port) {
  m_loading = true;
  m_current = port;
  const ComPortSection s = m_lists.value(port);
  cbEnabled->setChecked(s.isYes("Enabled"));
  edtInstrument->setText(s.value("Instrument"));
  SetComboText(ccboBaudrate, s.value("BaudRate"));
  SetComboText(ccboDataBits, s.value("DataBits"));
  SetComboText(ccboStopBits, s.value("StopBits"));
  SetComboText(ccboParityBits, s.value("ParityBits"));
  SetComboText(ccboFlowControl, s.value("FlowControl"));
  cbDTR->setChecked(s.isYes("ControlDTR"));
  cbRTS->setChecked(s.isYes("ControlRTS"));
  const int ev = s.intValue("EventChar"), dc = s.intValue("DataChar");
  cboEventChar->setCurrentIndex(ev >= 0 && ev < cboEventChar->count() ? ev : -1);
  cboDataChar->setCurrentIndex(dc >= 0 && dc < cboDataChar->count() ? dc : -1);
  cbDiscardNull->setChecked(s.isYes("DiscardNull"));
  for (QLineEdit *e : {edtCommand, edtSecondsPassively, edtSecondsCTS, edtSecondsDSR, edtSecondsRLSD})
    e->clear();
  const QString mode = s.value("ComDataType");
  QRadioButton *const buttons[] = {rbForwardly, rbPassively, rbCTSMonitor, rbDSRMonitor, rbRLSDMonitor};
  for (QRadioButton *b : buttons) b->setAutoExclusive(false), b->setChecked(false), b->setAutoExclusive(true);
  const int m = SerialModeTexts().indexOf(mode);
  if (m >= 0) buttons[m]->setChecked(true);
  if (mode == QLatin1String("Passively")) {
    edtCommand->setText(s.value("Command"));
    edtSecondsPassively->setText(s.value("SecondsPassively"));
  } else if (mode == QLatin1String("CTSMonitor")) {
    edtSecondsCTS->setText(s.value("SecondsCTS"));
  } else if (mode == QLatin1String("DSRMonitor")) {
    edtSecondsDSR->setText(s.value("SecondsDSR"));
  } else if (mode == QLatin1String("RLSDMonitor")) {
    edtSecondsRLSD->setText(s.value("SecondsRLSD"));
  }
  SetComboText(cboDataCount, s.value("DataCount"));
  FillGrid(s);
  m_loading = false;
}

void TfrmComPortSettings::FillGrid(const ComPortSection &s) {
  const int n = qMax(0, cboDataCount->currentIndex() + 1);
  asgDataList->setRowCount(n);
  for (int r = 0; r < n; ++r) {
    const QString texts[4] = {QString::number(r + 1), s.value(SegmentKey("ByteFrom%d", r)),
                              s.value(SegmentKey("ByteTo%d", r)), s.value(SegmentKey("Formula%d", r))};
    for (int c = 0; c < 4; ++c) {
      auto *item = new QTableWidgetItem(texts[c]);
      if (c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      asgDataList->setItem(r, c, item);
    }
  }
}

QString TfrmComPortSettings::SelectedMode() const {
  const QRadioButton *const buttons[] = {rbForwardly, rbPassively, rbCTSMonitor, rbDSRMonitor, rbRLSDMonitor};
  for (int i = 0; i < 5; ++i)
    if (buttons[i]->isChecked()) return SerialModeTexts()[i];
  return QString();
}

void TfrmComPortSettings::SavePort() {
  if (m_current.isEmpty()) return;
  ComPortSection &s = m_lists[m_current];
  const auto yn = [](const QCheckBox *b) {
    return b->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
  };
  s.setValue("Enabled", yn(cbEnabled));
  s.setValue("Instrument", edtInstrument->text());
  s.setValue("BaudRate", ccboBaudrate->currentText());
  s.setValue("DataBits", ccboDataBits->currentText());
  s.setValue("StopBits", ccboStopBits->currentText());
  s.setValue("ParityBits", ccboParityBits->currentText());
  s.setValue("FlowControl", ccboFlowControl->currentText());
  s.setValue("ControlDTR", yn(cbDTR));
  s.setValue("ControlRTS", yn(cbRTS));
  s.setValue("EventChar", QString::number(qMax(0, cboEventChar->currentIndex())));
  s.setValue("DataChar", QString::number(qMax(0, cboDataChar->currentIndex())));
  s.setValue("DiscardNull", yn(cbDiscardNull));
  const QString mode = SelectedMode();
  if (!mode.isEmpty()) s.setValue("ComDataType", mode);
  if (mode == QLatin1String("Passively")) {
    s.setValue("Command", edtCommand->text().trimmed());
    s.setValue("SecondsPassively", edtSecondsPassively->text().trimmed());
  } else if (mode == QLatin1String("CTSMonitor")) {
    s.setValue("SecondsCTS", edtSecondsCTS->text().trimmed());
  } else if (mode == QLatin1String("DSRMonitor")) {
    s.setValue("SecondsDSR", edtSecondsDSR->text().trimmed());
  } else if (mode == QLatin1String("RLSDMonitor")) {
    s.setValue("SecondsRLSD", edtSecondsRLSD->text().trimmed());
  }
  s.setValue("DataCount", cboDataCount->currentText());
  for (int r = 0; r < asgDataList->rowCount(); ++r) {
    const auto cell = [&](int c) {
      return asgDataList->item(r, c) ? asgDataList->item(r, c)->text() : QString();
    };
    s.setValue(SegmentKey("ByteFrom%d", r), cell(1));
    s.setValue(SegmentKey("ByteTo%d", r), cell(2));
    s.setValue(SegmentKey("Formula%d", r), cell(3));
  }
}

void TfrmComPortSettings::ccboPortChange() {
  const QString port = ccboPort->currentText().trimmed();
  if (m_loading || port.isEmpty() || port == m_current) return;
  SavePort();
  // A typed device path becomes a port of the list; its section (if any) is read from the file.
  if (!m_lists.contains(port)) {
    m_ports << port;
    m_lists.insert(port, ComPortSection::Read(m_settingsFile, port));
    ccboPort->addItem(port);
  }
  ccboPort->setCurrentIndex(ccboPort->findText(port, Qt::MatchExactly));
  LoadPort(port);
}

void TfrmComPortSettings::cboDataCountSelect() {
  // Unsaved grid edits are discarded: the grid shows the stored segments for the new count.
  FillGrid(m_lists.value(m_current));
}

bool TfrmComPortSettings::ValidateShownPort() {
  const auto refuse = [](QWidget *w) {
    ShowInfo(LangText("InvalidData"));
    w->setFocus();
    return false;
  };
  const QString mode = SelectedMode();
  if (mode == QLatin1String("Passively") && !IsWholeNumber(edtSecondsPassively->text(), 1))
    return refuse(edtSecondsPassively);
  if (mode == QLatin1String("CTSMonitor") && !IsWholeNumber(edtSecondsCTS->text(), 0))
    return refuse(edtSecondsCTS);
  if (mode == QLatin1String("DSRMonitor") && !IsWholeNumber(edtSecondsDSR->text(), 0))
    return refuse(edtSecondsDSR);
  if (mode == QLatin1String("RLSDMonitor") && !IsWholeNumber(edtSecondsRLSD->text(), 0))
    return refuse(edtSecondsRLSD);
  for (int r = 0; r < asgDataList->rowCount(); ++r) {
    const auto text = [&](int c) {
      return asgDataList->item(r, c) ? asgDataList->item(r, c)->text() : QString();
    };
    const bool positions = IsWholeNumber(text(1), 1) && IsWholeNumber(text(2), 1);
    bool formulaOk = true;
    if (!text(3).trimmed().isEmpty()) ApplyValueFormula(text(3), QStringLiteral("1"), &formulaOk);
    if (!positions || !formulaOk) {
      asgDataList->setCurrentCell(r, positions ? 3 : 1);
      return refuse(asgDataList);
    }
  }
  return true;
}

void TfrmComPortSettings::btnOKClick() {
  if (!m_current.isEmpty() && !ValidateShownPort()) return;
  SavePort();
  bool ok = true;
  for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it)
    if (!it.value().lines().isEmpty()) ok = it.value().Write(m_settingsFile, it.key()) && ok;
  if (!ok) {
    ShowInfo(LangText("SaveFileFailed"));
    return;
  }
  accept();
}

void TfrmComPortSettings::btnCancelClick() { reject(); }

void TfrmComPortSettings::done(int result) {
  // FormCloseQuery: the test ends with the dialog.
  tmrTest.stop();
  if (cpTest->isOpen()) cpTest->close();
  TBaseForm::done(result);
}
