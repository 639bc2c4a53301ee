#include "ui/main/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "app/startup.h"
#include "app/texts.h"
#include "ui/common/filedialogs.h"
#include "ui/common/languagemenu.h"
#include "ui/common/tbaseform.h"
#include "ui/data/frmdata.h"
#include "ui/main/copydataserver.h"
#include "workbook/projectfile.h"
#include "workbook/recentprojects.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setFont(BaseFormFont());
  m_mdi = new QMdiArea(this);
  m_mdi->setObjectName(QStringLiteral("mdiClient"));
  setCentralWidget(m_mdi);

  createActions();
  bindCommands();
  buildMenus();
  buildToolBar();
  buildStatusBar();
  hideMissingLaunchers();
  // Every window of the program carries its icon, chart windows and dialogs too.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/varomet.svg")));
  // Ctrl+F4 closes the active chart window; the data window stays.
  auto *closeChart = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
  closeChart->setContext(Qt::WindowShortcut);
  connect(closeChart, &QShortcut::activated, this, [this] {
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    if (sub && sub != m_dataSub) sub->close();
  });

  // Over the desktop's work area, so a maximised frame never covers the task bar.
  if (QScreen *s = screen()) setGeometry(s->availableGeometry());

  action(QStringLiteral("actToolBar"))
      ->setChecked(AppSetting(QStringLiteral("ToolBar")) != QLatin1String("N"));
  action(QStringLiteral("actStatusBar"))
      ->setChecked(AppSetting(QStringLiteral("StatusBar")) != QLatin1String("N"));
  m_toolBar->setVisible(action(QStringLiteral("actToolBar"))->isChecked());
  statusBar()->setVisible(action(QStringLiteral("actStatusBar"))->isChecked());
  bool ok = false;
  const int first = AppSetting(QStringLiteral("ColsBegin")).trimmed().toInt(&ok);
  Run().feedFirstColumn = ok && first >= 1 ? first : 1;
  Run().feedNextRow = 1;
  m_feed.clearValues();

  m_server = new TCopyDataServer(this);
  m_server->start();
  connect(m_server, &TCopyDataServer::messageReceived, this, &TfrmMain::HandleCopyData);
  connect(TLanguageMenu::instance(), &TLanguageMenu::languageChanged, this, &TfrmMain::RefreshAllTexts);
  RefreshAllTexts();
}

TfrmMain::~TfrmMain() {
  // Children die after this window; their signals and events must not come back here.
  disconnectDataWindow();
}

void TfrmMain::disconnectDataWindow() {
  // The sub-window still sends events to its filter while it is being destroyed.
  if (m_dataSub) m_dataSub->removeEventFilter(this);
  if (!m_data) return;
  m_data->disconnect(this);
  if (Workbook *b = m_data->workbook()) {
    b->disconnect(this);
    b->undoStack()->disconnect(this);
  }
}

// ---- state -------------------------------------------------------------------------------

TfrmData *TfrmMain::dataWindow() const { return m_data; }

QMdiSubWindow *TfrmMain::dataSubWindow() const { return m_dataSub; }

Workbook *TfrmMain::workbook() const { return m_data ? m_data->workbook() : nullptr; }

Sheet *TfrmMain::activeSheet() const {
  Workbook *b = workbook();
  return b ? b->activeSheet() : nullptr;
}

bool TfrmMain::HasNoDataColumns() const {
  const Sheet *s = activeSheet();
  return !s || s->frozenColCount() >= s->usedColCount();
}

bool TfrmMain::RequireData() {
  if (!HasNoDataColumns()) return true;
  ShowInfo(LangText("NoData"));
  return false;
}

bool TfrmMain::GetSelectedDataRect(QRect &rect) const {
  const Sheet *s = activeSheet();
  if (!s) return false;
  QRect r = s->selection().normalized();
  r.setTop(qMax(r.top(), s->frozenRowCount()));
  r.setLeft(qMax(r.left(), s->frozenColCount()));
  rect = r;
  if (r.isEmpty()) return false;
  // Only cells that exist can hold text; a whole-column selection may reach far beyond them.
  const int right = qMin(r.right(), s->usedColCount() - 1);
  const int bottom = qMin(r.bottom(), s->usedRowCount() - 1);
  for (int c = r.left(); c <= right; ++c)
    for (int row = r.top(); row <= bottom; ++row)
      if (!s->text(c, row).trimmed().isEmpty()) return true;
  return false;
}

