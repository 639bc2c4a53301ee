#include "acquisition/watchfolder.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <climits>

#include "acquisition/importers.h"
#include "acquisition/importrule.h"
#include "acquisition/importrulelayout.h"
#include "app/inifile.h"
#include "app/inputlimits.h"
#include "app/messages.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// Names a writer uses while it writes, before it renames the file in.
bool IsPartialName(const QString &name) {
  return name.startsWith('.') || name.endsWith('~') || name.endsWith(QLatin1String(".part")) ||
         name.endsWith(QLatin1String(".tmp")) || name.endsWith(QLatin1String(".journal"));
}

// "digest size name": the name percent-encoded, so no name can break a journal line.
QString FileKey(const QString &path, qint64 size) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&f)) return {};
  return QStringLiteral("%1 %2 %3")
      .arg(QString::fromLatin1(hash.result().toHex()))
      .arg(size)
      .arg(QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).fileName())));
}

// A name in `folder` not yet taken, for a file moved there.
QString FreeName(const QString &folder, const QString &name) {
  QDir dir(folder);
  QString candidate = dir.filePath(name);
  const QFileInfo info(name);
  for (int i = 2; QFileInfo::exists(candidate) && i < 100000; ++i) {
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(info.completeBaseName()).arg(i).arg(suffix));
  }
  return candidate;
}

bool MoveFile(const QString &from, const QString &folder) {
  if (!QDir().mkpath(folder)) return false;
  const QString to = FreeName(folder, QFileInfo(from).fileName());
  if (QFile::rename(from, to)) return true;
  return QFile::copy(from, to) && QFile::remove(from);
}

bool ParseCount(QStringView text, long long max, long long &out) {
  return InputLimits::ParseBoundedInt(text, 0, max, out);
}
}  // namespace

std::vector<WatchJournalBatch> ParseWatchJournal(const QByteArray &text, QString *damage) {
  std::vector<WatchJournalBatch> out;
  const QString all = QString::fromUtf8(text);
  const QList<QStringView> lines = QStringView(all).split(u'\n');
  long long expected = 0;  // file lines the open batch still announces
  auto fail = [&](int i, const char *why) {
    if (damage) *damage = QStringLiteral("line %1: %2").arg(i + 1).arg(QLatin1String(why));
    // An open batch whose file lines were cut is kept: its files are judged by the project.
    return out;
  };
  for (int i = 0; i < lines.size(); ++i) {
    const QStringView line = lines[i];
    if (line.isEmpty()) {
      if (i + 1 == lines.size()) break;  // the text's last line end
      return fail(i, "empty line");
    }
    const QList<QStringView> f = line.split(u' ');
    if (f[0] == u"B") {
      if (expected > 0) return fail(i, "batch before the last one's files");
      WatchJournalBatch b;
      long long count = 0;
      if (f.size() != 4 || !ParseCount(f[1], Sheet::MaxRows, b.rowsBefore) ||
          !ParseCount(f[2], Sheet::MaxRows, b.rowsAfter) || !ParseCount(f[3], MaxWatchBatchFiles, count) ||
          count == 0 || b.rowsAfter < b.rowsBefore)
        return fail(i, "malformed batch line");
      if (!out.empty() && !out.back().done) return fail(i, "batch after an open one");
      expected = count;
      out.push_back(b);
    } else if (f[0] == u"F") {
      long long size = 0;
      if (expected == 0 || f.size() != 4 || f[1].size() != 64 || !ParseCount(f[2], LLONG_MAX, size))
        return fail(i, "malformed file line");
      out.back().keys << line.mid(2).toString();
      --expected;
    } else if (f[0] == u"D" && f.size() == 1) {
      if (out.empty() || out.back().done || expected > 0) return fail(i, "done without a batch");
      out.back().done = true;
    } else {
      return fail(i, "unknown line");
    }
  }
  return out;
}

