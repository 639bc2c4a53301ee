#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "acquisition/importarrange.h"
#include "acquisition/importers.h"
#include "acquisition/importrulelayout.h"
#include "acquisition/importsheet.h"
#include "app/numbertext.h"
#include "app/texts.h"
#include "importfixture.h"
#include "workbook/cellrules.h"

TEST(Importers, NikonRowsContinueAcrossFiles) {
  ImportFixture fx;
  ASSERT_TRUE(ImportNikonFiles(fx.book, {ImportData("nikon1.csv"), "", ImportData("nikon2.csv")}));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(s.dataFormat(), SheetKinds::MultiTitle);
  EXPECT_EQ(ColumnTexts(s, 0), QStringList({"Hole A", "10.000", "10.02", "9.98", "10.005", "10.008", "10.011",
                                            "10.002", "10.004"}));
  EXPECT_EQ(ColumnTexts(s, 1, 7), QStringList({"Slot", "6.000", "6.03", "5.99", "6.012", "6.010", "6.014"}));
  EXPECT_EQ(s.addString(), ImportData("nikon2.csv"));  // the last file read
  EXPECT_EQ(fx.book.precision(), 5);
  // Styled in one pass at the end, as if written cell by cell.
  EXPECT_EQ(StylesDifferFromCellByCell(s, false), QStringList());
}

TEST(Importers, MicrovuLimitsFromTolerances) {
  ImportFixture fx;
  ASSERT_TRUE(ImportMicrovuFiles(fx.book, {ImportData("microvu.txt")}));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(ColumnTexts(s, 0), QStringList({"Bore A", "10", "10.02", "9.97", "10.012", "10.007"}));
  EXPECT_EQ(ColumnTexts(s, 1, 5), QStringList({"Edge B", "5", "5.01", "4.99", "4.998"}));
  EXPECT_EQ(s.usedColCount(), 2);
}

