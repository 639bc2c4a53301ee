#include "ui/acquisition/frmmqttsettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include "acquisition/databasesecrets.h"
#include "acquisition/serialsettings.h"
#include "app/language.h"
#include "app/messages.h"

QString MqttBrokenText(MqttBroken why) {
  static const char *const keys[] = {"",
                                     "MqttBrokenTooLarge",
                                     "MqttBrokenTopicTooLong",
                                     "MqttBrokenUnknownTopic",
                                     "MqttBrokenNotNumber",
                                     "MqttBrokenNotJson",
                                     "MqttBrokenMissingValue",
                                     "MqttBrokenBadTime",
                                     "MqttBrokenNoCharacteristic"};
  const int i = int(why);
  return i > 0 && i < int(std::size(keys)) ? LangText(QLatin1String(keys[i])) : QString();
}

namespace {

template <class W>
W *Named(W *w, const char *name) {
  w->setObjectName(QLatin1String(name));
  return w;
}

QLabel *Label(const char *name, const QString &text, QWidget *buddy, QWidget *parent) {
  auto *l = Named(new QLabel(text, parent), name);
  l->setBuddy(buddy);
  return l;
}

}  // namespace

TfrmMqttSettings::TfrmMqttSettings(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmMqttSettings"));
  setWindowTitle(QStringLiteral("MQTT 采集设置"));
  gbBroker = Named(new QGroupBox(QStringLiteral("代理服务器"), this), "gbBroker");
  edtHost = Named(new QLineEdit(this), "edtHost");
  edtHost->setMaxLength(255);
  spnPort = Named(new QSpinBox(this), "spnPort");
  spnPort->setRange(1, 65535);
  edtClientId = Named(new QLineEdit(this), "edtClientId");
  edtClientId->setMaxLength(128);
  edtUser = Named(new QLineEdit(this), "edtUser");
  edtUser->setMaxLength(256);
  edtPassword = Named(new QLineEdit(this), "edtPassword");
  edtPassword->setEchoMode(QLineEdit::Password);
  edtPassword->setMaxLength(1024);
  spnKeepAlive = Named(new QSpinBox(this), "spnKeepAlive");
  spnKeepAlive->setRange(5, 3600);
  cbTls = Named(new QCheckBox(QStringLiteral("使用 TLS 加密(&L)"), this), "cbTls");
  edtCaFile = Named(new QLineEdit(this), "edtCaFile");
  edtCertFile = Named(new QLineEdit(this), "edtCertFile");
  edtKeyFile = Named(new QLineEdit(this), "edtKeyFile");
  lblHost = Label("lblHost", QStringLiteral("地址(&A)："), edtHost, this);
  lblPort = Label("lblPort", QStringLiteral("端口(&P)："), spnPort, this);
  lblClientId = Label("lblClientId", QStringLiteral("客户端标识(&I)："), edtClientId, this);
  lblUser = Label("lblUser", QStringLiteral("用户名(&U)："), edtUser, this);
  lblPassword = Label("lblPassword", QStringLiteral("密码(&W)："), edtPassword, this);
  lblKeepAlive = Label("lblKeepAlive", QStringLiteral("保活间隔（秒）(&K)："), spnKeepAlive, this);
  lblCaFile = Label("lblCaFile", QStringLiteral("CA 证书文件："), edtCaFile, this);
  lblCertFile = Label("lblCertFile", QStringLiteral("客户端证书文件："), edtCertFile, this);
  lblKeyFile = Label("lblKeyFile", QStringLiteral("客户端密钥文件："), edtKeyFile, this);
  auto *broker = new QGridLayout(gbBroker);
  broker->addWidget(lblHost, 0, 0);
  broker->addWidget(edtHost, 0, 1);
  broker->addWidget(lblPort, 0, 2);
  broker->addWidget(spnPort, 0, 3);
  broker->addWidget(lblClientId, 1, 0);
  broker->addWidget(edtClientId, 1, 1);
  broker->addWidget(lblKeepAlive, 1, 2);
  broker->addWidget(spnKeepAlive, 1, 3);
  broker->addWidget(lblUser, 2, 0);
  broker->addWidget(edtUser, 2, 1);
  broker->addWidget(lblPassword, 2, 2);
  broker->addWidget(edtPassword, 2, 3);
  broker->addWidget(cbTls, 3, 0, 1, 4);
  broker->addWidget(lblCaFile, 4, 0);
  broker->addWidget(edtCaFile, 4, 1, 1, 3);
  broker->addWidget(lblCertFile, 5, 0);
  broker->addWidget(edtCertFile, 5, 1, 1, 3);
  broker->addWidget(lblKeyFile, 6, 0);
  broker->addWidget(edtKeyFile, 6, 1, 1, 3);
  broker->setColumnStretch(1, 1);

  gbPayload = Named(new QGroupBox(QStringLiteral("消息内容"), this), "gbPayload");
  rbPlain = Named(new QRadioButton(QStringLiteral("每个特性一个主题，内容为读数(&R)"), this), "rbPlain");
  rbJson = Named(new QRadioButton(QStringLiteral("一个主题，内容为 JSON(&J)"), this), "rbJson");
  tblTopics = Named(new QTableWidget(0, 2, this), "tblTopics");
  tblTopics->horizontalHeader()->setStretchLastSection(true);
  tblTopics->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  tblTopics->verticalHeader()->hide();
  tblTopics->setTabKeyNavigation(false);
  btnAddTopic = Named(new QPushButton(QStringLiteral("添加主题(&N)"), this), "btnAddTopic");
  btnDeleteTopic = Named(new QPushButton(QStringLiteral("删除主题(&D)"), this), "btnDeleteTopic");
  edtJsonTopic = Named(new QLineEdit(this), "edtJsonTopic");
  edtValuePath = Named(new QLineEdit(this), "edtValuePath");
  edtTimePath = Named(new QLineEdit(this), "edtTimePath");
  edtCharacteristicPath = Named(new QLineEdit(this), "edtCharacteristicPath");
  for (QLineEdit *e : {edtValuePath, edtTimePath, edtCharacteristicPath})
    e->setMaxLength(MqttLimits::MaxPathChars);
  edtJsonTopic->setMaxLength(MqttLimits::MaxTopicBytes);
  lblJsonTopic = Label("lblJsonTopic", QStringLiteral("主题："), edtJsonTopic, this);
  lblValuePath = Label("lblValuePath", QStringLiteral("数值字段："), edtValuePath, this);
  lblTimePath = Label("lblTimePath", QStringLiteral("时间字段："), edtTimePath, this);
  lblCharacteristicPath = Label("lblCharacteristicPath", QStringLiteral("特性字段（空：主题的最后一级）："),
                                edtCharacteristicPath, this);
  auto *topicButtons = new QVBoxLayout;
  topicButtons->addWidget(btnAddTopic);
  topicButtons->addWidget(btnDeleteTopic);
  topicButtons->addStretch();
  auto *json = new QGridLayout;
  json->addWidget(lblJsonTopic, 0, 0);
  json->addWidget(edtJsonTopic, 0, 1);
  json->addWidget(lblValuePath, 1, 0);
  json->addWidget(edtValuePath, 1, 1);
  json->addWidget(lblTimePath, 2, 0);
  json->addWidget(edtTimePath, 2, 1);
  json->addWidget(lblCharacteristicPath, 3, 0);
  json->addWidget(edtCharacteristicPath, 3, 1);
  auto *topics = new QHBoxLayout;
  topics->addWidget(tblTopics, 1);
  topics->addLayout(topicButtons);
  auto *payload = new QVBoxLayout(gbPayload);
  payload->addWidget(rbPlain);
  payload->addLayout(topics);
  payload->addWidget(rbJson);
  payload->addLayout(json);

  btnTest = Named(new QPushButton(QStringLiteral("测试(&T)"), this), "btnTest");
  memLive = Named(new QPlainTextEdit(this), "memLive");
  memLive->setReadOnly(true);
  memLive->setMaximumBlockCount(LiveLines);
  memLive->setTabChangesFocus(true);
  lblLive = Label("lblLive", QStringLiteral("收到的消息："), memLive, this);
  btnOK = Named(new QPushButton(QStringLiteral("确定(&O)"), this), "btnOK");
  btnCancel = Named(new QPushButton(QStringLiteral("取消(&C)"), this), "btnCancel");
  btnOK->setDefault(true);

  auto *liveHead = new QHBoxLayout;
  liveHead->addWidget(lblLive);
  liveHead->addStretch();
  liveHead->addWidget(btnTest);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto *main = new QVBoxLayout(this);
  main->addWidget(gbBroker);
  main->addWidget(gbPayload);
  main->addLayout(liveHead);
  main->addWidget(memLive, 1);
  main->addLayout(buttons);
  rememberSize(QSize(640, 720));
  // Tab follows the rows as they are read.
  const QList<QWidget *> order{edtHost,      spnPort,      edtClientId, spnKeepAlive,          edtUser,
                               edtPassword,  cbTls,        edtCaFile,   edtCertFile,           edtKeyFile,
                               rbPlain,      tblTopics,    btnAddTopic, btnDeleteTopic,        rbJson,
                               edtJsonTopic, edtValuePath, edtTimePath, edtCharacteristicPath, btnTest,
                               memLive,      btnOK,        btnCancel};
  for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

  connect(cbTls, &QCheckBox::toggled, this, &TfrmMqttSettings::updateEnabled);
  connect(rbPlain, &QRadioButton::toggled, this, &TfrmMqttSettings::updateEnabled);
  connect(btnAddTopic, &QPushButton::clicked, this, [this] {
    const int row = tblTopics->rowCount();
    if (row >= MqttLimits::MaxSubscriptions) return;
    tblTopics->insertRow(row);
    auto *topic = new QTableWidgetItem;
    tblTopics->setItem(row, 0, topic);
    tblTopics->setItem(row, 1, new QTableWidgetItem);
    tblTopics->setCurrentCell(row, 0);
    tblTopics->editItem(topic);
  });
  connect(btnDeleteTopic, &QPushButton::clicked, this, [this] {
    if (tblTopics->currentRow() >= 0) tblTopics->removeRow(tblTopics->currentRow());
  });
  connect(btnTest, &QPushButton::clicked, this, &TfrmMqttSettings::btnTestClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmMqttSettings::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(this, &QDialog::finished, this, [this] { stopTest(); });
  showSettings(MqttSettings());
  languageApplied();
}

TfrmMqttSettings::~TfrmMqttSettings() { stopTest(); }

void TfrmMqttSettings::languageApplied() {
  tblTopics->setHorizontalHeaderLabels({LangText("MqttTopicColumn"), LangText("MqttCharacteristicColumn")});
  btnTest->setText(LangText(m_live ? "MqttStopTest" : "MqttStartTest"));
  edtPassword->setPlaceholderText(LangText("MqttPasswordUnchanged"));
}

void TfrmMqttSettings::setSettingsFile(const QString &file) {
  m_file = file;
  showSettings(MqttSettings::Load(file));
}

void TfrmMqttSettings::showSettings(const MqttSettings &s) {
  edtHost->setText(s.host);
  spnPort->setValue(s.port);
  edtClientId->setText(s.clientId);
  edtUser->setText(s.user);
  edtPassword->clear();
  spnKeepAlive->setValue(s.keepAliveSeconds);
  cbTls->setChecked(s.tls);
  edtCaFile->setText(s.caFile);
  edtCertFile->setText(s.certFile);
  edtKeyFile->setText(s.keyFile);
  (s.rules.json ? rbJson : rbPlain)->setChecked(true);
  tblTopics->setRowCount(0);
  for (const MqttTopicColumn &t : s.rules.topics) {
    const int row = tblTopics->rowCount();
    tblTopics->insertRow(row);
    tblTopics->setItem(row, 0, new QTableWidgetItem(t.topic));
    tblTopics->setItem(row, 1, new QTableWidgetItem(t.characteristic));
  }
  edtJsonTopic->setText(s.jsonTopic);
  edtValuePath->setText(s.rules.valuePath);
  edtTimePath->setText(s.rules.timePath);
  edtCharacteristicPath->setText(s.rules.characteristicPath);
  updateEnabled();
}

MqttSettings TfrmMqttSettings::settingsShown() const {
  MqttSettings s;
  s.host = edtHost->text().trimmed();
  s.port = spnPort->value();
  s.clientId = edtClientId->text().trimmed();
  s.user = edtUser->text().trimmed();
  s.keepAliveSeconds = spnKeepAlive->value();
  s.tls = cbTls->isChecked();
  s.caFile = edtCaFile->text().trimmed();
  s.certFile = edtCertFile->text().trimmed();
  s.keyFile = edtKeyFile->text().trimmed();
  s.rules.json = rbJson->isChecked();
  for (int row = 0; row < tblTopics->rowCount(); ++row) {
    const QString topic = tblTopics->item(row, 0) ? tblTopics->item(row, 0)->text().trimmed() : QString();
    const QString name = tblTopics->item(row, 1) ? tblTopics->item(row, 1)->text().trimmed() : QString();
    if (!topic.isEmpty()) s.rules.topics << MqttTopicColumn{topic, name};
  }
  s.jsonTopic = edtJsonTopic->text().trimmed();
  s.rules.valuePath = edtValuePath->text().trimmed();
  s.rules.timePath = edtTimePath->text().trimmed();
  s.rules.characteristicPath = edtCharacteristicPath->text().trimmed();
  return s;
}

void TfrmMqttSettings::updateEnabled() {
  for (QWidget *w : std::initializer_list<QWidget *>{lblCaFile, edtCaFile, lblCertFile, edtCertFile,
                                                     lblKeyFile, edtKeyFile})
    w->setEnabled(cbTls->isChecked());
  const bool plain = rbPlain->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{tblTopics, btnAddTopic, btnDeleteTopic})
    w->setEnabled(plain);
  for (QWidget *w :
       std::initializer_list<QWidget *>{lblJsonTopic, edtJsonTopic, lblValuePath, edtValuePath, lblTimePath,
                                        edtTimePath, lblCharacteristicPath, edtCharacteristicPath})
    w->setEnabled(!plain);
}