bool AppendImportedSheet(Sheet &target, const Sheet &imported, QString *why, std::vector<int> *columns) {
  const int cols = imported.usedColCount(), rows = imported.usedRowCount();
  const int fr = imported.frozenRowCount();
  if (target.usedColCount() == 0 && target.usedRowCount() == 0) {
    target.setDataFormat(imported.dataFormat());
    target.setFrozenCounts(imported.frozenColCount(), fr);
    for (int c = 0; c < cols; ++c) {
      for (int r = 0; r < rows; ++r)
        if (!imported.isEmptyCell(c, r)) target.setText(c, r, imported.text(c, r));
      if (columns) columns->push_back(c);
    }
    return true;
  }
  if (target.frozenRowCount() != fr || target.dataFormat() != imported.dataFormat()) {
    if (why)
      *why = QStringLiteral("its layout (%1, %2 header rows) differs from the sheet's (%3, %4 header rows)")
                 .arg(imported.dataFormat())
                 .arg(fr)
                 .arg(target.dataFormat())
                 .arg(target.frozenRowCount());
    return false;
  }
  // Columns by their first header text; a column without one keeps its place.
  QHash<QString, int> byName;
  const int targetCols = target.usedColCount();
  for (int c = targetCols - 1; c >= 0; --c)
    if (fr > 0 && !target.text(c, 0).isEmpty()) byName.insert(target.text(c, 0), c);
  std::vector<int> to(static_cast<size_t>(cols));
  int added = 0;
  for (int c = 0; c < cols; ++c) {
    const QString name = fr > 0 ? imported.text(c, 0) : QString();
    if (name.isEmpty()) {
      to[size_t(c)] = c;
    } else if (byName.contains(name)) {
      to[size_t(c)] = byName.value(name);
    } else {
      to[size_t(c)] = targetCols + added++;
      byName.insert(name, to[size_t(c)]);
    }
  }
  const long long base = std::max(target.usedRowCount(), fr);
  if (targetCols + added > Sheet::MaxCols || base + rows - fr > Sheet::MaxRows) {
    if (why) *why = QStringLiteral("the sheet would grow past its last row or column");
    return false;
  }
  for (int c = 0; c < cols; ++c) {
    const int t = to[size_t(c)];
    if (t >= targetCols)
      for (int r = 0; r < fr; ++r) target.setText(t, r, imported.text(c, r));
    for (int r = fr; r < rows; ++r)
      if (!imported.isEmptyCell(c, r)) target.setText(t, int(base + r - fr), imported.text(c, r));
    if (columns) columns->push_back(t);
  }
  return true;
}

FolderWatch::FolderWatch(const WatchSettings &settings, const QString &projectPath, Workbook *book)
    : m_settings(settings), m_projectPath(projectPath), m_book(book) {}

FolderWatch::~FolderWatch() = default;

Sheet *FolderWatch::target() {
  for (int i = 0; i < m_book->sheetCount(); ++i)
    if (m_settings.sheet.isEmpty() || m_book->sheet(i)->caption() == m_settings.sheet)
      return m_book->sheet(i);
  return nullptr;
}

bool FolderWatch::open(QString *error) {
  if (!QFileInfo(m_settings.folder).isDir()) {
    *error = QStringLiteral("%1 is not a folder").arg(m_settings.folder);
    return false;
  }
  if (m_book) {
    // An open workbook: only its target sheet may be missing.
  } else if (m_ownBook = std::make_unique<Workbook>(), m_book = m_ownBook.get();
             QFileInfo::exists(m_projectPath)) {
    ScopedMessageRecorder quiet;
    if (!OpenProject(*m_book, m_projectPath)) {
      *error =
          QStringLiteral("cannot read %1 %2").arg(m_projectPath, quiet.recorder.infos.join(' ')).trimmed();
      return false;
    }
  } else {
    AddSingleTitleSheet(*m_book);
    if (!m_settings.sheet.isEmpty()) m_book->sheet(0)->setCaption(m_settings.sheet);
  }
  if (!target()) {
    Sheet *s = AddSingleTitleSheet(*m_book);
    s->setCaption(m_settings.sheet);
  }
  return settleJournal(error);
}

bool FolderWatch::settleJournal(QString *error) {
  const QString path = journalPath();
  QByteArray text;
  if (QFileInfo::exists(path)) {
    if (InputLimits::ReadRegularFile(path, MaxWatchJournalBytes, text) != InputLimits::ReadResult::Ok) {
      *error = QStringLiteral("cannot read the journal %1 (a regular file of at most %2 MB)")
                   .arg(path)
                   .arg(MaxWatchJournalBytes >> 20);
      return false;
    }
  }
  QString damage;
  std::vector<WatchJournalBatch> batches = ParseWatchJournal(text, &damage);
  if (!damage.isEmpty())
    m_journalWarning =
        QStringLiteral("the journal %1 is damaged at %2; what follows was left out").arg(path, damage);
  if (!batches.empty() && !batches.back().done) {
    // Saved when the sheet holds the batch's rows; a batch that added no rows cannot be judged by
    // them and is imported again only when its files are still there, which changes nothing.
    Sheet *s = target();
    batches.back().done = s && s->usedRowCount() >= batches.back().rowsAfter &&
                          batches.back().rowsAfter > batches.back().rowsBefore;
  }
  // Only keys of files still in the folder matter: the journal is written afresh, compacted.
  QSet<QString> present;
  for (const QString &name : QDir(m_settings.folder).entryList(QDir::Files | QDir::Hidden))
    present.insert(QString::fromLatin1(QUrl::toPercentEncoding(name)));
  m_done.clear();
  for (const WatchJournalBatch &b : batches)
    if (b.done)
      for (const QString &k : b.keys)
        if (present.contains(k.section(' ', 2))) m_done.insert(k);
  return writeJournal(error);
}

