#pragma once
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "acquisition/watchfolder.h"
#include "ui/common/tbaseform.h"

class QCheckBox;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class TLiveCharts;
class TfrmMain;

// The station's watched folders: each folder, how its files are read, the sheet they go to and
// where read files go. OK writes the list to the settings file.
class TfrmWatchFolders : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmWatchFolders(QWidget *parent = nullptr);
  void setSettingsFile(const QString &path);
  std::vector<WatchFolderEntry> entries() const;
  // Picks a folder (tests answer without a dialog); empty when cancelled.
  std::function<QString(const QString &start)> folderPicker;

  QLabel *lblFolders, *lblHint;
  QTableWidget *tblFolders;
  QPushButton *btnAdd, *btnRemove, *btnBrowse, *btnOK, *btnCancel;

 public slots:
  void btnAddClick();
  void btnRemoveClick();
  void btnBrowseClick();
  void btnOKClick();

 private:
  void addRow(const WatchFolderEntry &e);
  QString m_settingsFile;
  QStringList m_sources;  // "rule:NAME" / "importer:KIND" in the order of the source lists
};

// Watching the folders into the open project: started and stopped from the Data menu.
class TWatchedFolders : public QObject {
  Q_OBJECT
 public:
  explicit TWatchedFolders(TfrmMain &main);
  ~TWatchedFolders() override;
  void showSettings();
  bool start();
  void stop();
  bool running() const { return !m_watches.empty(); }
  // One look at every folder now (the timer and the change notices call it).
  void scanNow();
  long long filesRead() const { return m_read; }
  long long filesFailed() const { return m_failed; }
  QString settingsFile;

 private:
  void setRunning(bool running);
  void refreshStatus();
  TfrmMain &m_main;
  std::vector<std::unique_ptr<FolderWatch>> m_watches;
  QString m_path;
  QFileSystemWatcher *m_notify = nullptr;
  QTimer *m_timer = nullptr;
  TLiveCharts *m_live;
  long long m_read = 0, m_failed = 0;
};

TWatchedFolders *RegisterWatchCommands(TfrmMain &main);
