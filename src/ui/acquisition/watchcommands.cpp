#include "ui/acquisition/watchcommands.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "acquisition/importers.h"
#include "acquisition/importrule.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "ui/acquisition/plantdatabasefeed.h"
#include "ui/acquisition/seriallivecharts.h"
#include "ui/main/frmmain.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
enum Column { ColOn, ColFolder, ColSource, ColSheet, ColArchive };
}

TfrmWatchFolders::TfrmWatchFolders(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmWatchFolders"));
  setWindowTitle(QStringLiteral("监视文件夹"));
  lblFolders = new QLabel(QStringLiteral("文件夹(&F)："), this);
  lblFolders->setObjectName(QStringLiteral("lblFolders"));
  tblFolders = new QTableWidget(0, 5, this);
  tblFolders->setObjectName(QStringLiteral("tblFolders"));
  lblFolders->setBuddy(tblFolders);
  tblFolders->setHorizontalHeaderLabels({LangText("WatchColOn"), LangText("WatchColFolder"),
                                         LangText("WatchColSource"), LangText("WatchColSheet"),
                                         LangText("WatchColArchive")});
  tblFolders->horizontalHeader()->setSectionResizeMode(ColFolder, QHeaderView::Stretch);
  tblFolders->horizontalHeader()->setSectionResizeMode(ColArchive, QHeaderView::Stretch);
  tblFolders->horizontalHeader()->setSectionResizeMode(ColOn, QHeaderView::ResizeToContents);
  tblFolders->setSelectionBehavior(QAbstractItemView::SelectRows);
  lblHint = new QLabel(
      QStringLiteral("新文件写完后即导入，每个文件只导入一次；读过的文件移到存档文件夹（空：删除），"
                     "无法读取的文件连同说明移到该文件夹下的 errors 文件夹。"),
      this);
  lblHint->setObjectName(QStringLiteral("lblHint"));
  lblHint->setWordWrap(true);
  btnAdd = new QPushButton(QStringLiteral("添加(&A)"), this);
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnRemove = new QPushButton(QStringLiteral("删除(&D)"), this);
  btnRemove->setObjectName(QStringLiteral("btnRemove"));
  btnBrowse = new QPushButton(QStringLiteral("浏览(&B)..."), this);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto *side = new QVBoxLayout;
  for (QPushButton *b : {btnAdd, btnRemove, btnBrowse}) side->addWidget(b);
  side->addStretch();
  side->addWidget(btnOK);
  side->addWidget(btnCancel);
  auto *grid = new QGridLayout(this);
  grid->addWidget(lblFolders, 0, 0);
  grid->addWidget(tblFolders, 1, 0);
  grid->addLayout(side, 1, 1);
  grid->addWidget(lblHint, 2, 0, 1, 2);
  resize(760, 320);

  folderPicker = [this](const QString &start) {
    return QFileDialog::getExistingDirectory(this, LangText("WatchColFolder"), start);
  };
  connect(btnAdd, &QPushButton::clicked, this, &TfrmWatchFolders::btnAddClick);
  connect(btnRemove, &QPushButton::clicked, this, &TfrmWatchFolders::btnRemoveClick);
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmWatchFolders::btnBrowseClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmWatchFolders::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto updateButtons = [this] {
    const bool selected = tblFolders->currentRow() >= 0;
    btnRemove->setEnabled(selected);
    btnBrowse->setEnabled(selected);
  };
  connect(tblFolders, &QTableWidget::currentCellChanged, this, updateButtons);
  updateButtons();
}

void TfrmWatchFolders::setSettingsFile(const QString &path) {
  m_settingsFile = path;
  m_sources.clear();
  for (const QString &rule : DataFileImportRuleNames(path)) m_sources << "rule:" + rule;
  int n = 0;
  const ImporterFacts *table = ImporterTable(&n);
  for (int i = 0; i < n; ++i) m_sources << "importer:" + QString::fromLatin1(table[i].cliName);
  tblFolders->setRowCount(0);
  for (const WatchFolderEntry &e : ReadWatchFolders(path)) addRow(e);
  if (tblFolders->rowCount() > 0) tblFolders->setCurrentCell(0, ColFolder);
}