bool FolderWatch::writeJournal(QString *error) {
  QSaveFile out(journalPath());
  if (out.open(QIODevice::WriteOnly)) {
    if (!m_done.isEmpty()) {
      const long long rows = target() ? target()->usedRowCount() : 0;
      QByteArray block = QStringLiteral("B %1 %1 %2\n").arg(rows).arg(m_done.size()).toUtf8();
      for (const QString &k : std::as_const(m_done)) block += "F " + k.toUtf8() + '\n';
      out.write(block + "D\n");
    }
    if (out.commit()) return true;
  }
  *error = QStringLiteral("cannot write the journal %1").arg(journalPath());
  return false;
}

bool FolderWatch::appendJournal(const QByteArray &line, QString *error) {
  QFile f(journalPath());
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(line) != line.size() || !f.flush() ||
      ::fsync(f.handle()) != 0) {
    *error = QStringLiteral("cannot write the journal %1").arg(journalPath());
    return false;
  }
  return true;
}

void FolderWatch::finish(const QString &path) {
  if (m_settings.archiveFolder.isEmpty())
    QFile::remove(path);
  else
    MoveFile(path, m_settings.archiveFolder);
}

void FolderWatch::reject(const QString &path, const QString &why) {
  ++m_failed;
  const QString name = QFileInfo(path).fileName();
  if (!MoveFile(path, m_settings.errorFolder)) QFile::remove(path);  // never blocks the next
  QFile note(FreeName(m_settings.errorFolder, name + QStringLiteral(".txt")));
  if (note.open(QIODevice::WriteOnly)) note.write((name + ": " + why + "\n").toUtf8());
  m_seen.remove(path);
}

int FolderWatch::scan(QString *error) {
  QDir dir(m_settings.folder);
  // Arrival order: oldest first to the millisecond, then by name.
  QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name);
  std::vector<std::pair<qint64, int>> order;
  order.reserve(size_t(entries.size()));
  for (int i = 0; i < entries.size(); ++i)
    order.emplace_back(entries[i].lastModified().toMSecsSinceEpoch(), i);
  std::sort(order.begin(), order.end());
  QFileInfoList sorted;
  sorted.reserve(entries.size());
  for (const auto &o : order) sorted << entries[o.second];
  entries.swap(sorted);
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QSet<QString> listed;
  struct Ready {
    QString path, key;
  };
  std::vector<Ready> ready;
  for (const QFileInfo &info : entries) {
    if (IsPartialName(info.fileName())) continue;
    const QString path = info.absoluteFilePath();
    listed.insert(path);
    const qint64 size = info.size(), mtime = info.lastModified().toMSecsSinceEpoch();
    auto it = m_seen.find(path);
    if (it == m_seen.end() || it->size != size || it->mtimeMs != mtime) {
      // A file written long enough ago (renamed in, or there before the start) is complete now.
      const qint64 since = now - mtime >= m_settings.settleMs ? now - m_settings.settleMs : now;
      it = m_seen.insert(path, Seen{size, mtime, since});
    }
    if (now - it->stableSinceMs < m_settings.settleMs || int(ready.size()) >= m_settings.batchFiles) continue;
    if (!InputLimits::IsRegularFile(path)) {
      reject(path, QStringLiteral("not a regular file"));
      continue;
    }
    const QString key = FileKey(path, size);
    if (key.isEmpty()) {
      reject(path, QStringLiteral("cannot be read"));
      continue;
    }
    ready.push_back({path, key});
  }
  for (auto it = m_seen.begin(); it != m_seen.end();)
    it = listed.contains(it.key()) ? std::next(it) : m_seen.erase(it);

  Sheet *sheet = target();
  if (!sheet) {
    *error = QStringLiteral("no sheet \"%1\"").arg(m_settings.sheet);
    return -1;
  }
  m_lastColumns.clear();
  const long long before = sheet->usedRowCount();
  QStringList keys, taken;
  std::vector<std::unique_ptr<Workbook>> readBooks;  // kept for afterSave only
  for (const Ready &r : ready) {
    m_seen.remove(r.path);
    if (m_done.contains(r.key)) {  // in the project already: a crash came before it was moved
      finish(r.path);
      continue;
    }
    auto book = std::make_unique<Workbook>();
    Workbook &one = *book;
    AddSingleTitleSheet(one);
    ScopedMessageRecorder messages;
    QString why;
    const bool read = m_settings.importFile(one, r.path);
    const Sheet *got = one.activeSheet();
    if (!read || !got || got->usedRowCount() <= got->frozenRowCount()) {
      why = messages.recorder.infos.join(' ').simplified();
      reject(r.path, why.isEmpty() ? QStringLiteral("nothing was imported") : why);
      continue;
    }
    if (!AppendImportedSheet(*sheet, *one.activeSheet(), &why, &m_lastColumns)) {
      reject(r.path, why);
      continue;
    }
    keys << r.key;
    taken << r.path;
    if (m_settings.afterSave) readBooks.push_back(std::move(book));
  }
  if (keys.isEmpty()) return 0;
  QByteArray block =
      QStringLiteral("B %1 %2 %3\n").arg(before).arg(sheet->usedRowCount()).arg(keys.size()).toUtf8();
  for (const QString &k : std::as_const(keys)) block += "F " + k.toUtf8() + '\n';
  if (!appendJournal(block, error)) return -1;
  {
    ScopedMessageRecorder messages;
    if (!SaveProject(*m_book, m_projectPath)) {
      *error = QStringLiteral("cannot write %1 %2")
                   .arg(m_projectPath, messages.recorder.infos.join(' '))
                   .trimmed();
      return -1;
    }
  }
  if (!appendJournal("D\n", error)) return -1;
  for (size_t i = 0; i < readBooks.size(); ++i)
    m_settings.afterSave(*readBooks[i]->activeSheet(), taken[int(i)]);
  // A key is kept only while its file is still here (a move that failed): it is not imported again.
  for (int i = 0; i < taken.size(); ++i) {
    finish(taken[i]);
    if (QFileInfo::exists(taken[i])) m_done.insert(keys[i]);
  }
  m_imported += keys.size();
  // The journal is written afresh, holding only those keys, once it has grown.
  if (QFileInfo(journalPath()).size() > (qint64(1) << 20) && !writeJournal(error)) return -1;
  return int(keys.size());
}

