#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <set>

#include "../common/clirun.h"
#include "acquisition/importers.h"
#include "acquisition/watchfolder.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
Sheet *ItemSheet(Workbook &book, const QStringList &names, const QList<QStringList> &readings) {
  Sheet *s = AddMultiTitleSheet(book);
  for (int c = 0; c < names.size(); ++c) {
    s->setText(c, 0, names[c]);
    for (int r = 0; r < readings[c].size(); ++r) s->setText(c, s->frozenRowCount() + r, readings[c][r]);
  }
  return s;
}

QStringList Column(const Sheet &s, int col) {
  QStringList out;
  for (int r = 0; r < s.usedRowCount(); ++r) out << s.text(col, r);
  return out;
}
}  // namespace

// Readings go under the column of their item, a new item gets its own column, and every file's
// readings start on a row of their own; a sheet of another layout is refused untouched.
TEST(WatchFolder, ReadingsAreAppendedUnderTheirItems) {
  Workbook book, one, two, single;
  Sheet target;
  ASSERT_TRUE(AppendImportedSheet(target, *ItemSheet(one, {"Bore", "Slot"}, {{"1", "2"}, {"5"}}), nullptr));
  const int fr = target.frozenRowCount();
  ASSERT_GT(fr, 0);
  ASSERT_TRUE(AppendImportedSheet(target, *ItemSheet(two, {"Slot", "Depth"}, {{"6"}, {"9", "8"}}), nullptr));
  EXPECT_EQ(target.text(0, 0), "Bore");
  EXPECT_EQ(target.text(1, 0), "Slot");
  EXPECT_EQ(target.text(2, 0), "Depth");
  EXPECT_EQ(Column(target, 0).mid(fr), QStringList({"1", "2", "", ""}));
  EXPECT_EQ(Column(target, 1).mid(fr), QStringList({"5", "", "6", ""}));
  EXPECT_EQ(Column(target, 2).mid(fr), QStringList({"", "", "9", "8"}));

  Sheet *other = AddSingleTitleSheet(single);
  other->setText(0, 0, "Bore");
  other->setText(0, 1, "3");
  QString why;
  const int rows = target.usedRowCount();
  EXPECT_FALSE(AppendImportedSheet(target, *other, &why));
  EXPECT_TRUE(why.contains("header rows")) << why.toStdString();
  EXPECT_EQ(target.usedRowCount(), rows);
}

// The journal is read up to the first damaged line; counts are bounded before use.
TEST(WatchFolder, JournalIsReadUpToItsFirstDamage) {
  const QByteArray f1 = "F " + QByteArray(64, 'a') + " 10 p1.csv\n";
  const QByteArray f2 = "F " + QByteArray(64, 'b') + " 12 p%20two.csv\n";
  const struct {
    QByteArray text;
    size_t batches;
    bool lastDone, damaged;
  } cases[] = {
      {"", 0, false, false},
      {"B 4 8 2\n" + f1 + f2 + "D\n", 1, true, false},
      {"B 4 8 2\n" + f1 + f2, 1, false, false},  // cut before its end
      {"B 4 8 2\n" + f1 + f2 + "D\nB 8 9 1\n" + f1.left(20), 2, false, true},
      {"B 4 8 2\n" + f1 + "D\n", 1, false, true},                    // one file short
      {"B 4 8 2147483648\n" + f1, 0, false, true},                   // a count past the bound
      {"B 8 4 1\n" + f1 + "D\n", 0, false, true},                    // rows that shrink
      {"B 0 9223372036854775807 1\n" + f1 + "D\n", 0, false, true},  // more rows than a sheet has
      {f1 + "D\n", 0, false, true},
      {"B 1 2 1\nF xyz 10 p.csv\nD\n", 1, false, true},
      {"B 1 2 1\n" + f1 + "D\nB 2 3 1\n" + f1 + "B 3 4 1\n", 2, false, true},
      {QByteArray("\xff\xfe\0\0", 4), 0, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    QString damage;
    const std::vector<WatchJournalBatch> b = ParseWatchJournal(c.text, &damage);
    EXPECT_EQ(b.size(), c.batches);
    if (!b.empty()) {
      EXPECT_EQ(b.back().done, c.lastDone);
    }
    EXPECT_EQ(!damage.isEmpty(), c.damaged) << damage.toStdString();
  }
  const std::vector<WatchJournalBatch> b = ParseWatchJournal("B 4 8 2\n" + f1 + f2 + "D\n");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].rowsBefore, 4);
  EXPECT_EQ(b[0].rowsAfter, 8);
  EXPECT_EQ(b[0].keys, QStringList({QString(64, 'a') + " 10 p1.csv", QString(64, 'b') + " 12 p%20two.csv"}));
}

