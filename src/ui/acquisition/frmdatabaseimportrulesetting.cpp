#include "ui/acquisition/frmdatabaseimportrulesetting.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "acquisition/databaseconnection.h"
#include "acquisition/databasesecrets.h"
#include "app/language.h"
#include "app/messages.h"
#include "ui/common/filedialogs.h"

void DropDownComboBox::showPopup() {
  if (onDropDown) onDropDown();
  QComboBox::showPopup();
}

namespace {
// The hourglass while a connection is made.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

template <typename W>
W *Named(W *w, const char *name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}
}  // namespace

TfrmDatabaseImportRuleSetting::TfrmDatabaseImportRuleSetting(QWidget *parent)
    : TBaseForm(parent), m_connection(std::make_unique<DatabaseConnection>()) {
  setObjectName(QStringLiteral("frmDatabaseImportRuleSetting"));
  buildLayout();
}

TfrmDatabaseImportRuleSetting::~TfrmDatabaseImportRuleSetting() = default;

void TfrmDatabaseImportRuleSetting::buildLayout() {
  setWindowTitle(QStringLiteral("数据库导入规则设置"));
  rbAccess = Named(new QRadioButton(QStringLiteral("Access 数据库"), this), "rbAccess");
  rbSQLServer = Named(new QRadioButton(QStringLiteral("SQL Server 数据库"), this), "rbSQLServer");
  rbPostgreSQL = Named(new QRadioButton(QStringLiteral("PostgreSQL 数据库"), this), "rbPostgreSQL");
  rbSQLite = Named(new QRadioButton(QStringLiteral("SQLite 数据库"), this), "rbSQLite");
  auto *types = new QButtonGroup(this);
  for (QRadioButton *b : {rbSQLServer, rbAccess, rbPostgreSQL, rbSQLite}) {
    types->addButton(b);
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) rbDatabaseTypeClick();
    });
  }

  pnlDatabase = Named(new QStackedWidget(this), "pnlDatabase");
  pnlSQLServer = Named(new QWidget(pnlDatabase), "pnlSQLServer");
  lblServerName = Named(new QLabel(QStringLiteral("服务器："), pnlSQLServer), "lblServerName");
  cboServerName = Named(new DropDownComboBox(pnlSQLServer), "cboServerName");
  cboServerName->setEditable(true);
  cboServerName->onDropDown = [this] { cboServerNameDropDown(); };
  btnRefresh = Named(new QPushButton(QStringLiteral("刷新(&R)"), pnlSQLServer), "btnRefresh");
  rbWindowsNT = Named(new QRadioButton(QStringLiteral("使用 Windows NT 集成安全设置(&W)"), pnlSQLServer),
                      "rbWindowsNT");
  rbUser = Named(new QRadioButton(QStringLiteral("使用指定的用户名称和密码(&U)"), pnlSQLServer), "rbUser");
  auto *logins = new QButtonGroup(this);
  logins->addButton(rbWindowsNT);
  logins->addButton(rbUser);
  rbUser->setChecked(true);
  lblName = Named(new QLabel(QStringLiteral("用户名称："), pnlSQLServer), "lblName");
  edtName = Named(new QLineEdit(pnlSQLServer), "edtName");
  lblPassword = Named(new QLabel(QStringLiteral("用户密码："), pnlSQLServer), "lblPassword");
  edtPassword = Named(new QLineEdit(pnlSQLServer), "edtPassword");
  edtPassword->setEchoMode(QLineEdit::Password);
  lblDatabaseName = Named(new QLabel(QStringLiteral("数据库名称："), pnlSQLServer), "lblDatabaseName");
  cboDatabaseName = Named(new DropDownComboBox(pnlSQLServer), "cboDatabaseName");
  cboDatabaseName->setEditable(true);
  cboDatabaseName->onDropDown = [this] { cboDatabaseNameDropDown(); };
  auto *sql = new QGridLayout(pnlSQLServer);
  sql->setContentsMargins(0, 0, 0, 0);
  sql->addWidget(lblServerName, 0, 0);
  sql->addWidget(cboServerName, 0, 1);
  sql->addWidget(btnRefresh, 0, 2);
  sql->addWidget(rbWindowsNT, 1, 0, 1, 3);
  sql->addWidget(rbUser, 2, 0, 1, 3);
  sql->addWidget(lblName, 3, 0);
  sql->addWidget(edtName, 3, 1, 1, 2);
  sql->addWidget(lblPassword, 4, 0);
  sql->addWidget(edtPassword, 4, 1, 1, 2);
  sql->addWidget(lblDatabaseName, 5, 0);
  sql->addWidget(cboDatabaseName, 5, 1, 1, 2);
  sql->setColumnStretch(1, 1);

  pnlAccess = Named(new QWidget(pnlDatabase), "pnlAccess");
  lblAccessFile = Named(new QLabel(QStringLiteral("数据库文件名："), pnlAccess), "lblAccessFile");
  edtAccessFile = Named(new QLineEdit(pnlAccess), "edtAccessFile");
  btnBrowse = Named(new QPushButton(QStringLiteral("浏览(&B)..."), pnlAccess), "btnBrowse");
  lblPasswordAccess = Named(new QLabel(QStringLiteral("数据库密码："), pnlAccess), "lblPasswordAccess");
  edtPasswordAccess = Named(new QLineEdit(pnlAccess), "edtPasswordAccess");
  edtPasswordAccess->setEchoMode(QLineEdit::Password);
  auto *acc = new QGridLayout(pnlAccess);
  acc->setContentsMargins(0, 0, 0, 0);
  acc->addWidget(lblAccessFile, 0, 0);
  acc->addWidget(edtAccessFile, 0, 1);
  acc->addWidget(btnBrowse, 0, 2);
  acc->addWidget(lblPasswordAccess, 1, 0);
  acc->addWidget(edtPasswordAccess, 1, 1, 1, 2);
  acc->setRowStretch(2, 1);
  acc->setColumnStretch(1, 1);
  pnlDatabase->addWidget(pnlSQLServer);
  pnlDatabase->addWidget(pnlAccess);

  rbTable = Named(new QRadioButton(QStringLiteral("表"), this), "rbTable");
  rbSQL = Named(new QRadioButton(QStringLiteral("SQL 语句"), this), "rbSQL");
  auto *source = new QButtonGroup(this);
  source->addButton(rbTable);
  source->addButton(rbSQL);
  rbTable->setChecked(true);
  cboTabel = Named(new DropDownComboBox(this), "cboTabel");
  cboTabel->setEditable(true);
  cboTabel->onDropDown = [this] { cboTabelDropDown(); };
  meoSqlStr = Named(new QPlainTextEdit(this), "meoSqlStr");
  meoSqlStr->setTabChangesFocus(true);
  meoSqlStr->setMinimumHeight(70);

  lblConnectionString = Named(new QLabel(QStringLiteral("连接字符串："), this), "lblConnectionString");
  edtConnectionString = Named(new QLineEdit(this), "edtConnectionString");
  edtConnectionString->setReadOnly(true);
  lblSecrets = Named(new QLabel(this), "lblSecrets");
  lblSecrets->setWordWrap(true);

  lblConnectOK = Named(new QLabel(QStringLiteral("数据库连接成功！"), this), "lblConnectOK");
  lblConnectFailed = Named(new QLabel(QStringLiteral("数据库连接失败！"), this), "lblConnectFailed");
  lblSqlOK = Named(new QLabel(QStringLiteral("SQL 语句正确！"), this), "lblSqlOK");
  lblSqlFailed = Named(new QLabel(QStringLiteral("SQL 语句无效！"), this), "lblSqlFailed");
  for (QLabel *l : {lblConnectOK, lblConnectFailed, lblSqlOK, lblSqlFailed}) l->hide();

  btnTestConnect = Named(new QPushButton(QStringLiteral("测试连接(&T)"), this), "btnTestConnect");
  btnTestSql = Named(new QPushButton(QStringLiteral("测试SQL语句(&Q)"), this), "btnTestSql");
  btnOK = Named(new QPushButton(QStringLiteral("确定(&O)"), this), "btnOK");
  btnCancel = Named(new QPushButton(QStringLiteral("取消(&C)"), this), "btnCancel");
  btnOK->setAutoDefault(false);

  auto *typeRow = new QHBoxLayout;
  for (QRadioButton *b : {rbSQLServer, rbAccess, rbPostgreSQL, rbSQLite}) typeRow->addWidget(b);
  typeRow->addStretch();
  auto *tableRow = new QHBoxLayout;
  tableRow->addWidget(rbTable);
  tableRow->addWidget(cboTabel, 1);
  auto *recordRow = new QHBoxLayout;
  recordRow->addWidget(lblConnectionString);
  recordRow->addWidget(edtConnectionString, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(btnTestConnect);
  buttons->addWidget(btnTestSql);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto *main = new QVBoxLayout(this);
  main->addLayout(typeRow);
  main->addWidget(pnlDatabase);
  main->addLayout(tableRow);
  main->addWidget(rbSQL);
  main->addWidget(meoSqlStr, 1);
  main->addLayout(recordRow);
  main->addWidget(lblSecrets);
  main->addLayout(buttons);

  connect(rbWindowsNT, &QRadioButton::clicked, this, &TfrmDatabaseImportRuleSetting::rbUserClick);
  connect(rbUser, &QRadioButton::clicked, this, &TfrmDatabaseImportRuleSetting::rbUserClick);
  connect(btnRefresh, &QPushButton::clicked, this, &TfrmDatabaseImportRuleSetting::btnRefreshClick);
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmDatabaseImportRuleSetting::btnBrowseClick);
  connect(cboDatabaseName, &QComboBox::activated, this,
          &TfrmDatabaseImportRuleSetting::cboDatabaseNameChange);
  connect(btnTestConnect, &QPushButton::clicked, this, &TfrmDatabaseImportRuleSetting::btnTestConnectClick);
  connect(btnTestSql, &QPushButton::clicked, this, &TfrmDatabaseImportRuleSetting::btnTestSqlClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmDatabaseImportRuleSetting::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The record follows every change of the controls.
  for (QLineEdit *e : {edtName, edtPassword, edtAccessFile, edtPasswordAccess})
    connect(e, &QLineEdit::textChanged, this, &TfrmDatabaseImportRuleSetting::UpdateRecord);
  for (QComboBox *c : {static_cast<QComboBox *>(cboServerName), static_cast<QComboBox *>(cboDatabaseName)})
    connect(c, &QComboBox::currentTextChanged, this, &TfrmDatabaseImportRuleSetting::UpdateRecord);
  connect(edtPassword, &QLineEdit::textEdited, this, [this] { m_passwordKept = false; });
  connect(edtPasswordAccess, &QLineEdit::textEdited, this, [this] { m_accessPasswordKept = false; });

  rbSQLServer->setChecked(true);
  resize(560, 520);
}