// ---- caption and status ------------------------------------------------------------------

void TfrmMain::RefreshCaption() {
  const QString title = QString::fromLatin1(kProductName);
  if (m_mdi->subWindowList().isEmpty()) {
    setWindowTitle(title);
    return;
  }
  const QString path = Run().currentProjectPath;
  setWindowTitle(QStringLiteral("%1 - < %2 >").arg(title, path.isEmpty() ? LangText("Untitled") : path));
}

void TfrmMain::RefreshStatus() {
  Workbook *b = workbook();
  if (!b || b->activeIndex() < 0) {
    m_statusPanels[0]->clear();
    return;
  }
  const SheetStatus st = RefreshSheetStatus(*b, b->activeIndex());
  m_statusPanels[0]->setText(st.status);
  if (m_data && !st.caption.isEmpty()) m_data->setWindowTitle(st.caption);
  if (QAction *a = action(QStringLiteral("actReplenishData"))) a->setVisible(st.replenishVisible);
}

void TfrmMain::ApplyOptionsChanged() {
  LoadRunSettings();
  Run().companyName = AppSetting(QStringLiteral("CompanyName"));
  if (Workbook *b = workbook()) b->setPrecision(Run().precision);
  if (m_data) {
    m_data->applyEnterDirection();
    m_data->rebuildPopupMenu();
  }
  RefreshAllTexts();
}

// ---- workbook life cycle -----------------------------------------------------------------

TfrmData *TfrmMain::createDataWindow() {
  auto *data = new TfrmData();
  data->setAttribute(Qt::WA_DeleteOnClose);
  m_dataSub = m_mdi->addSubWindow(data);
  m_dataSub->setObjectName(QStringLiteral("subData"));
  m_dataSub->setWindowIcon(QIcon(QStringLiteral(":/icons/addmultititlesheet.svg")));
  // Ctrl+F4 is the main window's (chart windows only): the frame's menu must not bind it too.
  for (QAction *a : m_dataSub->systemMenu()->actions())
    if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4)) a->setShortcut(QKeySequence());
  m_dataSub->installEventFilter(this);
  m_data = data;
  data->setPopupActions(m_actions);
  connect(data, &TfrmData::statusTextsChanged, this,
          [this](const QString &, const QString &status) { m_statusPanels[0]->setText(status); });
  // The sheet shortcuts for a GRR form reach the study module through its command.
  connect(data, &TfrmData::grrSheetRequested, this, [this](bool insert) {
    if (addGRRSheet)
      addGRRSheet(insert);
    else if (hasActionHandler(QStringLiteral("actAddMSASheet")))
      action(QStringLiteral("actAddMSASheet"))->trigger();
  });
  connectWorkbook();
  m_dataSub->show();
  fitDataWindow();
  return data;
}