bool TfrmMqttSettings::savePassword() {
  const QString password = edtPassword->text();
  if (password.isEmpty()) return true;
  const MqttSettings s = settingsShown();
  if (StoreSecret(s.SecretName(), password) == SecretPlace::ThisRunOnly)
    ShowInfo(LangText("DatabaseSecretsThisRunOnly"));
  edtPassword->clear();
  return true;
}

void TfrmMqttSettings::btnOKClick() {
  const MqttSettings s = settingsShown();
  const QString problem = s.Validate();
  if (!problem.isEmpty()) {
    ShowInfo(LangText("MqttSettingsInvalid").replace(QStringLiteral("%1"), problem));
    return;
  }
  savePassword();
  if (!m_file.isEmpty() && !s.Save(m_file)) {
    ShowInfo(LangText("MqttSettingsNotSaved").replace(QStringLiteral("%1"), m_file));
    return;
  }
  accept();
}

void TfrmMqttSettings::addLiveLine(const QString &line) {
  memLive->appendPlainText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz  ")) + line);
}

void TfrmMqttSettings::stopTest() {
  if (!m_live) return;
  m_live->stop();
  m_live.reset();
  btnTest->setText(LangText("MqttStartTest"));
}

void TfrmMqttSettings::btnTestClick() {
  if (m_live) {
    stopTest();
    return;
  }
  const MqttSettings s = settingsShown();
  const QString problem = s.Validate();
  if (!problem.isEmpty()) {
    ShowInfo(LangText("MqttSettingsInvalid").replace(QStringLiteral("%1"), problem));
    return;
  }
  savePassword();
  QString password;
  if (!s.user.isEmpty() && !LoadSecret(s.SecretName(), password)) {
    ShowInfo(LangText("MqttPasswordMissing").replace(QStringLiteral("%1"), s.user));
    return;
  }
  MqttSettings test = s;
  // A session of its own: the test must not take messages meant for the collection's session.
  test.clientId = (s.clientId.isEmpty() ? QStringLiteral("varomet") : s.clientId) + QStringLiteral("-test");
  m_live = std::make_unique<MqttSource>(test);
  MqttSource *src = m_live.get();
  connect(src, &MqttSource::connectionChanged, this, [this, s](bool up, const QString &reason, bool fatal) {
    addLiveLine(up ? LangText("MqttLiveConnected")
                         .replace(QStringLiteral("%1"), s.host + ':' + QString::number(s.port))
                   : LangText("MqttLiveDisconnected").replace(QStringLiteral("%1"), reason));
    if (fatal) stopTest();
  });
  connect(src, &MqttSource::reading, this, [this](const MqttReading &r, const QString &topic) {
    addLiveLine(LangText("MqttLiveReading")
                    .replace(QStringLiteral("%1"), topic)
                    .replace(QStringLiteral("%2"), r.valueText)
                    .replace(QStringLiteral("%3"), r.characteristic));
  });
  connect(src, &MqttSource::broken, this,
          [this](MqttBroken why, const QString &topic, const QByteArray &excerpt) {
            addLiveLine(LangText("MqttLiveBroken")
                            .replace(QStringLiteral("%1"), topic)
                            .replace(QStringLiteral("%2"), MqttBrokenText(why))
                            .replace(QStringLiteral("%3"), QString::fromUtf8(excerpt.left(60))));
          });
  QString error;
  if (!m_live->start(password, &error)) {
    m_live.reset();
    addLiveLine(LangText("MqttLiveDisconnected").replace(QStringLiteral("%1"), error));
    return;
  }
  btnTest->setText(LangText("MqttStopTest"));
}