QString TfrmDatabaseImportRuleSetting::kind() const {
  if (rbAccess->isChecked()) return QString::fromLatin1(DatabaseKinds::Access);
  if (rbPostgreSQL->isChecked()) return QString::fromLatin1(DatabaseKinds::PostgreSql);
  if (rbSQLite->isChecked()) return QString::fromLatin1(DatabaseKinds::SQLite);
  return QString::fromLatin1(DatabaseKinds::SqlServer);
}

void TfrmDatabaseImportRuleSetting::setSettingText(const QString &text) {
  m_text = text;
  FormShow();
}

void TfrmDatabaseImportRuleSetting::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  languageApplied();
}

void TfrmDatabaseImportRuleSetting::languageApplied() {
  lblSecrets->setText(LangText(KeychainAvailable() ? QStringLiteral("DatabaseSecretsInKeychain")
                                                   : QStringLiteral("DatabaseSecretsThisRunOnly")));
  const QString kept = LangText(QStringLiteral("DatabasePasswordKept"));
  edtPassword->setPlaceholderText(m_passwordKept ? kept : QString());
  edtPasswordAccess->setPlaceholderText(m_accessPasswordKept ? kept : QString());
}

void TfrmDatabaseImportRuleSetting::FormShow() {
  const DatabaseRuleSettings s = ParseDatabaseRule(m_text);
  if (s.databaseType == QLatin1String(DatabaseKinds::Access)) rbAccess->setChecked(true);
  if (s.databaseType == QLatin1String(DatabaseKinds::SqlServer)) rbSQLServer->setChecked(true);
  if (s.databaseType == QLatin1String(DatabaseKinds::PostgreSql)) rbPostgreSQL->setChecked(true);
  if (s.databaseType == QLatin1String(DatabaseKinds::SQLite)) rbSQLite->setChecked(true);
  cboServerName->setEditText(s.sqlServerName);
  if (s.sqlLogInType == QLatin1String("WINNT")) rbWindowsNT->setChecked(true);
  if (s.sqlLogInType == QLatin1String("SA")) rbUser->setChecked(true);
  edtName->setText(s.sqlUserName);
  // A password kept in the secret store but not available now shows as a hint, not as text.
  m_passwordKept = s.sqlPassword == QLatin1String(StoredSecretMark);
  m_accessPasswordKept = s.accessPassword == QLatin1String(StoredSecretMark);
  edtPassword->setText(m_passwordKept ? QString() : s.sqlPassword);
  edtPasswordAccess->setText(m_accessPasswordKept ? QString() : s.accessPassword);
  cboDatabaseName->setEditText(s.sqlDatabaseName);
  edtAccessFile->setText(s.accessFile);
  if (s.ifTable == QLatin1String("TABLE")) rbTable->setChecked(true);
  if (s.ifTable == QLatin1String("SQLSTR")) rbSQL->setChecked(true);
  cboTabel->clear();
  cboTabel->setEditText(s.tableName);
  meoSqlStr->setPlainText(s.runSqlStr);
  const bool windows = rbWindowsNT->isChecked();
  edtName->setEnabled(!windows);
  edtPassword->setEnabled(!windows);
  rbDatabaseTypeClick();
  languageApplied();
}