namespace {
// One part of an instrument's export: two items, two readings each, all four unique to `part`.
QByteArray PartFile(int part) {
  const QString v = QString::number(part).rightJustified(5, '0');
  return QStringLiteral(
             "\"No.\",\"Name\",\"Type\",\"Nom.\",\"+Tol\",\"-Tol\",\"Meas 1\",\"Meas 2\"\n"
             "\"1\",\"Hole A\",\"Diameter\",\"10.000\",\"0.020\",\"-0.020\",\"10.1%1\",\"10.2%1\"\n"
             "\"2\",\"Slot\",\"Width\",\"6.000\",\"0.030\",\"-0.010\",\"6.1%1\",\"6.2%1\"\n")
      .arg(v)
      .toUtf8();
}

void Write(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
}  // namespace

namespace {
// The readings of the first item, below the header rows.
std::multiset<QString> FirstItemReadings(const QString &project) {
  Workbook book;
  std::multiset<QString> out;
  if (!OpenProject(book, project)) return out;
  const Sheet &s = *book.sheet(0);
  for (int r = s.frozenRowCount(); r < s.usedRowCount(); ++r) out.insert(s.text(0, r));
  return out;
}

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

// A crash at each point of a batch, made by hand from a batch that went through: after the
// journal named the batch but before the project was saved, after the save but before the batch
// was marked done, and after that but before the files were moved away. Started again, the
// watcher imports each file once: again only where the save was lost.
TEST(WatchFolder, EachCrashPointOfABatchGivesEachFileOnce) {
  enum Crash { BeforeSave, BeforeDone, BeforeMove };
  for (const Crash crash : {BeforeSave, BeforeDone, BeforeMove}) {
    SCOPED_TRACE(int(crash));
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), project = dir.filePath("p.vnx");
    ASSERT_TRUE(QDir().mkpath(in));
    WatchSettings w;
    w.folder = in;
    w.archiveFolder = dir.filePath("read");
    w.errorFolder = dir.filePath("errors");
    w.settleMs = 0;
    w.importFile = [](Workbook &book, const QString &file) {
      return RunImporter(ImporterKind::Nikon, book, {file});
    };
    QString error;
    auto run = [&] {
      FolderWatch watch(w, project);
      ASSERT_TRUE(watch.open(&error)) << error.toStdString();
      while (watch.scan(&error) > 0) {
      }
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    };
    Write(QDir(in).filePath("a.csv"), PartFile(1));
    run();
    const QByteArray projectBefore = ReadAll(project);
    Write(QDir(in).filePath("b.csv"), PartFile(2));
    Write(QDir(in).filePath("c.csv"), PartFile(3));
    run();
    const QString journalPath = project + ".journal";
    QByteArray journal = ReadAll(journalPath);
    ASSERT_TRUE(journal.endsWith("D\n"));
    // Back to the moment of the crash.
    if (crash != BeforeMove) journal.chop(2);
    Write(journalPath, journal);
    if (crash == BeforeSave) Write(project, projectBefore);
    for (const char *name : {"b.csv", "c.csv"})
      ASSERT_TRUE(QFile::rename(QDir(dir.filePath("read")).filePath(name), QDir(in).filePath(name)));
    run();
    const std::multiset<QString> want = {"10.100001", "10.200001", "10.100002",
                                         "10.200002", "10.100003", "10.200003"};
    EXPECT_TRUE(FirstItemReadings(project) == want);
    EXPECT_TRUE(QDir(in).entryList(QDir::Files).isEmpty());
  }
}

// What goes on to the plant database: each file of a batch once the batch is saved, never a file
// that failed, nothing when the save fails.
TEST(WatchFolder, AfterSaveSeesTheSavedFilesOnly) {
  QTemporaryDir dir;
  const QString in = dir.filePath("in");
  ASSERT_TRUE(QDir().mkpath(in));
  Write(QDir(in).filePath("a.csv"), PartFile(1));
  Write(QDir(in).filePath("b.csv"), PartFile(2));
  Write(QDir(in).filePath("bad.csv"), "not a report");
  QStringList seen;
  WatchSettings w;
  w.folder = in;
  w.archiveFolder = dir.filePath("read");
  w.errorFolder = dir.filePath("errors");
  w.settleMs = 0;
  w.importFile = [](Workbook &book, const QString &file) {
    return RunImporter(ImporterKind::Nikon, book, {file});
  };
  w.afterSave = [&](const Sheet &imported, const QString &file) {
    seen << QFileInfo(file).fileName() + ":" + imported.text(0, imported.frozenRowCount());
  };
  QString error;
  {
    // A project that cannot be written: the batch stays where it is and nothing goes on.
    const QString taken = dir.filePath("taken.vnx");
    FolderWatch watch(w, taken);
    ASSERT_TRUE(watch.open(&error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(taken));  // a folder where the project would be written
    EXPECT_EQ(watch.scan(&error), -1);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(in).filePath("a.csv")));
  }
  FolderWatch watch(w, dir.filePath("p.vnx"));
  ASSERT_TRUE(watch.open(&error)) << error.toStdString();
  EXPECT_EQ(watch.scan(&error), 2) << error.toStdString();
  seen.sort();
  EXPECT_EQ(seen, QStringList({"a.csv:10.100001", "b.csv:10.100002"}));
}

