#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTemporaryDir>

#include "../common/clirun.h"
#include "../common/sanitized.h"
#include "app/inifile.h"
#include "app/texts.h"
#include "importfixture.h"
#include "workbook/projectfile.h"

TEST(ImportCli, ImporterAndRuleIntoProjectFiles) {
  QTemporaryDir dir;
  const QString out = dir.filePath("nikon.vnx");
  CliRun r = RunCli(
      {"import", "--importer", "nikon", ImportData("nikon1.csv"), ImportData("nikon2.csv"), "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  Workbook book;
  ASSERT_TRUE(OpenProject(book, out));
  EXPECT_EQ(ColumnTexts(*book.activeSheet(), 0).mid(4),
            QStringList({"10.005", "10.008", "10.011", "10.002", "10.004"}));

  const QString ini = dir.filePath("rules.ini");
  ASSERT_TRUE(IniWriteString(ini, "DataFileImportRules", "CMM report",
                             "Blank=Y,AllAsOne=Y,TitleRows=2,FooterRows=1,RecycleAreaRows=4,InvalidRows=1,"
                             "TargetCol=2,USLCol=3,LSLCol=4,TestDataCol=5"));
  const QString ruled = dir.filePath("rule.vnx");
  r = RunCli(
      {"import", "--rule", "CMM report", "--settings", ini, ImportData("cmm-report.txt"), "--out", ruled});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_TRUE(OpenProject(book, ruled));
  EXPECT_EQ(RowTexts(*book.activeSheet(), 0), QStringList({"Bore_A", "Bore_B", "Flatness"}));
  EXPECT_EQ(book.activeSheet()->addString(), "cmm-report");
}

TEST(ImportCli, RefusesBadCallsWithoutWriting) {
  QTemporaryDir dir;
  const QString out = dir.filePath("x.vnx");
  const QString junk = dir.filePath("junk.xlsx");
  WriteFile(junk, "PK\x03\x04 not a workbook");
  const QList<QStringList> calls = {
      {"import", "--importer", "nosuch", ImportData("nikon1.csv"), "--out", out},
      {"import", "--rule", "nosuch", "--settings", dir.filePath("none.ini"), ImportData("cmm-report.txt"),
       "--out", out},
      {"import", "--importer", "nikon", "--rule", "x", ImportData("nikon1.csv"), "--out", out},
      {"import", "--importer", "nikon", ImportData("nikon1.csv")},
      {"import", "--importer", "nikon", ImportData("nikon1.csv"), "--out", dir.filePath("x.csv")},
      {"import", "--importer", "ogp", ImportData("report.prt"), ImportData("report.prt"), "--out", out},
      {"import", "--importer", "nikon", dir.filePath("missing.csv"), "--out", out},
      {"import", "--importer", "wx", junk, "--out", out},
      {"import", "--importer", "nikon", "--bogus", ImportData("nikon1.csv"), "--out", out},
  };
  for (const QStringList &c : calls) {
    const CliRun r = RunCli(c);
    EXPECT_EQ(r.exitCode, 1) << c.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out)) << c.join(' ').toStdString();
  }
}

// Settings files that are pipes, devices or folders are refused by name at once (a pipe would
// block forever, a device never end), before anything is written.
TEST(ImportCli, SpecialSettingsFilesAreRefused) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo.ini");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString project = dir.filePath("p.vnx");
  ASSERT_EQ(RunCli({"import", "--importer", "nikon", ImportData("nikon1.csv"), "--out", project}).exitCode,
            0);
  for (const QString &settings : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
    const QString out = dir.filePath("out.vnx");
    const QList<QStringList> calls = {
        {"import", "--rule", "r", "--settings", settings, ImportData("cmm-report.txt"), "--out", out},
        {"import", "--importer", "nikon", "--settings", settings, ImportData("nikon1.csv"), "--out", out},
        {"excel-report", "--template", "t", "--project", project, "--out", dir.filePath("r.xlsx"),
         "--settings", settings},
        {"import", "--db-rule", "d", "--settings", settings, "--out", out},
    };
    for (const QStringList &c : calls) {
      const CliRun r = RunCli(c);
      EXPECT_EQ(r.exitCode, 1) << c.join(' ').toStdString();
      EXPECT_TRUE(r.err.contains("is not a regular file")) << r.err.toStdString();
      EXPECT_FALSE(QFileInfo::exists(out));
    }
  }
}