void TfrmWatchFolders::addRow(const WatchFolderEntry &e) {
  const int row = tblFolders->rowCount();
  tblFolders->insertRow(row);
  auto *on = new QTableWidgetItem;
  on->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  on->setCheckState(e.enabled ? Qt::Checked : Qt::Unchecked);
  tblFolders->setItem(row, ColOn, on);
  tblFolders->setItem(row, ColFolder, new QTableWidgetItem(QDir::toNativeSeparators(e.folder)));
  auto *source = new QComboBox(tblFolders);
  for (const QString &s : m_sources) {
    const QString name = s.section(':', 1);
    source->addItem(
        s.startsWith("rule:") ? LangText("WatchByRule").arg(name) : LangText("WatchByReader").arg(name), s);
  }
  // A source the settings no longer offer (a deleted rule) stays visible as it is.
  if (!e.source.isEmpty() && source->findData(e.source) < 0) source->addItem(e.source, e.source);
  source->setCurrentIndex(std::max(0, source->findData(e.source)));
  tblFolders->setCellWidget(row, ColSource, source);
  tblFolders->setItem(row, ColSheet, new QTableWidgetItem(e.sheet));
  tblFolders->setItem(row, ColArchive, new QTableWidgetItem(QDir::toNativeSeparators(e.archive)));
}

std::vector<WatchFolderEntry> TfrmWatchFolders::entries() const {
  std::vector<WatchFolderEntry> out;
  for (int r = 0; r < tblFolders->rowCount(); ++r) {
    auto text = [&](int c) {
      return tblFolders->item(r, c) ? tblFolders->item(r, c)->text().trimmed() : QString();
    };
    const auto *source = qobject_cast<const QComboBox *>(tblFolders->cellWidget(r, ColSource));
    WatchFolderEntry e;
    e.enabled = tblFolders->item(r, ColOn) && tblFolders->item(r, ColOn)->checkState() == Qt::Checked;
    e.folder = QDir::fromNativeSeparators(text(ColFolder));
    e.source = source ? source->currentData().toString() : QString();
    e.sheet = text(ColSheet);
    e.archive = QDir::fromNativeSeparators(text(ColArchive));
    out.push_back(e);
  }
  return out;
}

void TfrmWatchFolders::btnAddClick() {
  if (tblFolders->rowCount() >= MaxWatchFolders) {
    ShowInfo(LangText("WatchTooManyFolders").arg(MaxWatchFolders));
    return;
  }
  const QString folder = folderPicker(QString());
  if (folder.isEmpty()) return;
  WatchFolderEntry e;
  e.folder = folder;
  e.archive = QDir(folder).filePath(QStringLiteral("read"));
  addRow(e);
  tblFolders->setCurrentCell(tblFolders->rowCount() - 1, ColFolder);
}

void TfrmWatchFolders::btnRemoveClick() {
  const int row = tblFolders->currentRow();
  if (row >= 0) tblFolders->removeRow(row);
}

void TfrmWatchFolders::btnBrowseClick() {
  const int row = tblFolders->currentRow();
  if (row < 0) return;
  const QString folder = folderPicker(tblFolders->item(row, ColFolder)->text());
  if (!folder.isEmpty()) tblFolders->item(row, ColFolder)->setText(QDir::toNativeSeparators(folder));
}

void TfrmWatchFolders::btnOKClick() {
  const std::vector<WatchFolderEntry> list = entries();
  for (const WatchFolderEntry &e : list)
    if (e.folder.isEmpty() || !QFileInfo(e.folder).isDir() || e.source.isEmpty()) {
      ShowInfo(LangText("WatchFolderMissing").arg(QDir::toNativeSeparators(e.folder)));
      return;
    }
  if (!WriteWatchFolders(m_settingsFile, list)) {
    ShowInfo(LangText("FileOpFailed"));
    return;
  }
  accept();
}

TWatchedFolders::TWatchedFolders(TfrmMain &main)
    : QObject(&main),
      settingsFile(Run().settingsFile()),
      m_main(main),
      m_live(new TLiveCharts(main.mdiArea(), this)) {}

TWatchedFolders::~TWatchedFolders() = default;

void TWatchedFolders::showSettings() {
  TfrmWatchFolders form(&m_main);
  form.setSettingsFile(settingsFile);
  form.exec();
}