DatabaseRuleSettings TfrmDatabaseImportRuleSetting::currentSettings() const {
  DatabaseRuleSettings s;
  s.databaseType = kind();
  s.sqlServerName = cboServerName->currentText().trimmed();
  s.sqlLogInType = rbWindowsNT->isChecked() ? QStringLiteral("WINNT") : QStringLiteral("SA");
  s.sqlUserName = edtName->text();
  s.sqlPassword = m_passwordKept && edtPassword->text().isEmpty() ? QString::fromLatin1(StoredSecretMark)
                                                                  : edtPassword->text();
  s.sqlDatabaseName = cboDatabaseName->currentText().trimmed();
  s.accessFile = edtAccessFile->text().trimmed();
  s.accessPassword = m_accessPasswordKept && edtPasswordAccess->text().isEmpty()
                         ? QString::fromLatin1(StoredSecretMark)
                         : edtPasswordAccess->text();
  s.ifTable = rbSQL->isChecked() ? QStringLiteral("SQLSTR") : QStringLiteral("TABLE");
  s.tableName = cboTabel->currentText().trimmed();
  s.runSqlStr = meoSqlStr->toPlainText();
  return s;
}

void TfrmDatabaseImportRuleSetting::UpdateRecord() {
  DatabaseRuleSettings s = currentSettings();
  const QString k = s.databaseType;
  QString record;
  if (k == QLatin1String(DatabaseKinds::SqlServer) || k == QLatin1String(DatabaseKinds::Access)) {
    s.sqlPassword = s.sqlPassword.isEmpty() ? QString() : QStringLiteral("******");
    s.accessPassword = s.accessPassword.isEmpty() ? QString() : QStringLiteral("******");
    record = OleDbConnectionString(s);
  } else if (k == QLatin1String(DatabaseKinds::PostgreSql)) {
    record =
        QStringLiteral("host=%1;dbname=%2;user=%3").arg(s.sqlServerName, s.sqlDatabaseName, s.sqlUserName);
  } else {
    record = QStringLiteral("file=%1;mode=read-only").arg(s.accessFile);
  }
  edtConnectionString->setText(record);
  edtConnectionString->setCursorPosition(0);
}

