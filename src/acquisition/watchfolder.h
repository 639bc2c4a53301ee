#pragma once
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Sheet;
class Workbook;

// A folder whose new files are imported into one sheet of a project as they arrive: each file
// once, in arrival order, only when complete; a file that fails goes to the error folder with a
// note beside it and never blocks the next.
//
// Exactly once across restarts: files are imported in batches; a batch is written to the journal
// beside the project (the files' names and content digests, the sheet's row count before and
// after) before the project is saved, and marked done after. A batch left open by a crash is
// judged on the next start by the saved sheet's row count: saved, it is closed and its files
// only moved away; not saved, its files are imported again.
struct WatchSettings {
  QString folder;
  // Imports one file into `book` (a new workbook with one empty sheet); false after a message.
  std::function<bool(Workbook &book, const QString &file)> importFile;
  QString archiveFolder;  // where read files go; empty: deleted
  QString errorFolder;    // where files that fail go, each with a ".txt" note beside it
  QString sheet;          // the target sheet's caption; empty: the project's first sheet
  int settleMs = 500;     // size and time unchanged this long: the writer is done
  int batchFiles = 500;   // files per save at most
  // Called for each file of a batch once the batch is saved: the sheet its reader made.
  std::function<void(const Sheet &imported, const QString &file)> afterSave;
};

// One line of the journal read back; the journal is outside input (a crash may cut a line).
struct WatchJournalBatch {
  long long rowsBefore = 0, rowsAfter = 0;
  QStringList keys;  // "digest size name"
  bool done = false;
};
// Batches of a journal's text, oldest first; a damaged line ends the reading there (what follows a
// cut line cannot be trusted). Every count is bounded before anything is sized by it.
std::vector<WatchJournalBatch> ParseWatchJournal(const QByteArray &text, QString *damage = nullptr);
inline constexpr qint64 MaxWatchJournalBytes = qint64(64) << 20;
inline constexpr int MaxWatchBatchFiles = 100000;

// Lays the readings of `imported` (a sheet a reader made) under those of `target`: columns are
// matched by their header texts, new items get a column of their own, rows keep their lines. An
// empty target takes the imported sheet's layout. False with `why` when the header layouts differ.
bool AppendImportedSheet(Sheet &target, const Sheet &imported, QString *why,
                         std::vector<int> *columns = nullptr);

// The station's watched folders, kept in the settings file: one line per folder.
struct WatchFolderEntry {
  QString folder;
  QString source;  // "rule:NAME" or "importer:KIND"
  QString sheet;
  QString archive;  // empty: read files are deleted
  bool enabled = true;
};
inline constexpr const char *WatchFoldersSection = "WatchedFolders";
inline constexpr int MaxWatchFolders = 64;
std::vector<WatchFolderEntry> ReadWatchFolders(const QString &settingsFile);
bool WriteWatchFolders(const QString &settingsFile, const std::vector<WatchFolderEntry> &entries);
// The import of one file for an entry's source; empty with `error` when the source is unknown.
std::function<bool(Workbook &, const QString &)> WatchSourceImport(const QString &settingsFile,
                                                                   const QString &source, QString *error);

class FolderWatch {
 public:
  // With `book`, files go into that open workbook (not owned), saved to `projectPath` after each
  // batch; without, the project is opened or started by open().
  FolderWatch(const WatchSettings &settings, const QString &projectPath, Workbook *book = nullptr);
  ~FolderWatch();
  // Opens (or starts) the project and settles the journal; false with `error`.
  bool open(QString *error);
  // Looks at the folder once: complete files are imported, saved and moved away. Returns how many
  // files were imported; -1 when the project could not be saved (nothing moved, error set).
  int scan(QString *error);
  // Files seen but not yet complete.
  int waiting() const { return int(m_seen.size()); }
  long long filesImported() const { return m_imported; }
  long long filesFailed() const { return m_failed; }
  Workbook &book() { return *m_book; }
  Sheet *targetSheet() { return target(); }
  // The target sheet's columns that the last scan wrote into.
  const std::vector<int> &lastColumns() const { return m_lastColumns; }
  // Set by open() when the journal was damaged (a crash cut a line): what was read is kept.
  QString journalWarning() const { return m_journalWarning; }
  QString journalPath() const { return m_projectPath + QStringLiteral(".journal"); }

 private:
  struct Seen {
    qint64 size = -1;
    qint64 mtimeMs = 0;
    qint64 stableSinceMs = 0;
  };
  bool settleJournal(QString *error);
  bool writeJournal(QString *error);
  bool appendJournal(const QByteArray &line, QString *error);
  void finish(const QString &path);
  void reject(const QString &path, const QString &why);
  Sheet *target();

  WatchSettings m_settings;
  QString m_projectPath;
  std::unique_ptr<Workbook> m_ownBook;
  Workbook *m_book = nullptr;
  std::vector<int> m_lastColumns;
  QHash<QString, Seen> m_seen;
  QSet<QString> m_done;  // keys of files already in the project
  long long m_imported = 0, m_failed = 0;
  QString m_journalWarning;
};