void TfrmMain::connectWorkbook() {
  Workbook *b = workbook();
  if (!b) return;
  connect(b, &Workbook::modifiedChanged, this, [](bool m) { Run().modified = m; });
  connect(b, &Workbook::statusChanged, this,
          [this](const QString &, const QString &status) { m_statusPanels[0]->setText(status); });
  connect(b, &Workbook::activeSheetChanged, this, [this](int) { RefreshStatus(); });
  auto undoState = [this, b] {
    action(QStringLiteral("actUndo"))->setEnabled(b->undoStack()->canUndo());
    action(QStringLiteral("actRedo"))->setEnabled(b->undoStack()->canRedo());
  };
  connect(b->undoStack(), &QUndoStack::canUndoChanged, this, undoState);
  connect(b->undoStack(), &QUndoStack::canRedoChanged, this, undoState);
  undoState();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event) {
  // Closing the data window closes the workbook: the save question first, as the Close command.
  // The type first: comparing with the QPointer casts, which is wrong on a dying window.
  if (event->type() == QEvent::Close && watched == m_dataSub) {
    event->ignore();
    QTimer::singleShot(0, this, &TfrmMain::actCloseExecute);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::fitDataWindow() {
  if (!m_dataSub || m_closing) return;
  if (m_dataSub->isMinimized() || m_dataSub->isMaximized()) return;
  m_dataSub->setGeometry(QRect(QPoint(0, 0), m_mdi->viewport()->size()));
}

void TfrmMain::CloseAllChildren() {
  const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
  // Chart windows are asked to close; everything else goes, last created first.
  for (QMdiSubWindow *w : subs)
    if (w != m_dataSub) w->close();
  for (int i = subs.size() - 1; i >= 0; --i) {
    QMdiSubWindow *w = subs[i];
    if (!m_mdi->subWindowList().contains(w)) continue;
    if (w == m_dataSub) disconnectDataWindow();
    m_mdi->removeSubWindow(w);
    delete w;
  }
  m_data = nullptr;
  Run().currentProjectPath.clear();
  RefreshCaption();
  m_noWorkbook = true;
  Run().modified = false;
  RefreshStatus();
}

void TfrmMain::NewWorkbook() {
  Run().feedNextRow = 1;
  CloseAllChildren();
  m_noWorkbook = false;
  try {
    TfrmData *data = createDataWindow();
    Workbook &book = *data->workbook();
    PrepareWorkbook(book, Run().precision);
    const QString kind = AppSetting(QStringLiteral("DefaultSheet"));
    {
      LoadScope load(&book);
      if (kind == SheetKinds::SingleTitle)
        AddSingleTitleSheet(book);
      else if (kind == SheetKinds::MultiTitle)
        AddMultiTitleSheet(book);
    }
    if (kind == SheetKinds::MSAForm && hasActionHandler(QStringLiteral("actAddMSASheet")))
      action(QStringLiteral("actAddMSASheet"))->trigger();
    RefreshCaption();
    book.setModified(false);
    Run().modified = false;
    data->applyEnterDirection();
    data->refreshTexts();
    RefreshStatus();
  } catch (const std::exception &) {
    m_noWorkbook = true;
  }
}

bool TfrmMain::OpenProjectFile(const QString &path) {
  const bool fresh = !m_data;
  TfrmData *data = m_data ? m_data.data() : createDataWindow();
  if (!OpenProject(*data->workbook(), path)) {
    // A failed read leaves an open workbook as it was; a window made just for it goes again.
    if (fresh) CloseAllChildren();
    return false;
  }
  m_noWorkbook = false;
  // The chart windows belonged to the previous workbook.
  for (QMdiSubWindow *w : m_mdi->subWindowList())
    if (w != m_dataSub) w->close();
  Run().currentProjectPath = path;
  Run().modified = false;
  data->refreshTexts();
  RefreshCaption();
  RefreshStatus();
  return true;
}

int TfrmMain::AskSaveChanges() {
  while (true) {
    const int answer = AskYesNoCancel(LangText("IfSaveProject"));
    if (answer == mrCancel) return mrCancel;
    if (answer == mrNo) return mrNo;
    if (SaveWorkbook()) return mrOk;
  }
}

namespace {
QString ProjectFilter() {
  QString prj = LangText("prjFile");
  prj.replace(QStringLiteral("%s"), ProjectExtension());
  return prj + ',' + LangText("allFile");
}
bool IsModified() { return Run().modified; }
}  // namespace

bool TfrmMain::SaveWorkbook() {
  Workbook *b = workbook();
  if (!b) return false;
  QString path = Run().currentProjectPath;
  const bool isNew = path.isEmpty();
  if (isNew && !SaveFileDialog(ProjectFilter(), QString(), QString(), path, this)) return false;
  if (!SaveProject(*b, path)) return false;
  if (isNew) {
    Run().currentProjectPath = path;
    UpdateRecentProjects(true);
    RefreshCaption();
  }
  b->setModified(false);
  Run().modified = false;
  return true;
}

void TfrmMain::UpdateRecentProjects(bool add) {
  if (add && !Run().currentProjectPath.isEmpty()) RecordRecentProject(Run().currentProjectPath);
  m_recentMenu->clear();
  QMenu *file = action(QStringLiteral("actFile"))->menu();
  const QList<QAction *> fileItems = file->actions();
  for (QAction *a : fileItems)
    if (a->property("recentProject").toBool()) delete a;
  QStringList list = RecentProjects();
  QAction *exit = action(QStringLiteral("actExit"));
  // The File menu shows the newest eight, numbered for the keyboard.
  constexpr int kInFileMenu = 8;
  int n = 0;
  for (auto it = list.crbegin(); it != list.crend(); ++it, ++n) {
    const QString path = *it;
    QAction *a = m_recentMenu->addAction(QFileInfo(path).fileName());
    a->setToolTip(QFileInfo(path).fileName() + '\n' + path);
    a->setData(path);
    connect(a, &QAction::triggered, this, [this, path] { openRecentProject(path); });
    if (n >= kInFileMenu) continue;
    QString name = QFileInfo(path).fileName();
    name.replace('&', QStringLiteral("&&"));
    auto *item = new QAction(QStringLiteral("&%1 %2").arg(n + 1).arg(name), file);
    item->setProperty("recentProject", true);
    item->setToolTip(path);
    item->setStatusTip(path);
    item->setData(path);
    connect(item, &QAction::triggered, this, [this, path] { openRecentProject(path); });
    file->insertAction(exit, item);
  }
  if (n > 0) {
    QAction *sep = new QAction(file);
    sep->setSeparator(true);
    sep->setProperty("recentProject", true);
    file->insertAction(exit, sep);
  }
}

bool TfrmMain::openProjectCommand(const QString &path) {
  if (!OpenProjectFile(path)) return false;
  UpdateRecentProjects(true);
  RefreshCaption();
  return true;
}

void TfrmMain::openRecentProject(const QString &path) {
  if (IsModified() && AskSaveChanges() == mrCancel) return;
  openProjectCommand(path);
}

// ---- file commands -----------------------------------------------------------------------

void TfrmMain::actNewExecute() {
  if (IsModified() && AskSaveChanges() == mrCancel) return;
  NewWorkbook();
}

void TfrmMain::actOpenExecute() {
  if (IsModified() && AskSaveChanges() == mrCancel) return;
  QString path;
  if (!OpenFileDialog(ProjectFilter(), QString(), QString(), path, this)) return;
  openProjectCommand(path);
}

void TfrmMain::actSaveExecute() { SaveWorkbook(); }

void TfrmMain::actSaveAsExecute() {
  Workbook *b = workbook();
  if (!b) return;
  QString path;
  if (!SaveFileDialog(ProjectFilter(), QString(), QString(), path, this)) return;
  SaveWorkbookAs(path);
}

bool TfrmMain::SaveWorkbookAs(const QString &path) {
  Workbook *b = workbook();
  if (!b || !SaveProject(*b, path)) return false;
  // From here on the workbook is the new file: caption, recent list and Save name it.
  Run().currentProjectPath = path;
  UpdateRecentProjects(true);
  RefreshCaption();
  b->setModified(false);
  Run().modified = false;
  return true;
}

void TfrmMain::actOpenSampleExecute() {
  // A failed or cancelled save keeps the workbook: opening the sample would lose the changes.
  if (IsModified() && AskYesNo(LangText("IfSaveProject")) == mrYes && !SaveWorkbook()) return;
  const QString sample = PrepareSampleCopy();
  if (sample.isEmpty()) {
    ShowInfo(LangText("FileIsLost").replace(QStringLiteral("%1"), Run().shippedSampleFile()));
    return;
  }
  if (OpenProjectFile(sample)) RefreshCaption();
}

void TfrmMain::actCloseExecute() {
  if (IsModified() && AskSaveChanges() == mrCancel) return;
  CloseAllChildren();
}

void TfrmMain::actExitExecute() { close(); }

// ---- window events -----------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  if (m_shown) return;
  action(QStringLiteral("actUpgrade"))->setVisible(false);
  action(QStringLiteral("actStopComData"))->setEnabled(false);
  UpdateRecentProjects(false);
  RefreshAllTexts();
  m_shown = true;
  fitDataWindow();
}

void TfrmMain::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  if (m_shown) fitDataWindow();
}

void TfrmMain::closeEvent(QCloseEvent *event) {
  if (m_stopCollection) m_stopCollection();
  if (IsModified() && AskSaveChanges() == mrCancel) {
    event->ignore();
    return;
  }
  m_closing = true;
  // Leave the clipboard chain: no more clipboard texts for this window.
  disconnect(QApplication::clipboard(), nullptr, this, nullptr);
  m_server->stop();
  event->accept();
}