void TfrmDatabaseImportRuleSetting::rbDatabaseTypeClick() {
  const bool server = rbSQLServer->isChecked() || rbPostgreSQL->isChecked();
  pnlDatabase->setCurrentWidget(server ? pnlSQLServer : pnlAccess);
  // PostgreSQL has no Windows login here, SQLite files no password; the server list is SQL Server's.
  rbWindowsNT->setEnabled(rbSQLServer->isChecked());
  if (rbPostgreSQL->isChecked() && rbWindowsNT->isChecked()) {
    rbUser->setChecked(true);
    rbUserClick();
  }
  btnRefresh->setEnabled(rbSQLServer->isChecked());
  edtPasswordAccess->setEnabled(rbAccess->isChecked());
  lblPasswordAccess->setEnabled(rbAccess->isChecked());
  cboTabel->clear();
  m_connection->close();
  UpdateRecord();
}

void TfrmDatabaseImportRuleSetting::rbUserClick() {
  const bool user = rbUser->isChecked();
  edtName->setEnabled(user);
  edtPassword->setEnabled(user);
  if (!user) {
    edtName->clear();
    edtPassword->clear();
    m_passwordKept = false;
    languageApplied();
  } else {
    edtName->setFocus();
  }
  UpdateRecord();
}

void TfrmDatabaseImportRuleSetting::btnRefreshClick() {
  WaitCursor wait;
  const QString typed = cboServerName->currentText();
  QStringList servers;
  ListSqlServers(servers);
  cboServerName->clear();
  cboServerName->addItems(servers);
  cboServerName->setEditText(typed);
}

