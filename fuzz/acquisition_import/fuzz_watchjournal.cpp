// The journal of a watched folder, as a crash or a careless hand may leave it: read on start, its
// open batch judged by the project, and written afresh. Two files lie in the folder, one of them
// named in the journal's first batch when the input asks for it; the folder's files must still be
// there afterwards (judging a journal imports or moves nothing), and what is read back from the
// journal that was written must be whole.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "../common/fuzzapp.h"
#include "acquisition/watchfolder.h"
#include "workbook/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  QString damage;
  const std::vector<WatchJournalBatch> batches = ParseWatchJournal(bytes, &damage);
  for (size_t i = 0; i < batches.size(); ++i) {
    // Only the last batch may be open; no batch names more files than the bound.
    if ((!batches[i].done && i + 1 != batches.size()) || batches[i].keys.size() > MaxWatchBatchFiles ||
        batches[i].rowsAfter < batches[i].rowsBefore)
      __builtin_trap();
  }

  static QTemporaryDir dir;
  QDir folder(dir.filePath(QStringLiteral("in")));
  folder.removeRecursively();
  if (!QDir().mkpath(folder.path())) return 0;
  for (const char *name : {"p1.csv", "p two.csv"}) {
    QFile f(folder.filePath(QString::fromLatin1(name)));
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write("1,2\n");
  }
  const QString project = dir.filePath(QStringLiteral("p.vnx"));
  QFile::remove(project);
  {
    QFile j(project + QStringLiteral(".journal"));
    if (!j.open(QIODevice::WriteOnly)) return 0;
    j.write(bytes);
  }
  WatchSettings w;
  w.folder = folder.path();
  w.errorFolder = dir.filePath(QStringLiteral("errors"));
  w.importFile = [](Workbook &, const QString &) { return false; };
  FolderWatch watch(w, project);
  QString error;
  if (watch.open(&error)) {
    QFile j(watch.journalPath());
    if (!j.open(QIODevice::ReadOnly)) __builtin_trap();
    QString again;
    (void)ParseWatchJournal(j.readAll(), &again);
    if (!again.isEmpty()) __builtin_trap();
  }
  if (folder.entryList(QDir::Files).size() != 2) __builtin_trap();
  return 0;
}