// Files dropped many at once, one written slowly, one renamed in and a damaged one; the watcher
// killed hard after its first saved batch and started again: every good file's readings are in
// the sheet exactly once, the damaged file is in the error folder with its note, and the folder
// is empty of read files.
TEST(WatchCli, EveryGoodFileOnceAcrossAKillAndTheDamagedOneAside) {
  QTemporaryDir dir;
  const QString in = dir.filePath("in"), out = dir.filePath("parts.vnx");
  ASSERT_TRUE(QDir().mkpath(in));
  const int dropped = 1000;
  for (int i = 0; i < dropped; ++i) Write(QDir(in).filePath(QStringLiteral("p%1.csv").arg(i)), PartFile(i));
  Write(QDir(in).filePath("damaged.csv"), QByteArray("\x7f"
                                                     "ELF\x02\x01\x01\0\0\0junk",
                                                     14));
  const QStringList args = {"watch", "--folder", in,   "--importer",  "nikon", "--out",
                            out,     "--batch",  "20", "--settle-ms", "300"};
  auto journal = [&] {
    QFile f(out + ".journal");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  {
    // Killed without warning once a first batch is saved and marked in the journal.
    QProcess first;
    first.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli"), args);
    ASSERT_TRUE(first.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!journal().contains("\nD\n") && clock.elapsed() < 60000) QThread::msleep(2);
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished();
    ASSERT_TRUE(journal().contains("\nD\n"));
    ASSERT_GT(QDir(in).entryList({"p*.csv"}, QDir::Files).size(), 0)
        << "killed after the whole folder was read";
  }
  // Started again: while it reads the rest, a file is written in pieces and one renamed in.
  QProcess second;
  second.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli"), args + QStringList{"--once"});
  ASSERT_TRUE(second.waitForStarted());
  const QByteArray slow = PartFile(dropped);
  {
    QFile f(QDir(in).filePath("slow.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int k = 0, n = int(slow.size()); k < 4; ++k) {
      f.write(slow.mid(k * n / 4, (k + 1) * n / 4 - k * n / 4));
      f.flush();
      QThread::msleep(120);
    }
  }
  Write(QDir(in).filePath("renamed.csv.part"), PartFile(dropped + 1));
  ASSERT_TRUE(QFile::rename(QDir(in).filePath("renamed.csv.part"), QDir(in).filePath("renamed.csv")));
  ASSERT_TRUE(second.waitForFinished(120000));
  ASSERT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

  Workbook book;
  ASSERT_TRUE(OpenProject(book, out));
  const Sheet &s = *book.sheet(0);
  ASSERT_EQ(s.text(0, 0), "Hole A");
  std::multiset<QString> got;
  for (int r = s.frozenRowCount(); r < s.usedRowCount(); ++r) got.insert(s.text(0, r));
  std::multiset<QString> want;
  for (int i = 0; i < dropped + 2; ++i) {
    const QString v = QString::number(i).rightJustified(5, '0');
    want.insert("10.1" + v);
    want.insert("10.2" + v);
  }
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  EXPECT_TRUE(QDir(in).entryList(QDir::Files).isEmpty())
      << QDir(in).entryList(QDir::Files).join(' ').toStdString();
  EXPECT_EQ(QDir(in + "/read").entryList(QDir::Files).size(), dropped + 2);
  EXPECT_EQ(QDir(in + "/errors").entryList(QDir::Files), QStringList({"damaged.csv", "damaged.csv.txt"}));
}

// Wrong calls: a message, exit 1, no project.
TEST(WatchCli, BadCallsAreRefused) {
  QTemporaryDir dir;
  const QString out = dir.filePath("x.vnx");
  const QList<QStringList> calls = {
      {"watch", "--folder", dir.filePath("missing"), "--importer", "nikon", "--out", out, "--once"},
      {"watch", "--folder", dir.path(), "--out", out, "--once"},
      {"watch", "--folder", dir.path(), "--importer", "nikon", "--rule", "r", "--out", out},
      {"watch", "--folder", dir.path(), "--importer", "nosuch", "--out", out, "--once"},
      {"watch", "--folder", dir.path(), "--importer", "nikon", "--out", dir.filePath("x.csv"), "--once"},
      {"watch", "--folder", dir.path(), "--importer", "nikon", "--out", out, "--batch", "0"},
      {"watch", "--folder", dir.path(), "--importer", "nikon", "--out", out, "--settle-ms", "-1"},
      {"watch", "--folder", dir.path(), "--importer", "nikon", "--out", out, "--delete", "--archive", "a"},
      {"watch", "--folder", dir.path(), "--importer", "nikon", "--out", out, "--once", "--seconds", "5"},
  };
  for (const QStringList &c : calls) {
    const CliRun r = RunCli(c);
    EXPECT_EQ(r.exitCode, 1) << c.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out));
  }
}