// The Delcam reader through the command line: limits land in the header rows of a multi-header
// sheet, never among the readings; a value file that is a device is refused, not read forever.
TEST(ImportCli, DelcamGivesAMultiHeaderSheetAndRefusesADeviceValueFile) {
  EnglishTexts english;
  QTemporaryDir dir;
  const QString out = dir.filePath("delcam.vnx");
  CliRun r = RunCli({"import", "--importer", "delcam", ImportData("part1.dfd"), "--out", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  Workbook book;
  ASSERT_TRUE(OpenProject(book, out));
  const Sheet &s = *book.activeSheet();
  EXPECT_EQ(s.dataFormat(), SheetKinds::MultiTitle);
  EXPECT_EQ(s.frozenRowCount(), 4);
  EXPECT_EQ(ColumnTexts(s, 0), QStringList({"Bore A", "10.000", "10.020", "9.980", "10.012"}));

  const QString dfd = dir.filePath("zero.dfd");
  ASSERT_TRUE(QFile::copy(ImportData("part1.dfd"), dfd));
  ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.dfx")));
  const QString refused = dir.filePath("refused.vnx");
  r = RunCliWithin1GB({"import", "--importer", "delcam", dfd, "--out", refused});
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(dfd.toUtf8())) << r.err.toStdString();  // the message names the file
  EXPECT_FALSE(QFileInfo::exists(refused));
}

// Workbooks and texts without "name=value" items: a message, no project of labels alone.
TEST(ImportCli, MitutoyoWithoutItemsWritesNothing) {
  EnglishTexts english;
  QTemporaryDir dir;
  const QString notes = dir.filePath("notes.csv");
  WriteFile(notes, "Shift notes\nnothing measured today\n");
  for (const QString &in : {notes, ImportData("wx.xlsx")}) {
    const QString out = dir.filePath("m.vnx");
    const CliRun r = RunCli({"import", "--importer", "mitutoyo", in, "--out", out});
    EXPECT_EQ(r.exitCode, 1) << in.toStdString();
    EXPECT_TRUE(r.err.contains(LangText("ImportFoundNothing").toUtf8())) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
  }
}

// Memory follows the cells an import may hold, not the shape of the file: 100 MB Nikon and Delcam
// files crafted to become as many cells as possible end in the "too large" message within 1 GB.
TEST(ImportCli, CraftedLargeFilesStayWithinMemory) {
  QTemporaryDir dir;
  const qint64 size = qint64(100) << 20;
  const QString nikon = dir.filePath("wide.csv");
  {
    QFile f(nikon);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1,Bore,D,10,0.1,0.1");
    const QByteArray chunk(1 << 20, ',');
    while (f.size() < size) f.write(chunk);
  }
  const QString dfd = dir.filePath("many.dfd");
  {
    QFile f(dfd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray chunk;
    while (chunk.size() < (1 << 20)) chunk += "K2002 C\n";
    while (f.size() < size) f.write(chunk);
  }
  WriteFile(dir.filePath("many.dfx"), "K0001 1 2 3");
  for (const QStringList &c : {QStringList{"nikon", nikon}, QStringList{"delcam", dfd}}) {
    const QString out = dir.filePath("big.vnx");
    const CliRun r = RunCliWithin1GB({"import", "--importer", c[0], c[1], "--out", out});
    EXPECT_EQ(r.exitCode, 1) << c[0].toStdString() << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("too large")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
  }
  // One HTML line of 100 MB of ">a" in a cell: read in one pass (it used to start a cell at every
  // ">", each holding the rest of the line). Only the bounded run says anything here.
  if (kAddressSanitized) return;
  const QString html = dir.filePath("line.htm");
  {
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<table><tr><td>");
    QByteArray chunk;
    while (chunk.size() < (1 << 20)) chunk += ">a";
    while (f.size() < size) f.write(chunk);
    f.write("</td><td>2</td></tr></table>\n");
  }
  const QString ini = dir.filePath("rules.ini");
  ASSERT_TRUE(IniWriteString(ini, "DataFileImportRules", "html", "Tab=Y,TestDataCol=2,DataFormat=htm"));
  const QString out = dir.filePath("line.vnx");
  const CliRun r = RunCliWithin1GB({"import", "--rule", "html", "--settings", ini, html, "--out", out});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(out));
}

// A rule import that fails or finds nothing says so, exits non-zero and never touches an existing
// output project.
TEST(ImportCli, FailedRuleImportsLeaveAnExistingProjectAsItWas) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("rules.ini");
  const QString report =
      "Blank=Y,AllAsOne=Y,TitleRows=2,FooterRows=1,RecycleAreaRows=4,InvalidRows=1,"
      "TargetCol=2,USLCol=3,LSLCol=4,TestDataCol=5";
  const std::pair<const char *, QString> rules[] = {
      {"report", report},
      {"as html", report + ",DataFormat=htm"},
      {"all invalid", "Blank=Y,RecycleAreaRows=2,InvalidRows=1-2"},
      {"long header", "Blank=Y,TitleRows=1000,TestDataCol=5"},
      {"huge list", "Blank=Y,InvalidRows=0-9223372036854775807"},
      {"huge items", "Blank=Y,ShapeSpecItems=1-9223372036854775807"},
      {"html", "Tab=Y,TestDataCol=2"},
  };
  for (const auto &[name, text] : rules) ASSERT_TRUE(IniWriteString(ini, "DataFileImportRules", name, text));

  // The existing project: two sheets, written by an import into one and a copy of it.
  const QString out = dir.filePath("kept.vnx");
  {
    Workbook book;
    AddSingleTitleSheet(book);
    SetCellText(*book.activeSheet(), 0, 0, "first");
    AddSingleTitleSheet(book);
    SetCellText(*book.activeSheet(), 1, 2, "second");
    ASSERT_TRUE(SaveProject(book, out));
  }
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  ASSERT_FALSE(before.isEmpty());

  const QString empty = dir.filePath("empty.txt");
  WriteFile(empty, "");
  const QString unclosed = dir.filePath("open.htm");
  WriteFile(unclosed, "<table><tr><td>Bore</td><td>10.01</td>\n");
  const QString utf16 = dir.filePath("utf16.txt");
  const QString line = QStringLiteral("Bore 10.01\n");
  WriteFile(utf16, QByteArray(reinterpret_cast<const char *>(line.utf16()), line.size() * 2));
  const QString binary = dir.filePath("binary.txt");
  WriteFile(binary, QByteArray("\x7f"
                               "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0",
                               24));
  const struct {
    const char *rule;
    QString file;
    const char *message;
  } cases[] = {
      {"report", empty, "ImportFoundNothing"},
      {"as html", ImportData("cmm-report.txt"), "ImportFoundNothing"},
      {"all invalid", ImportData("cmm-report.txt"), "ImportFoundNothing"},
      {"long header", ImportData("cmm-report.txt"), "ImportFoundNothing"},
      {"html", unclosed, "ImportFoundNothing"},
      {"huge list", ImportData("cmm-report.txt"), "RowListTooLong"},
      {"huge items", ImportData("cmm-report.txt"), "RowListTooLong"},
      {"report", utf16, "FileOpFailed"},
      {"report", binary, "FileOpFailed"},
  };
  EnglishTexts english;
  for (const auto &c : cases) {
    const CliRun r = RunCliWithin1GB({"import", "--rule", c.rule, "--settings", ini, c.file, "--out", out});
    EXPECT_EQ(r.exitCode, 1) << c.rule << " " << c.file.toStdString();
    // An unreadable file is named in the message.
    const QString expected = QLatin1String(c.message) == "FileOpFailed"
                                 ? FileOpFailedText(c.file)
                                 : LangText(c.message).section('%', 0, 0);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(expected)) << c.rule << ": " << r.err.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << c.rule << " " << c.file.toStdString();
    f.close();
  }
  // The same rule with a readable file does write the project.
  const CliRun ok =
      RunCli({"import", "--rule", "report", "--settings", ini, ImportData("cmm-report.txt"), "--out", out});
  EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_NE(f.readAll(), before);
}