void TfrmDatabaseImportRuleSetting::cboServerNameDropDown() {
  if (cboServerName->count() == 0 && rbSQLServer->isChecked()) btnRefreshClick();
}

void TfrmDatabaseImportRuleSetting::btnBrowseClick() {
  QString path;
  if (accessFilePicker) {
    path = accessFilePicker();
  } else {
    const QString filter = rbSQLite->isChecked()
                               ? QStringLiteral("SQLite (*.sqlite *.sqlite3 *.db)|*.sqlite;*.sqlite3;*.db")
                               : QStringLiteral("Access (*.mdb *.accdb)|*.mdb;*.accdb");
    if (!OpenFileDialog(filter + QLatin1Char(',') + LangText(QStringLiteral("allFile")), QString(),
                        edtAccessFile->text(), path, this))
      return;
  }
  if (!path.isEmpty()) edtAccessFile->setText(path);
}

bool TfrmDatabaseImportRuleSetting::ConnectForRule(const QString &database) {
  WaitCursor wait;
  return ::ConnectForRule(*m_connection, currentSettings(), database) == crConnected;
}

void TfrmDatabaseImportRuleSetting::cboDatabaseNameDropDown() {
  const DatabaseRuleSettings s = currentSettings();
  if (!s.isServer() || s.sqlServerName.isEmpty() || (!s.windowsLogin() && s.sqlUserName.trimmed().isEmpty()))
    return;
  const QString typed = cboDatabaseName->currentText();
  if (ConnectForRule(ServerMasterDatabase(s.databaseType))) {
    const QStringList names = ListDatabases(*m_connection);
    cboDatabaseName->clear();
    cboDatabaseName->addItems(names);
    cboDatabaseName->setEditText(typed);
  }
  m_connection->close();
}

void TfrmDatabaseImportRuleSetting::cboDatabaseNameChange() {
  // Another database: its tables are listed when the table list opens next.
  m_connection->close();
  cboTabel->clear();
}

void TfrmDatabaseImportRuleSetting::cboTabelDropDown() {
  if (cboTabel->count() > 0) return;
  if (!ConnectForRule()) return;
  const QString typed = cboTabel->currentText();
  cboTabel->addItems(ListTables(*m_connection));
  cboTabel->setEditText(typed);
}

void TfrmDatabaseImportRuleSetting::btnTestConnectClick() {
  const DatabaseRuleSettings s = currentSettings();
  const bool ok = ConnectForRule(s.isServer() ? ServerMasterDatabase(s.databaseType) : QString());
  QString text = ok ? lblConnectOK->text() : lblConnectFailed->text();
  if (!ok && !m_connection->lastError().isEmpty()) text += QLatin1Char('\n') + m_connection->lastError();
  m_connection->close();
  ShowInfo(text);
}

void TfrmDatabaseImportRuleSetting::btnTestSqlClick() {
  if (!ConnectForRule()) return;
  QSqlQuery query;
  const bool ok = OpenQuery(*m_connection, query, meoSqlStr->toPlainText(), false);
  QString text = ok ? lblSqlOK->text() : lblSqlFailed->text();
  if (!ok && !m_connection->lastError().isEmpty()) text += QLatin1Char('\n') + m_connection->lastError();
  ShowInfo(text);
}

void TfrmDatabaseImportRuleSetting::btnOKClick() {
  m_text = WriteDatabaseRule(m_text, currentSettings());
  m_connection->close();
  accept();
}

QString EditDatabaseRuleSetting(const QString &settingText, QWidget *parent) {
  TfrmDatabaseImportRuleSetting dialog(parent);
  dialog.setSettingText(settingText);
  return dialog.exec() == QDialog::Accepted ? dialog.settingText() : settingText;
}