// Limits from a nominal and its tolerances are written out in full at any magnitude; one that
// lies beyond the range of numbers is no limit ("N/A"), never the text "inf".
TEST(Importers, LimitsFromTolerancesAtEveryMagnitude) {
  const struct {
    const char *nominal, *upper, *lower, *usl, *lsl;
  } cases[] = {
      {"10", "0.02", "-0.03", "10.02", "9.97"},
      {"1e308", "1e308", "1e308", "N/A", "0"},
      {"-1e308", "1e308", "1e308", "0", "N/A"},
      {"1e100", "0", "0",
       "1"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000",
       "1"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"},
      {"0", "1e-70", "x",
       "0."
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "0000000000"
       "000000000"
       "1",
       "N/A"},
  };
  for (const auto &c : cases) {
    const ItemLimits l = LimitsFromTolerances(c.nominal, c.upper, c.lower);
    EXPECT_EQ(l.usl, c.usl) << c.nominal << " + " << c.upper;
    EXPECT_EQ(l.lsl, c.lsl) << c.nominal << " - " << c.lower;
  }
}

TEST(Importers, WxTextNominalGivesNA) {
  ImportFixture fx;
  ASSERT_TRUE(ImportWxExcelFiles(fx.book, {ImportData("wx.xlsx")}));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(RowTexts(s, 0), QStringList({"孔A", "深度", "孔B"}));
  EXPECT_EQ(ColumnTexts(s, 0), QStringList({"孔A", "10", "10.02", "9.98", "10.012", "10.008"}));
  EXPECT_EQ(ColumnTexts(s, 1, 4), QStringList({"深度", "25", "25.1", "24.95"}));
  EXPECT_EQ(ColumnTexts(s, 2, 5), QStringList({"孔B", "N/A", "N/A", "N/A", "20.031"}));
}

TEST(Importers, SpecificExcelSkipsSheetsWithA6AndStopsAtTheFirstNonNumber) {
  ImportFixture fx;
  ASSERT_TRUE(ImportSpecificExcelFiles(fx.book, {ImportData("specific.xlsx")}));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(RowTexts(s, 0), QStringList({"Bore A", "Depth"}));
  // Values of H onwards up to the first empty cell; the next row of the same item continues below.
  EXPECT_EQ(ColumnTexts(s, 0),
            QStringList({"Bore A", "10", "10.02", "9.98", "10.01", "10.012", "10.008", "10.005"}));
  EXPECT_EQ(ColumnTexts(s, 1), QStringList({"Depth", "25", "25.1", "24.95", "25.04", "", "", ""}));
}

TEST(Importers, MultimeterScalesReadingsAndPutsFilesSideBySide) {
  ImportFixture fx;
  ASSERT_TRUE(ImportMultimeterFiles(
      fx.book, {ImportData("dmm1.csv"), ImportData("dmm2.csv"), ImportData("dmm3.csv")}));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(ColumnTexts(s, 0), QStringList({"", "", "", "", "1500", "1502", "0"}));
  EXPECT_EQ(ColumnTexts(s, 1, 6), QStringList({"", "", "", "", "2000", "2100"}));
  // The line without a second field is skipped, and the next reading keeps its own line's row.
  EXPECT_EQ(ColumnTexts(s, 2), QStringList({"", "", "", "", "3", "", "3000"}));
}

TEST(Importers, DelcamWritesIntoTheActiveSheetWithoutBorrowingLimits) {
  ImportFixture fx;
  ASSERT_TRUE(ImportDelcamFiles(fx.book,
                                {ImportData("part1.dfd"), ImportData("part2.dfd"), ImportData("part3.dfd")}));
  ASSERT_EQ(fx.book.sheetCount(), 1);
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(s.dataFormat(), SheetKinds::MultiTitle);  // the empty single-header sheet was replaced
  EXPECT_EQ(RowTexts(s, 0), QStringList({"Bore A", "Depth", "Bore B"}));
  EXPECT_EQ(ColumnTexts(s, 0), QStringList({"Bore A", "10.000", "10.020", "9.980", "10.012", "9.991"}));
  // "Depth" has no K2110: its lower limit stays empty.
  EXPECT_EQ(ColumnTexts(s, 1), QStringList({"Depth", "25.000", "25.100", "", "25.040", "25.020"}));
  EXPECT_EQ(ColumnTexts(s, 2), QStringList({"Bore B", "20.000", "20.050", "19.950", "20.031", "19.968"}));
  // One undo step takes the whole import back.
  fx.book.undoStack()->undo();
  EXPECT_EQ(fx.book.activeSheet()->usedColCount(), 0);
}

TEST(Importers, OgpRepeatedFeaturesCollectDownOneColumn) {
  ImportFixture fx;
  ASSERT_TRUE(ImportOgpFile(fx.book, ImportData("report.prt")));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(s.dataFormat(), "OGP");
  EXPECT_EQ(ColumnTexts(s, 0),
            QStringList({"Item", "Target", "USL", "LSL", "Sample 1", "Sample 2", "Sample 3"}));
  EXPECT_EQ(ColumnTexts(s, 1), QStringList({"HoleA", "", "", "", "10.012", "10.015", "10.009"}));
  EXPECT_EQ(ColumnTexts(s, 2, 5), QStringList({"EdgeB", "", "", "", "0.003"}));
  EXPECT_EQ(s.addString(), ImportData("report.prt"));
}

TEST(Importers, MitutoyoGroupsNameTheItems) {
  ImportFixture fx;
  ASSERT_TRUE(ImportMitutoyoFile(fx.book, ImportData("mitutoyo.xlsx")));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(s.dataFormat(), "Mitutoyo");
  EXPECT_EQ(RowTexts(s, 0), QStringList({"Item", "Circle-1(X)", "Circle-1(Y)", "Circle-1(D)", "Circle-2(X)",
                                         "Circle-2(Y)", "Circle-2(D)"}));
  EXPECT_EQ(ColumnTexts(s, 1), QStringList({"Circle-1(X)", "", "", "", "10.001", "10.003"}));
  EXPECT_EQ(ColumnTexts(s, 0).mid(4), QStringList({"Sample 1", "Sample 2"}));
  EXPECT_EQ(fx.book.precision(), 4);
}

TEST(Importers, UnreadableFilesLeaveTheWorkbookUnchanged) {
  ImportFixture fx;
  QTemporaryDir dir;
  const QString junk = dir.filePath("junk.xlsx");
  WriteFile(junk, "PK\x03\x04 not really a workbook");
  const QString missing = dir.filePath("missing.csv");
  for (int k = 0; k < 8; ++k) {
    const ImporterKind kind = ImporterKind(k);
    const bool excel =
        kind == ImporterKind::Mitutoyo || kind == ImporterKind::Wx || kind == ImporterKind::SpecificExcel;
    fx.messages.recorder.infos.clear();
    // A good first file followed by a bad one must not leave a half-built sheet either.
    QStringList files = {excel ? junk : missing};
    if (kind == ImporterKind::Nikon) files.prepend(ImportData("nikon1.csv"));
    EXPECT_FALSE(RunImporter(kind, fx.book, files)) << k;
    EXPECT_EQ(fx.messages.recorder.infos, QStringList{FileOpFailedText(files.last())}) << k;
    EXPECT_EQ(fx.book.sheetCount(), 1);
    EXPECT_EQ(fx.book.activeSheet()->usedColCount(), 0);
    EXPECT_EQ(fx.messages.recorder.busyDepth, 0);
  }
}

// A file that reads but holds no readings (another program's export, random text) is reported,
// and no empty sheet appears.
TEST(Importers, FilesWithoutReadingsAddNoSheet) {
  ImportFixture fx;
  QTemporaryDir dir;
  const QString text = dir.filePath("notes.txt");
  WriteFile(text, "Shift notes\nnothing measured today\n");
  PutCellValue(*fx.book.activeSheet(), 0, 0, "Kept");
  for (ImporterKind kind :
       {ImporterKind::Ogp, ImporterKind::Nikon, ImporterKind::Microvu, ImporterKind::Multimeter}) {
    fx.messages.recorder.infos.clear();
    EXPECT_FALSE(RunImporter(kind, fx.book, {text})) << int(kind);
    EXPECT_EQ(fx.messages.recorder.infos, QStringList{LangText("ImportFoundNothing")}) << int(kind);
    EXPECT_EQ(fx.book.sheetCount(), 1);
    EXPECT_EQ(fx.book.activeSheet()->text(0, 0), "Kept");
  }
  // Bytes that are no text at all are refused as unreadable, not laid out as items.
  const QString binary = dir.filePath("image.csv");
  static const char kPng[] = "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR,1,2,3\n\x07\x08,4,5\n";
  WriteFile(binary, QByteArray(kPng, sizeof kPng - 1));
  for (int k = 0; k < 8; ++k) {
    const ImporterKind kind = ImporterKind(k);
    if (kind == ImporterKind::Delcam) continue;  // reads a description and a value file together
    fx.messages.recorder.infos.clear();
    EXPECT_FALSE(RunImporter(kind, fx.book, {binary})) << int(kind);
    EXPECT_EQ(fx.messages.recorder.infos, QStringList{FileOpFailedText(binary)}) << int(kind);
    EXPECT_EQ(fx.book.sheetCount(), 1);
  }
}

TEST(Importers, SeveralFilesFollowTheArrangedOrder) {
  ImportFixture fx;
  // The file-order dialog puts the second file first and names the sheet.
  SetArrangeFilesHandler([](const QStringList &files) {
    ArrangedFiles a;
    a.ok = true;
    a.files = {files[1], files[0]};
    a.addString = "reordered";
    return a;
  });
  ASSERT_TRUE(ImportDelcamFiles(fx.book, {ImportData("part1.dfd"), ImportData("part2.dfd")}));
  EXPECT_EQ(ColumnTexts(*fx.book.activeSheet(), 0).mid(4), QStringList({"9.991", "10.012"}));
  SetArrangeFilesHandler([](const QStringList &) { return ArrangedFiles(); });  // Cancel
  EXPECT_FALSE(ImportDelcamFiles(fx.book, {ImportData("part1.dfd"), ImportData("part2.dfd")}));
  EXPECT_EQ(ColumnTexts(*fx.book.activeSheet(), 0).size(), 6);
  SetArrangeFilesHandler(nullptr);
}

namespace {
// A FIFO, a link to an endless device, and a folder: none may be opened as a file.
struct SpecialPaths {
  QTemporaryDir dir;
  QString fifo, zero, folder;
  explicit SpecialPaths(const QString &suffix) {
    fifo = dir.filePath("fifo" + suffix);
    zero = dir.filePath("zero" + suffix);
    folder = dir.filePath("folder" + suffix);
    mkfifo(fifo.toLocal8Bit().constData(), 0600);
    QFile::link("/dev/zero", zero);
    QDir().mkpath(folder);
  }
  QStringList all() const { return {fifo, zero, folder}; }
};
}  // namespace

// Every reader, and the Delcam value file found beside a good description, refuses special files
// at once with a message naming the file chosen and leaves the workbook as it was.
TEST(Importers, SpecialFilesAreRefusedWithoutHanging) {
  ImportFixture fx;
  for (int k = 0; k < 8; ++k) {
    const ImporterKind kind = ImporterKind(k);
    SpecialPaths special(kind == ImporterKind::Delcam ? ".dfd" : ".csv");
    for (const QString &path : special.all()) {
      fx.messages.recorder.infos.clear();
      EXPECT_FALSE(RunImporter(kind, fx.book, {path})) << k << ' ' << path.toStdString();
      EXPECT_EQ(fx.messages.recorder.infos, QStringList{FileOpFailedText(path)})
          << k << ' ' << path.toStdString();
      EXPECT_EQ(fx.book.sheetCount(), 1);
      EXPECT_EQ(fx.book.activeSheet()->usedColCount(), 0);
    }
  }
  QTemporaryDir dir;
  const QString dfd = dir.filePath("part.dfd"), dfx = dir.filePath("part.dfx");
  ASSERT_TRUE(QFile::copy(ImportData("part1.dfd"), dfd));
  const auto valueFiles = {
      std::function<bool()>([&] { return mkfifo(dfx.toLocal8Bit().constData(), 0600) == 0; }),
      std::function<bool()>([&] { return QFile::link("/dev/zero", dfx); }),
      std::function<bool()>([&] { return QDir().mkpath(dfx); }),
      std::function<bool()>([&] { return QFile::link(dir.filePath("gone.dfx"), dfx); })};
  for (const auto &make : valueFiles) {
    QFile::remove(dfx);
    QDir(dfx).removeRecursively();
    ASSERT_TRUE(make());
    fx.messages.recorder.infos.clear();
    EXPECT_FALSE(ImportDelcamFiles(fx.book, {dfd}));
    EXPECT_EQ(fx.messages.recorder.infos, QStringList{FileOpFailedText(dfd)});
    EXPECT_EQ(fx.book.activeSheet()->usedColCount(), 0);
  }
}

// A file whose rows hold no "name=value" items (any workbook or text) gives no sheet of labels alone.
TEST(Importers, MitutoyoWithoutItemsImportsNothing) {
  ImportFixture fx;
  QTemporaryDir dir;
  const QString labelsOnly = dir.filePath("labels.csv");
  WriteFile(labelsOnly, "Circle-1 ( mm )\nno items here\n");
  const QString emptyValues = dir.filePath("empty.csv");
  WriteFile(emptyValues, "Circle-1 ( mm )\nX=     Y=\n");
  for (const QString &path :
       {labelsOnly, emptyValues, ImportData("wx.xlsx"), ImportData("cmm-report.xlsx")}) {
    fx.messages.recorder.infos.clear();
    EXPECT_FALSE(ImportMitutoyoFile(fx.book, path)) << path.toStdString();
    EXPECT_EQ(fx.messages.recorder.infos, QStringList{LangText("ImportFoundNothing")}) << path.toStdString();
    EXPECT_EQ(fx.book.sheetCount(), 1);
    EXPECT_EQ(fx.book.activeSheet()->dataFormat(), SheetKinds::SingleTitle);
  }
}

// Nominal and limits belong in the header rows of a multi-header sheet: the Delcam reader writes
// into the active sheet only when it is one, and otherwise makes one, leaving the other sheet's
// readings untouched.
TEST(Importers, DelcamWritesLimitsOnlyIntoMultiHeaderSheets) {
  struct Case {
    const char *what;
    std::function<void(Workbook &)> prepare;
    int sheets;       // afterwards
    int activeIndex;  // afterwards
    int firstCol;     // where "Bore A" lands
  };
  const Case cases[] = {
      {"empty single-header sheet: replaced", [](Workbook &) {}, 1, 0, 0},
      {"single-header sheet with readings: a new sheet",
       [](Workbook &b) {
         for (int r = 1; r <= 4; ++r) PutCellValue(*b.activeSheet(), 0, r, QString::number(r));
       },
       2, 1, 0},
      {"multi-header sheet: written into it",
       [](Workbook &b) {
         b.removeSheet(0);
         AddMultiTitleSheet(b);
         PutCellValue(*b.activeSheet(), 0, 0, "Other");
       },
       1, 0, 1},
  };
  for (const Case &c : cases) {
    ImportFixture fx;
    c.prepare(fx.book);
    std::vector<QStringList> before;
    for (int i = 0; i < fx.book.sheetCount(); ++i) before.push_back(ColumnTexts(*fx.book.sheet(i), 0));
    ASSERT_TRUE(ImportDelcamFiles(fx.book, {ImportData("part1.dfd")})) << c.what;
    EXPECT_EQ(fx.book.sheetCount(), c.sheets) << c.what;
    EXPECT_EQ(fx.book.activeIndex(), c.activeIndex) << c.what;
    const Sheet &s = *fx.book.activeSheet();
    EXPECT_EQ(s.dataFormat(), SheetKinds::MultiTitle) << c.what;
    EXPECT_EQ(s.frozenRowCount(), 4) << c.what;
    EXPECT_EQ(ColumnTexts(s, c.firstCol), QStringList({"Bore A", "10.000", "10.020", "9.980", "10.012"}))
        << c.what;
    if (c.sheets == 2) {
      EXPECT_EQ(ColumnTexts(*fx.book.sheet(0), 0), before[0]) << c.what;
    }
    fx.book.undoStack()->undo();
    EXPECT_EQ(fx.book.sheetCount(), int(before.size())) << c.what;
    EXPECT_EQ(ColumnTexts(*fx.book.activeSheet(), 0), before[0]) << c.what;
  }
}

// A characteristic whose name repeats fills the first free rows of its column in order, taking
// the gaps that were there, however many of them there are.
TEST(Importers, DelcamRepeatedNamesFillTheFreeRowsOfTheirColumn) {
  ImportFixture fx;
  fx.book.removeSheet(0);
  AddMultiTitleSheet(fx.book);
  Sheet &s = *fx.book.activeSheet();
  PutCellValue(s, 0, 0, "Bore");
  for (int r : {4, 5, 7}) PutCellValue(s, 0, r, "1.0");
  QTemporaryDir dir;
  const QString dfd = dir.filePath("repeat.dfd");
  // The limits move between characteristics: the last ones stand, and every reading of the column
  // is coloured by them, as writing each characteristic in turn would leave it.
  QByteArray desc, values = "K0001 ";
  const char *limits[] = {"2.0", "2.05", "2.0", "2.05", "2.15", "2.3", "2.15", "2.3"};
  for (int i = 0; i < 4; ++i) {
    desc += "K2002/" + QByteArray::number(i) + " Bore\nK2101/1 2.1\nK2110/1 " + limits[2 * i] + "\nK2111/1 " +
            limits[2 * i + 1] + '\n';
    values += "2." + QByteArray::number(i) + ' ';
  }
  WriteFile(dfd, desc);
  WriteFile(dir.filePath("repeat.dfx"), values);
  ASSERT_TRUE(ImportDelcamFiles(fx.book, {dfd}));
  EXPECT_EQ(ColumnTexts(s, 0),
            QStringList({"Bore", "2.1", "2.3", "2.15", "1.0", "1.0", "2.0", "1.0", "2.1", "2.2", "2.3"}));
  EXPECT_EQ(s.usedColCount(), 1);
  EXPECT_EQ(StylesDifferFromCellByCell(s, false), QStringList());
  EXPECT_NE(s.styleIndex(0, 4), s.styleIndex(0, 9)) << "1.0 is below the last lower limit, 2.2 within";
}

// Lines are read as views and split value by value: every value after the sixth field is kept in
// order, empty ones too, and the rows of an item continue below its last value.
TEST(Importers, NikonValuesOfLongAndShortLines) {
  ImportFixture fx;
  QTemporaryDir dir;
  const QString csv = dir.filePath("values.csv");
  QByteArray text = "1,Bore,D,10,0.1,-0.2,1.5, 1.6 ,\n";  // an empty last value
  text += "2,Bore,D,99,9,9,1.7\r\n";                      // limits of a known item are not read again
  text += "3,Short,D,1,1,1\n";                            // six fields: no values, no item
  text += "\"4\",\"Slot\",\"D\",\"5\",\"0.5\",\"0.5\",\"4.9\",\"5.1\"";
  WriteFile(csv, text);
  ASSERT_TRUE(ImportNikonFiles(fx.book, {csv}));
  const Sheet &s = *fx.book.activeSheet();
  EXPECT_EQ(RowTexts(s, 0), QStringList({"Bore", "Slot"}));
  EXPECT_EQ(ColumnTexts(s, 0), QStringList({"Bore", "10", "10.1", "9.8", "1.5", "1.6", "", "1.7"}));
  EXPECT_EQ(ColumnTexts(s, 1, 6), QStringList({"Slot", "5", "5.5", "4.5", "4.9", "5.1"}));
}

// More values than one import may hold are refused with the limits the message names, before
// memory follows them; nothing is left behind.
TEST(Importers, TooManyValuesAreRefusedWithTheTrueLimit) {
  ImportFixture fx;
  QTemporaryDir dir;
  const QString csv = dir.filePath("endless.csv");
  WriteFile(csv, "1,Bore,D,10,0.1,0.1" + QByteArray(ImportSheet::MaxCells, ','));
  EXPECT_FALSE(ImportNikonFiles(fx.book, {csv}));
  EXPECT_EQ(fx.messages.recorder.infos, QStringList{ImportTooLargeText()});
  EXPECT_TRUE(ImportTooLargeText().contains("8,388,608")) << ImportTooLargeText().toStdString();
  EXPECT_TRUE(ImportTooLargeText().contains("16,384"));
  EXPECT_FALSE(ImportTooLargeText().contains("1,048,576"));
  EXPECT_EQ(fx.book.sheetCount(), 1);
  EXPECT_EQ(fx.book.activeSheet()->usedColCount(), 0);
}

// A "Step" line takes the next kept line as its values, also when that line is itself a step or
// the file ends after it.
TEST(Importers, OgpStepsAtTheEndAndInARow) {
  ImportFixture fx;
  QTemporaryDir dir;
  const QString prt = dir.filePath("steps.prt");
  WriteFile(prt, ":BEGIN\nStep,1,Circle,Hole\n\nStep,2,Line,Edge\n1,2,0.5\n:END\nStep,3,Circle,Hole\n");
  ASSERT_TRUE(ImportOgpFile(fx.book, prt));
  const Sheet &s = *fx.book.activeSheet();
  // Hole's first line is the Edge step (4 fields): its last field "Edge" is the value.
  EXPECT_EQ(ColumnTexts(s, 1, 6), QStringList({"Hole", "", "", "", "Edge", ""}));
  EXPECT_EQ(ColumnTexts(s, 2, 5), QStringList({"Edge", "", "", "", "0.5"}));
}

// Data-file rules meet the same special files: refused at once, nothing imported.
TEST(Importers, RuleImportsRefuseSpecialFiles) {
  ImportFixture fx;
  for (const char *suffix : {".txt", ".htm", ".xlsx"}) {
    SpecialPaths special(QString::fromLatin1(suffix));
    for (const QString &path : special.all()) {
      fx.messages.recorder.infos.clear();
      EXPECT_FALSE(ImportDataFilesByRule(fx.book, "Blank=Y,TestDataCol=2", {path})) << path.toStdString();
      EXPECT_EQ(fx.messages.recorder.infos, QStringList{FileOpFailedText(path)}) << path.toStdString();
      EXPECT_EQ(fx.book.activeSheet()->usedColCount(), 0);
    }
  }
}

// Readings are read off the file's bytes: every number form must come out as the text reading
// the same field with ConvertNumber gives, exponents and blanks included.
TEST(Importers, MultimeterNumbersAsConvertNumberReadsThem) {
  ImportFixture fx;
  QTemporaryDir dir;
  QStringList fields = {"1.5e-6",
                        "2.5E-06",
                        " 3.1e-6 ",
                        "+.5",
                        "5.",
                        "-0",
                        "00012",
                        "1e250",
                        "1e-250",
                        "1e251",
                        "1e-251",
                        "1e400",
                        "1e-400",
                        "0x10",
                        "inf",
                        "nan",
                        "1,5",
                        "",
                        "\"2e-6\"",
                        ".",
                        "-",
                        "+-1",
                        "1e",
                        "1e+",
                        "1.2.3",
                        "e5",
                        "1 2",
                        "١٢",
                        "1e-6\u3000",
                        "\u00a02e-6",
                        "123456789012345678901234567890123456789e-5",
                        "1234567890123456789012345678901234567890e-5"};
  QRandomGenerator rng(33);
  for (int i = 0; i < 400; ++i) {
    QString digits = QString::number(rng.bounded(1, 10));
    for (int d = int(rng.bounded(20)); d > 0; --d) digits += QChar(u'0' + rng.bounded(10));
    if (rng.bounded(2)) digits.insert(int(rng.bounded(digits.size() + 1)), u'.');
    if (rng.bounded(2)) digits += QStringLiteral("e%1").arg(int(rng.bounded(-260, 260)));
    fields << (rng.bounded(3) == 0 ? "-" : "") + digits;
  }
  QByteArray text;
  for (const QString &f : fields) text += "1," + f.toUtf8() + ",A\n";
  const QString csv = dir.filePath("numbers.csv");
  WriteFile(csv, text);
  ASSERT_TRUE(ImportMultimeterFiles(fx.book, {csv}));
  const Sheet &s = *fx.book.activeSheet();
  for (int i = 0; i < fields.size(); ++i) {
    QString field = fields[i];
    if (field == "1,5") field = "1";
    if (field == "\"2e-6\"") field = "2e-6";
    double v = 0;
    if (!ConvertNumber(field, v) || !std::isfinite(v * 1e9)) v = 0;
    EXPECT_EQ(s.text(0, i + 4), ShortestText(v * 1e9)) << fields[i].toStdString();
  }
}

// Odd lines of a Nikon export: quotes anywhere, blanks of every kind around names and values,
// line ends of every kind, and the same text as UTF-8 and UTF-16 gives the same sheet.
TEST(Importers, NikonOddLinesAlikeInEveryEncoding) {
  QTemporaryDir dir;
  const QString text = QString::fromUtf8(
      "\"No.\",\"Name\",\"Type\",\"Nom.\",\"+Tol\",\"-Tol\",\"1\"\r\n"
      "1,\u3000Bore\u00a0,D,10,0.1,-0.2,\" 1.5\",\u20031.6\u3000,,\r"
      "2,Bo\"re,D,x,1,1,1.7\n"
      "3,Bore,D,10,0.1,-0.2,\"\"\"1.8\"\n"
      "4,\u7a74,D, 5 ,a,0.5,4.9,\r\n"
      "5,Slot,D,1,1,1\n"
      "6,\u7a74,D,9,9,9,5.1\n");
  std::vector<QStringList> columns[2];
  for (int k = 0; k < 2; ++k) {
    ImportFixture fx;
    const QString csv = dir.filePath(QStringLiteral("odd%1.csv").arg(k));
    WriteFile(csv, k == 0 ? text.toUtf8()
                          : QByteArray("\xFF\xFE") +
                                QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    ASSERT_TRUE(ImportNikonFiles(fx.book, {csv}));
    const Sheet &s = *fx.book.activeSheet();
    for (int c = 0; c < s.usedColCount(); ++c) columns[k].push_back(ColumnTexts(s, c));
  }
  EXPECT_EQ(columns[0], columns[1]);
  ASSERT_EQ(columns[0].size(), 2u);
  EXPECT_EQ(columns[0][0], QStringList({"Bore", "10", "10.1", "9.8", "1.5", "1.6", "", "", "1.7", "1.8"}));
  EXPECT_EQ(columns[0][1],
            QStringList({QString::fromUtf8("\u7a74"), "5", "N/A", "4.5", "4.9", "", "5.1", "", "", ""}));
}