std::vector<WatchFolderEntry> ReadWatchFolders(const QString &settingsFile) {
  std::vector<WatchFolderEntry> out;
  // Each line "Folder<n>=enabled|folder|source|sheet|archive", fields percent-encoded.
  for (const QString &line : IniReadSection(settingsFile, QString::fromLatin1(WatchFoldersSection))) {
    if (int(out.size()) >= MaxWatchFolders) break;
    const QStringList f = line.section('=', 1).split('|');
    if (f.size() != 5) continue;
    auto field = [&](int i) { return QUrl::fromPercentEncoding(f[i].toUtf8()); };
    WatchFolderEntry e{field(1), field(2), field(3), field(4), f[0] == QLatin1String("1")};
    if (!e.folder.isEmpty() && !e.source.isEmpty()) out.push_back(e);
  }
  return out;
}

bool WriteWatchFolders(const QString &settingsFile, const std::vector<WatchFolderEntry> &entries) {
  QStringList lines;
  auto enc = [](const QString &s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
  for (size_t i = 0; i < entries.size() && int(i) < MaxWatchFolders; ++i) {
    const WatchFolderEntry &e = entries[i];
    lines << QStringLiteral("Folder%1=%2|%3|%4|%5|%6")
                 .arg(i + 1)
                 .arg(e.enabled ? "1" : "0", enc(e.folder), enc(e.source), enc(e.sheet), enc(e.archive));
  }
  return IniWriteSection(settingsFile, QString::fromLatin1(WatchFoldersSection), lines);
}

std::function<bool(Workbook &, const QString &)> WatchSourceImport(const QString &settingsFile,
                                                                   const QString &source, QString *error) {
  const QString kind = source.section(':', 0, 0), name = source.section(':', 1);
  if (kind == QLatin1String("rule")) {
    bool found = false;
    const QString text = DataFileImportRuleText(settingsFile, name, &found);
    if (found)
      return
          [text](Workbook &book, const QString &file) { return ImportDataFilesByRule(book, text, {file}); };
    if (error) *error = QStringLiteral("no data-file import rule \"%1\" in %2").arg(name, settingsFile);
    return {};
  }
  if (kind == QLatin1String("importer")) {
    if (const ImporterFacts *facts = FindImporter(name)) {
      const ImporterKind k = facts->kind;
      return [k](Workbook &book, const QString &file) { return RunImporter(k, book, {file}); };
    }
  }
  if (error) *error = QStringLiteral("unknown import \"%1\"").arg(source);
  return {};
}