bool TWatchedFolders::start() {
  if (running()) return true;
  Workbook *book = m_main.noWorkbook() ? nullptr : m_main.workbook();
  // Files read are saved with the project after each batch: it needs a file of its own.
  if (!book || Run().currentProjectPath.isEmpty()) {
    ShowInfo(LangText("WatchNeedsSavedProject"));
    return false;
  }
  std::vector<std::unique_ptr<FolderWatch>> watches;
  QStringList folders;
  for (const WatchFolderEntry &e : ReadWatchFolders(settingsFile)) {
    if (!e.enabled) continue;
    WatchSettings w;
    w.folder = QDir(e.folder).absolutePath();
    w.sheet = e.sheet;
    w.archiveFolder = e.archive;
    w.errorFolder = QDir(w.folder).filePath(QStringLiteral("errors"));
    QString error;
    w.importFile = WatchSourceImport(settingsFile, e.source, &error);
    // Saved readings go on to the plant database too, when the station has one.
    w.afterSave = [](const Sheet &imported, const QString &file) {
      if (TPlantDatabaseFeed *plant = TPlantDatabaseFeed::instance())
        plant->appendSheet(imported, QStringLiteral("folder:") + QFileInfo(file).fileName());
    };
    auto watch = std::make_unique<FolderWatch>(w, Run().currentProjectPath, book);
    if (!w.importFile || !watch->open(&error)) {
      ShowInfo(LangText("WatchCannotStart").arg(QDir::toNativeSeparators(e.folder), error));
      return false;
    }
    folders << w.folder;
    watches.push_back(std::move(watch));
  }
  if (watches.empty()) {
    ShowInfo(LangText("WatchNoFolder"));
    return false;
  }
  m_watches = std::move(watches);
  m_path = Run().currentProjectPath;
  m_read = m_failed = 0;
  m_notify = new QFileSystemWatcher(folders, this);
  connect(m_notify, &QFileSystemWatcher::directoryChanged, this, [this] { scanNow(); });
  // The poll settles files and covers network shares, which send no change notices.
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, [this] { scanNow(); });
  m_timer->start(250);
  setRunning(true);
  return true;
}

void TWatchedFolders::stop() {
  if (!running()) return;
  m_watches.clear();
  delete m_notify;
  m_notify = nullptr;
  delete m_timer;
  m_timer = nullptr;
  m_live->flush();
  setRunning(false);
}

void TWatchedFolders::scanNow() {
  Workbook *book = m_main.noWorkbook() ? nullptr : m_main.workbook();
  if (!running()) return;
  // Another project opened or the file renamed: these watches belong to the one they started on.
  if (!book || &m_watches.front()->book() != book || Run().currentProjectPath != m_path) {
    stop();
    ShowInfo(LangText("WatchStoppedProjectChanged"));
    return;
  }
  for (const auto &w : m_watches) {
    QString error;
    const long long failedBefore = w->filesFailed();
    int n = 0;
    {
      EditScope edit(book, LangText("WatchImportStep"));
      n = w->scan(&error);
    }
    m_failed += w->filesFailed() - failedBefore;
    if (n < 0) {
      stop();
      ShowInfo(LangText("WatchCannotSave").arg(error));
      return;
    }
    if (n == 0) continue;
    m_read += n;
    book->setModified(false);
    Run().modified = false;
    for (int col : w->lastColumns()) m_live->noteReading(w->targetSheet(), col);
  }
  refreshStatus();
}

void TWatchedFolders::setRunning(bool running) {
  m_main.action(QStringLiteral("actStartWatching"))->setEnabled(!running);
  m_main.action(QStringLiteral("actStopWatching"))->setEnabled(running);
  refreshStatus();
}

void TWatchedFolders::refreshStatus() {
  QLabel *panel = m_main.statusPanel(2);
  if (!panel) return;
  QString text = LangText(running() ? "WatchWatching" : "WatchWatched").arg(m_read);
  if (m_failed > 0) text += ' ' + LangText("WatchFailedFiles").arg(m_failed);
  panel->setText(text);
  panel->setToolTip(text);
}

TWatchedFolders *RegisterWatchCommands(TfrmMain &main) {
  auto *w = new TWatchedFolders(main);
  main.setActionHandler(QStringLiteral("actWatchFolders"), [w] { w->showSettings(); });
  main.setActionHandler(QStringLiteral("actStartWatching"), [w] { w->start(); });
  main.setActionHandler(QStringLiteral("actStopWatching"), [w] { w->stop(); });
  main.action(QStringLiteral("actStopWatching"))->setEnabled(false);
  return w;
}
