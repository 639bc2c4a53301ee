#include "ui/main/frmmain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

#include "app/appsettings.h"
#include "app/language.h"
#include "app/runstate.h"
#include "app/startup.h"
#include "ui/common/formlanguage.h"
#include "ui/common/languagemenu.h"
#include "ui/common/tbaseform.h"

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setFont(BaseFormFont());
  m_mdi = new QMdiArea(this);
  setCentralWidget(m_mdi);
  for (QLabel *&p : m_statusPanels) {
    p = new QLabel(this);
    statusBar()->addPermanentWidget(p, 1);
  }
  buildMenus();
  statusBar()->setVisible(AppSetting(QStringLiteral("StatusBar")) != QLatin1String("N"));
  connect(TLanguageMenu::instance(), &TLanguageMenu::languageChanged, this, &TfrmMain::RefreshAllTexts);
  ApplyLanguageIfChanged(this, m_appliedLanguage);
  RefreshAllTexts();
  resize(1200, 800);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildMenus() {
  QMenu *view = menuBar()->addMenu(QStringLiteral("视图(&V)"));
  view->setObjectName(QStringLiteral("mnuView"));
  TLanguageMenu::instance()->BuildLanguageMenu(view);
}

bool TfrmMain::OpenProjectFile(const QString &) { return false; }

void TfrmMain::NewWorkbook() {
  Run().currentProjectPath.clear();
  Run().modified = false;
  Run().feedNextRow = 1;
  RefreshCaption();
}

void TfrmMain::RefreshCaption() {
  const QString path = Run().currentProjectPath;
  const QString name = path.isEmpty() ? LangText(QStringLiteral("Untitled")) : path;
  setWindowTitle(QStringLiteral("%1 - [%2]").arg(QString::fromLatin1(kProductName), name));
}

void TfrmMain::RefreshAllTexts() {
  ApplyLanguageIfChanged(this, m_appliedLanguage);
  RefreshCaption();
  m_statusPanels[3]->setText(Run().companyName);
}

void TfrmMain::clipboardChanged() {}

void TfrmMain::closeEvent(QCloseEvent *event) { event->accept(); }
