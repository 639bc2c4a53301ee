/*
 * Exercises the project file format from its byte layers up to whole workbooks. It checks the line
 * scrambler and the CSV field splitter and joiner, then saves and opens workbooks and compares
 * both the plain lines and the restored cells, styles, encodings and undo state. Further tests
 * open loose, damaged and oversized files, which must either open or fail with one message while
 * leaving the target workbook as it was. The fixture points the program folders at a temporary
 * directory and empties the shared CarriedLines before each test, and a member recorder catches
 * the messages of every test that uses it.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "app/appsettings.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "workbook/cellrules.h"
#include "workbook/columnreaders.h"
#include "workbook/csvbytes.h"
#include "workbook/linescrambler.h"
#include "workbook/projectfile.h"
#include "workbook/projectfilereader.h"
#include "workbook/projectfilewriter.h"
#include "workbook/recentprojects.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// Returns the file's whole content, or an empty array when it cannot be opened.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteRaw(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Scrambled lines joined with the given terminator.
QByteArray Scrambled(const QList<QByteArray> &lines, const QByteArray &eol = "\r\n") {
  // Each line is scrambled on its own before its terminator is added, so the terminator bytes stay
  // plain.
  QByteArray out;
  for (const QByteArray &l : lines) out += ScrambleLine(l) + eol;
  return out;
}

// Splits a saved file on LF, drops empty pieces such as the one after the last CRLF, strips a
// trailing CR and unscrambles what is left.
QList<QByteArray> PlainLines(const QString &path) {
  QList<QByteArray> out;
  for (const QByteArray &l : ReadAll(path).split('\n'))
    if (!l.isEmpty()) out << UnscrambleLine(l.endsWith('\r') ? l.chopped(1) : l);
  return out;
}

// Fills the sheet row by row through PutCellValue, the same route the colouring tests type
// through.
void Fill(Sheet &s, const QList<QStringList> &rows) {
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) PutCellValue(s, c, r, rows[r][c]);
}

class ProjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolders(dir.path() + "/", dir.path() + "/");
    // CarriedLines is shared global state, so lines left by an earlier test would otherwise be
    // saved with this one.
    CarriedLines().clear();
  }
  QString path(const QString &name) const { return dir.filePath(name); }
  QTemporaryDir dir;
  ScopedMessageRecorder rec;
};
}  // namespace

// With a fixed seed, 2000 random lines of up to 199 bytes, none of them NUL, LF or CR, must
// scramble to the same length, must not gain any of those three bytes, and must unscramble back to
// the original.
TEST(LineScrambler, RoundTripsAndNeverAddsLineBreaks) {
  QRandomGenerator rng(7);
  for (int i = 0; i < 2000; ++i) {
    QByteArray plain;
    const int n = int(rng.bounded(200));
    for (int k = 0; k < n; ++k) {
      char c;
      do c = char(rng.bounded(256));
      while (c == 0 || c == '\n' || c == '\r');
      plain.append(c);
    }
    const QByteArray s = ScrambleLine(plain);
    ASSERT_EQ(s.size(), plain.size());
    ASSERT_FALSE(s.contains('\n') || s.contains('\r') || s.contains('\0'));
    ASSERT_EQ(UnscrambleLine(s), plain);
  }
  // Scrambling does change a typical header line.
  EXPECT_NE(ScrambleLine("FileType=VNX"), QByteArray("FileType=VNX"));
}

// Lines scrambled side by side, and by the writer in pieces that cross its buffer, give the bytes
// of one line at a time: lines of any length, any count, a line longer than the buffer.
TEST(LineScrambler, BatchesAndTheWriterMatchOneLineAtATime) {
  QRandomGenerator rng(19);
  std::vector<QByteArray> lines;
  for (int i = 0; i < 700; ++i) {
    // Lines 300 to 399 are of nearly one length, as lines of numbers are.
    const int n = i % 97 == 0             ? 0
                  : (i >= 300 && i < 400) ? 1000 + int(rng.bounded(40))
                                          : int(rng.bounded(i % 50 == 0 ? 5000 : 300));
    QByteArray plain(n, Qt::Uninitialized);
    for (char &c : plain) {
      do c = char(rng.bounded(256));
      while (c == 0 || c == '\n' || c == '\r');
    }
    lines.push_back(plain);
  }
  lines.push_back(QByteArray(3 << 20, 'x'));  // three times the writer's buffer
  lines.push_back("after the long line");
  // The (first, count) pairs include an empty batch, odd small counts and batches taken from the
  // run of lines of nearly equal length.
  const std::pair<int, int> batches[] = {{40, 0}, {40, 1},   {40, 3},   {40, 4},  {40, 5},
                                         {40, 9}, {40, 200}, {300, 16}, {300, 8}, {305, 95}};
  for (const auto &[first, count] : batches) {
    const std::vector<QByteArray> batchLines(lines.begin() + first, lines.begin() + first + count);
    std::vector<QByteArray> batch = batchLines;
    std::vector<QByteArray> back(static_cast<size_t>(count));
    std::vector<const char *> in;
    std::vector<char *> out;
    std::vector<int> n;
    for (int i = 0; i < count; ++i) {
      back[size_t(i)].resize(batch[size_t(i)].size());
      out.push_back(batch[size_t(i)].data());
      // The input and output pointers are the same, so the batch is scrambled in place.
      in.push_back(out.back());  // in place
      n.push_back(int(batch[size_t(i)].size()));
    }
    ScrambleLines(in.data(), out.data(), n.data(), count);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(batch[size_t(i)], ScrambleLine(lines[size_t(first + i)])) << count << " " << i;
      // The output pointers are then moved to the separate back buffers, so unscrambling reads the
      // scrambled batch and writes the plain lines there.
      out[size_t(i)] = back[size_t(i)].data();
    }
    UnscrambleLines(in.data(), out.data(), n.data(), count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(back[size_t(i)], lines[size_t(first + i)]) << count << " " << i;
  }
  QByteArray expected;
  for (const QByteArray &l : lines) expected += ScrambleLine(l) + "\r\n";
  ProjectFileWriter w;
  ASSERT_TRUE(w.openMemory());
  for (size_t i = 0; i < lines.size(); ++i) {
    const QByteArray &l = lines[i];
    w.beginLine();
    // Pieces of every size, as fields come.
    for (qsizetype at = 0; at < l.size();) {
      const int piece = int(std::min<qsizetype>(l.size() - at, 1 + qsizetype(i % 7) * 300));
      w.appendBytes(l.constData() + at, piece);
      at += piece;
    }
    w.endLine();
  }
  ASSERT_TRUE(w.commit());
  // The memory writer's bytes must equal each line scrambled on its own and followed by CRLF.
  EXPECT_TRUE(w.takeBytes() == expected);
}

// Random texts drawn from commas, both quotes, blanks, tabs and digits must split into the same
// fields as SplitCsvRow gives.
TEST(CsvBytes, SplitsLikeSplitCsvRowAndJoinsBackExactly) {
  QRandomGenerator rng(11);
  const char alphabet[] = "ab ,\"'\t1.-x";
  QByteArray scratch;
  for (int i = 0; i < 5000; ++i) {
    QByteArray text;
    const int n = int(rng.bounded(14));
    for (int k = 0; k < n; ++k) text += alphabet[rng.bounded(int(sizeof alphabet) - 1)];
    QStringList mine;
    ForEachCsvField(text.constData(), int(text.size()), scratch,
                    [&](int, const char *p, int len) { mine << QString::fromUtf8(p, len); });
    ASSERT_EQ(mine, SplitCsvRow(QString::fromUtf8(text))) << text.constData();
    // Any fields written by AppendCsvField come back unchanged.
    QStringList fields = QString::fromUtf8(text).split('x');
    QByteArray line;
    for (int f = 0; f < fields.size(); ++f) {
      if (f) line += ',';
      const QByteArray u = fields[f].toUtf8();
      AppendCsvField(line, u.constData(), int(u.size()));
    }
    QStringList back;
    ForEachCsvField(line.constData(), int(line.size()), scratch,
                    [&](int, const char *p, int len) { back << QString::fromUtf8(p, len); });
    // A line holding one empty field parses as no fields at all, so the expectation is emptied to
    // match.
    if (fields.size() == 1 && fields[0].isEmpty()) fields.clear();
    ASSERT_EQ(back, fields) << line.constData();
  }
}

// The file holds the header line, one attribute line for the sheet and one line for each of the
// five rows.
TEST_F(ProjectFile, ThreeByFiveSheetGivesSevenLines) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  Fill(*s, {{"A", "B", "C"}, {"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"10", "11", "12"}});
  ASSERT_TRUE(SaveProject(book, path("a.vnx")));
  const QList<QByteArray> lines = PlainLines(path("a.vnx"));
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], "FileType=VNX,FileVersion=1.0,DataGroupCount=1,ActiveIndex=0,SessionCount=0");
  EXPECT_EQ(lines[1],
            "DataFormat=SingleTitle,Caption=Sheet1,AddString=,ColCount=3,RowCount=5,FrozenColCount=0,"
            "FrozenRowCount=1");
  EXPECT_EQ(lines[6], "10,11,12");
  // The last line also ends in CRLF.
  EXPECT_TRUE(ReadAll(path("a.vnx")).endsWith("\r\n"));
  QString header;
  QStringList attrs, data, carried;
  ASSERT_TRUE(ReadProjectLines(path("a.vnx"), header, attrs, data, carried));
  // GetKeyValue finds RowCount when asked for "rowcount", so keys match without regard to case.
  EXPECT_EQ(GetKeyValue(attrs[0], "rowcount"), "5");
  EXPECT_EQ(data.size(), 5);
}

// Round-trips the caption, the add string and cell texts that hold commas, quotes, blanks, tabs
// and a line break, on a multi-title sheet.
TEST_F(ProjectFile, TextsWithBlanksCommasQuotesEmptyAndTrailingRowsRoundTrip) {
  Workbook book;
  Sheet *s = AddMultiTitleSheet(book);
  s->setCaption("Shaft, \"left\" side");
  s->setAddString("C:/My Data/run,7 \"final\".csv");
  Fill(*s, {{"Dia A", "Len,B", "\"quoted\""},
            {"25", "", "'x'"},
            {"25.05", "40.2", ""},
            {"24.95", "39.8", ""},
            {"", "", ""},
            {"25.01", " 40 ", "a\tb"},
            {"line\nbreak", "x", "y"}});
  s->setText(1, 12, "later");
  s->setText(1, 12, "");  // trailing rows left empty are not written
  ASSERT_TRUE(SaveProject(book, path("b.vnx")));
  const QList<QByteArray> lines = PlainLines(path("b.vnx"));
  // Seven rows are written, because the emptied row 12 no longer counts.
  ASSERT_EQ(lines.size(), 2 + 7);
  // The all-empty row 4 is still written, as two commas for its three columns.
  EXPECT_EQ(lines[6], ",,");

  Workbook back;
  ASSERT_TRUE(OpenProject(back, path("b.vnx")));
  const Sheet *t = back.sheet(0);
  EXPECT_EQ(t->caption(), s->caption());
  EXPECT_EQ(t->addString(), s->addString());
  EXPECT_EQ(t->text(1, 0), "Len,B");
  EXPECT_EQ(t->text(2, 0), "\"quoted\"");
  EXPECT_EQ(t->text(2, 1), "'x'");
  EXPECT_EQ(t->text(1, 5), " 40 ");
  EXPECT_EQ(t->text(2, 5), "a\tb");
  EXPECT_EQ(t->text(0, 6), "line break");  // a line cannot hold a line break
  EXPECT_TRUE(t->isEmptyCell(0, 4));
  EXPECT_EQ(t->usedRowCount(), 7);
  // A multi-title sheet opens with four frozen rows, the title and three limit rows, and its limit
  // cell comes back green.
  EXPECT_EQ(t->frozenRowCount(), 4);
  EXPECT_EQ(t->style(0, 2).fontColour, palGreen);
  // Opening leaves the workbook unmodified and with no undo history.
  EXPECT_FALSE(back.isModified());
  EXPECT_EQ(back.undoStack()->count(), 0);
}

// Analysis settings kept with a sheet (the locked control limits) survive saving and opening,
// with their blanks and equals signs, and are undone like any other change of the sheet.
TEST_F(ProjectFile, AnalysisSettingsOfASheetRoundTrip) {
  Workbook book;
  Sheet *s = AddSingleTitleSheet(book);
  Fill(*s, {{"A"}, {"1"}, {"2"}});
  const int undoBefore = book.undoStack()->count();
  s->setAnalysisSetting("LockedLimits", "subgroups 1-25");
  s->setAnalysisSetting("Other", "limits 1,5 \"x\" 0");
  // Each setting is its own undo step and marks the workbook modified.
  EXPECT_EQ(book.undoStack()->count(), undoBefore + 2);
  EXPECT_TRUE(book.isModified());
  ASSERT_TRUE(SaveProject(book, path("settings.vnx")));
  Workbook back;
  ASSERT_TRUE(OpenProject(back, path("settings.vnx")));
  EXPECT_EQ(back.sheet(0)->analysisSetting("LockedLimits"), "subgroups 1-25");
  EXPECT_EQ(back.sheet(0)->analysisSetting("Other"), "limits 1,5 \"x\" 0");
  EXPECT_EQ(back.sheet(0)->text(0, 2), "2");
  EXPECT_FALSE(back.isModified());
  // Undo takes the setting back; a sheet without settings writes no such key.
  book.undoStack()->undo();
  book.undoStack()->undo();
  EXPECT_TRUE(s->analysisSettings().isEmpty());
  ASSERT_TRUE(SaveProject(book, path("none.vnx")));
  EXPECT_FALSE(PlainLines(path("none.vnx"))[1].contains("AnalysisSettings"));
}

// The workbook holds a multi-title sheet, a GRR form with counts, a label, a date text and one
// reading, and an empty single-title sheet, with sheet 1 active and two carried lines.
TEST_F(ProjectFile, SaveOpenSaveGivesTheSameBytes) {
  Workbook book;
  Sheet *m = AddMultiTitleSheet(book);
  Fill(*m, {{"Dia", "Len"},
            {"25", "40"},
            {"25.05", "40.5"},
            {"24.95", "39.5"},
            {"25.07", "40.1"},
            {"24.9", "39"}});
  Sheet *g = AddSheet(book, "GRR 1", SheetKinds::MSAForm, false, false, 0, 0);
  g->setText(2, 1, "No 7");
  g->setText(5, 2, "[2024-05-01 10:00:00]");
  g->setText(8, 1, "2");
  g->setText(8, 2, "3");
  g->setText(8, 3, "2");
  g->setText(GRRReadingCol(0), GRRReadingRow(0, 2, 0), "1.01");
  AddSingleTitleSheet(book);
  book.setActiveIndex(1);
  CarriedLines() = {"session one", "x=1,y=\"2 3\""};
  ASSERT_TRUE(SaveProject(book, path("c.vnx")));
  Workbook back;
  // Clearing the carried lines first means the ones checked after opening can only have come from
  // the file.
  CarriedLines().clear();
  ASSERT_TRUE(OpenProject(back, path("c.vnx")));
  EXPECT_EQ(back.activeIndex(), 1);
  EXPECT_EQ(CarriedLines(), QStringList({"session one", "x=1,y=\"2 3\""}));
  ASSERT_TRUE(SaveProject(back, path("d.vnx")));
  EXPECT_EQ(ReadAll(path("c.vnx")), ReadAll(path("d.vnx")));
}

namespace {
// Every kind of cell a data sheet holds, in lines of uneven length: numbers short and long, texts
// that need quoting (separators, both quotes, blanks, control bytes, line breaks), texts beyond
// ASCII inline and on the heap, empty cells; limits that colour readings; a sparse sheet whose
// lines end at their last cell; carried lines.
void FillEveryCellKind(Workbook &book) {
  // The empty text, short and long numbers, quoting cases, control bytes, Chinese texts, texts
  // around twelve bytes, a 40-character text and a text with a NUL inside.
  const QStringList kinds = {"",
                             "11.953",
                             "-0.5",
                             "+3",
                             "1e5",
                             "12",
                             "0",
                             "123456.789012345",
                             "abc",
                             "Len,B",
                             "\"q\"",
                             "it's",
                             "a\tb",
                             " lead",
                             "trail ",
                             "line\nbreak",
                             "cr\rhere",
                             QString::fromUtf8("直径"),
                             QString::fromUtf8("划痕, 轻微测量值"),
                             "exactly12byt",
                             "thirteen byte",
                             "x",
                             "25.05",
                             "-11.950",
                             "1,5",
                             QString(40, 'w'),
                             QStringLiteral("nul") + QChar(0) + "in"};
  QRandomGenerator rng(23);
  Sheet *m = AddMultiTitleSheet(book);
  m->setCaption("Every, \"kind\"");
  const int cols = 24;
  for (int c = 0; c < cols; ++c) {
    PutCellValue(*m, c, 0, QString("Item %1").arg(c));
    PutCellValue(*m, c, 1, "12");
    // Rows 1 to 3 give every column a value in row 1 and limits in rows 2 and 3, except that every
    // fifth column has no upper limit and every seventh has no lower one.
    PutCellValue(*m, c, 2, c % 5 == 0 ? "" : "12.05");
    PutCellValue(*m, c, 3, c % 7 == 0 ? "" : "11.95");
  }
  for (int r = 4; r < 300; ++r) {
    // Runs of plain numbers (as measurements are) between rows of mixed kinds.
    const bool plain = (r / 20) % 2 == 0;
    for (int c = 0; c < cols; ++c) {
      const int k = int(rng.bounded(kinds.size()));
      // In plain runs three picks in four become a random number from 11.9 up to just under 12.1,
      // with 3 or 4 decimals by row parity; all other picks take a text from the list.
      const QString v = plain && k % 4 != 0
                            ? QString::number(11.9 + rng.bounded(2000) / 10000.0, 'f', 3 + r % 2)
                            : kinds[k];
      PutCellValue(*m, c, r, v);
    }
  }
  // A sparse sheet with cells up to column 299 and row 14999 and two frozen columns, then a small
  // sheet with blanks inside its data.
  Sheet *s = AddSingleTitleSheet(book);
  s->setFrozenCounts(2, 1);
  PutCellValue(*s, 0, 0, "a");
  PutCellValue(*s, 5, 7000, "mid,x");
  PutCellValue(*s, 299, 14999, "far");
  Sheet *t = AddSingleTitleSheet(book);
  Fill(*t, {{"A", "B"}, {"1", ""}, {"", ""}, {"", "2"}});
  book.setActiveIndex(1);
  CarriedLines() = {"session one", "x=1,y=\"2 3\""};
}

// Texts and the parts of the style that loading sets, of every cell of every sheet.
std::string OpenedDigest(const Workbook &book) {
  // Hashes one summary line per sheet, then one line per non-empty cell with its text, font
  // colour, alignment and number format. Only stored cells are visited, because the walk follows
  // each column's runs.
  QCryptographicHash h(QCryptographicHash::Sha256);
  for (int i = 0; i < book.sheetCount(); ++i) {
    const Sheet &s = *book.sheet(i);
    h.addData(QString("%1|%2|%3|%4|%5|%6\n")
                  .arg(s.caption(), s.dataFormat())
                  .arg(s.usedColCount())
                  .arg(s.usedRowCount())
                  .arg(s.frozenColCount())
                  .arg(s.frozenRowCount())
                  .toUtf8());
    for (int c = 0; c < s.usedColCount(); ++c) {
      const CellColumn *col = s.column(c);
      for (int i = 0; col && i < col->runCount(); ++i)
        for (int r = col->run(i).start; r < col->run(i).end(); ++r) {
          if (s.isEmptyCell(c, r)) continue;
          const CellStyle &st = s.style(c, r);
          h.addData(QString("%1,%2:%3|%4|%5|%6\n")
                        .arg(c)
                        .arg(r)
                        .arg(s.text(c, r))
                        .arg(st.fontColour)
                        .arg(st.hAlign)
                        .arg(st.numberFormat)
                        .toUtf8());
        }
    }
  }
  return h.result().toHex().toStdString();
}
}  // namespace

// Saved bytes and opened cells are pinned to what the plain line-at-a-time writer and reader
// gave, in both encodings; the file is what scrambling each plain line on its own gives.
TEST_F(ProjectFile, EveryCellKindKeepsItsBytesAndOpensTheSame) {
  // Both encodings must open to the same cells, so the two opened digests are equal.
  struct Case {
    const char *encoding;
    const char *fileSha256;
    const char *openedSha256;
  } cases[] = {{"UTF-8", "dd0cd67e01ae15aed13a7fb02b732a3f2333ae99c3f07e6a85a73c05337c3592",
                "ea1b1dea9214fb3af6aa5a691959308c7f42deaf463ef9e7cb200ae9be06dd29"},
               {"GB18030", "52a8cb8629119c90376614884cf7ae8e26a396f5e8023b87500be198d491124e",
                "ea1b1dea9214fb3af6aa5a691959308c7f42deaf463ef9e7cb200ae9be06dd29"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.encoding);
    // The setting chooses the encoding used for this new workbook.
    SetAppSetting("ProjectFileEncoding", c.encoding);
    Workbook book;
    FillEveryCellKind(book);
    ASSERT_TRUE(SaveProject(book, path("every.vnx")));
    const QByteArray bytes = ReadAll(path("every.vnx"));
    QByteArray inMemory;
    ASSERT_TRUE(EncodeProject(book, inMemory));
    // Encoding in memory gives exactly the bytes SaveProject wrote.
    EXPECT_TRUE(inMemory == bytes);
    const QList<QByteArray> raw = bytes.split('\n');
    const QList<QByteArray> plain = PlainLines(path("every.vnx"));
    // Splitting on LF leaves one empty piece after the final line end.
    ASSERT_EQ(raw.size(), plain.size() + 1);
    // Every raw line must be its plain line scrambled alone and followed by CR.
    for (int i = 0; i < plain.size(); ++i) ASSERT_EQ(raw[i], ScrambleLine(plain[i]) + '\r') << i;
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString(),
              c.fileSha256);

    Workbook back;
    CarriedLines().clear();
    ASSERT_TRUE(OpenProject(back, path("every.vnx")));
    EXPECT_EQ(CarriedLines(), QStringList({"session one", "x=1,y=\"2 3\""}));
    EXPECT_EQ(OpenedDigest(back), c.openedSha256);
    const Sheet &m = *back.sheet(0);
    EXPECT_EQ(m.text(0, 0), "Item 0");
    EXPECT_EQ(back.sheet(1)->text(299, 14999), "far");
    for (int col = 0; col < m.usedColCount(); ++col)
      for (int r = 0; r < m.usedRowCount(); ++r) {
        QString want = book.sheet(0)->text(col, r);
        // Line breaks, CRs and NULs cannot live in a line, so they come back as blanks.
        want.replace('\n', ' ').replace('\r', ' ').replace(QChar(0), ' ');
        ASSERT_EQ(m.text(col, r), want) << col << " " << r;
      }
  }
}

// Opened readings are coloured against their limits as typing them colours them, for every
// form a short text takes: the plain forms read at once and all others.
TEST_F(ProjectFile, OpenedReadingsTakeTheColourTypingGivesThem) {
  // The values include texts at and just beyond the limits of 5 and -5, signs, bare dots,
  // exponents, hex, separators, long digit runs and malformed numbers.
  const QStringList values = {
      "5",   "5.0",         "5.0000000001", "4.9999999999", "-5",           "-5.000000001", "+6",    "+5",
      "-",   "+",           "5.",           ".5",           "-.5",          "1.2.3",        "00006", "0.0",
      "-0",  "12345678901", "999999999999", "-99999999999", "6e0",          "-6E-0",        "0x10",  "6,0",
      "--6", "6-",          "12.05",        "-4.99",        "1234567.8901", "9.99999999999"};
  Workbook book;
  Sheet *s = AddMultiTitleSheet(book);
  for (int c = 0; c < 2; ++c) {
    PutCellValue(*s, c, 0, "X");
    PutCellValue(*s, c, 1, "0");
    PutCellValue(*s, c, 2, c == 0 ? "5" : "");  // the second column has a lower limit only
    PutCellValue(*s, c, 3, "-5");
    for (int i = 0; i < values.size(); ++i) PutCellValue(*s, c, 4 + i, values[i]);
  }
  ASSERT_TRUE(SaveProject(book, path("limits.vnx")));
  Workbook back;
  ASSERT_TRUE(OpenProject(back, path("limits.vnx")));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < values.size(); ++i) {
      ASSERT_EQ(back.sheet(0)->text(c, 4 + i), values[i]);
      // The whole style of every reading must match the one typing gave it.
      EXPECT_EQ(back.sheet(0)->style(c, 4 + i), s->style(c, 4 + i)) << c << " " << values[i].toStdString();
    }
  EXPECT_EQ(back.sheet(0)->style(0, 4 + 2).fontColour, palRed);      // 5.0000000001
  EXPECT_EQ(back.sheet(0)->style(1, 4 + 2).fontColour, palBlack);    // no upper limit
  EXPECT_EQ(back.sheet(0)->style(1, 4 + 5).fontColour, palFuchsia);  // -5.000000001
}

// The three counts at column 8 give t two values, p three and k two. One saved line is written for
// each (t, p) pair in t-major order, with the k readings across the line, so six lines of two
// values each follow the header and attribute lines.
TEST_F(ProjectFile, GRRSheetWritesAppraiserMajorLinesAndRestoresEveryReading) {
  Workbook book;
  Sheet *g = AddSheet(book, "GRR", SheetKinds::MSAForm, false, false, 0, 0);
  g->setText(8, 1, "2");
  g->setText(8, 2, "3");
  g->setText(8, 3, "2");
  g->setText(2, 4, "6");
  for (int t = 0; t < 2; ++t)
    for (int p = 0; p < 3; ++p)
      for (int k = 0; k < 2; ++k)
        g->setText(GRRReadingCol(p), GRRReadingRow(t, 2, k), QString("%1%2%3").arg(t).arg(p).arg(k));
  ASSERT_TRUE(SaveProject(book, path("g.vnx")));
  const QList<QByteArray> lines = PlainLines(path("g.vnx"));
  ASSERT_EQ(lines.size(), 2 + 6);
  EXPECT_EQ(lines[2], "000,001");
  EXPECT_EQ(lines[3], "010,011");
  EXPECT_EQ(lines[5], "100,101");
  EXPECT_EQ(GetKeyValue(QString::fromUtf8(lines[1]), "RowCount"), "6");
  EXPECT_EQ(GetKeyValue(QString::fromUtf8(lines[1]), "ColCount"), "2");
  // The value at (2,4) is saved under GRRCoefficient.
  EXPECT_EQ(GetKeyValue(QString::fromUtf8(lines[1]), "GRRCoefficient"), "6");

  Workbook back;
  ASSERT_TRUE(OpenProject(back, path("g.vnx")));
  const Sheet *r = back.sheet(0);
  for (int t = 0; t < 2; ++t)
    for (int p = 0; p < 3; ++p)
      for (int k = 0; k < 2; ++k)
        EXPECT_EQ(r->text(GRRReadingCol(p), GRRReadingRow(t, 2, k)), QString("%1%2%3").arg(t).arg(p).arg(k));
  EXPECT_EQ(r->text(8, 1), "2");
  // Opening also restores the form's view: grid lines hidden, column 0 at width 20 and the active
  // cell at (2,1).
  EXPECT_FALSE(r->gridLinesVisible());
  EXPECT_EQ(r->columnWidth(0), 20);
  EXPECT_EQ(r->activeCol(), 2);
  EXPECT_EQ(r->activeRow(), 1);
}

TEST_F(ProjectFile, LinearitySheetRoundTripsAndStudyBuilderPlugsIn) {
  int built = 0, recalcs = 0;
  // A registered form gets a builder, which is given the saved key values and rebuilds the sheet
  // from them, and a recalculation hook. The test counts one call of each when the file is opened.
  RegisterStudyForm(SheetKinds::MSA_LBForm, {[&](Sheet &s, const QHash<QString, QString> &v) {
                                               ++built;
                                               s.setText(8, 2, v["SampleSize"]);
                                               s.setText(8, 3, v["TestTimes"]);
                                               s.setText(2, 4, v["ProcessVariation"]);
                                             },
                                             [&](Sheet &) { ++recalcs; }, nullptr, nullptr});
  Workbook book;
  Sheet *lb = AddSheet(book, "LB", SheetKinds::MSA_LBForm, false, false, 0, 0);
  lb->setText(8, 2, "2");
  lb->setText(8, 3, "3");
  lb->setText(2, 4, "not a number");
  for (int p = 0; p < 2; ++p) {
    lb->setText(LBReadingCol(p), 6, QString::number(p + 1));
    for (int k = 0; k < 3; ++k)
      lb->setText(LBReadingCol(p), LBReadingRow(k), QString("%1.%2").arg(p + 1).arg(k));
  }
  ASSERT_TRUE(SaveProject(book, path("lb.vnx")));
  Workbook back;
  ASSERT_TRUE(OpenProject(back, path("lb.vnx")));
  // The form is unregistered again so that later tests use the default handling.
  UnregisterStudyForm(SheetKinds::MSA_LBForm);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(recalcs, 1);
  const Sheet *r = back.sheet(0);
  // The text "not a number" does not survive; what the builder writes from ProcessVariation reads
  // "-999".
  EXPECT_EQ(r->text(2, 4), "-999");
  EXPECT_EQ(r->text(LBReadingCol(1), 6), "2");
  EXPECT_EQ(r->text(LBReadingCol(1), LBReadingRow(2)), "2.2");
}

// A count that is not an integer fails the save with SaveFileFailed. Saving onto a folder, or into
// a folder that does not exist, also fails. In every case the old file keeps its bytes, no other
// file is left in the folder, and the busy depth is back at zero.
TEST_F(ProjectFile, StudyCountsThatAreNotIntegersFailTheSaveAndKeepTheOldFile) {
  Workbook ok;
  AddSingleTitleSheet(ok)->setText(0, 0, "keep");
  ASSERT_TRUE(SaveProject(ok, path("keep.vnx")));
  const QByteArray before = ReadAll(path("keep.vnx"));
  Workbook bad;
  Sheet *g = AddSheet(bad, "GRR", SheetKinds::MSAForm, false, false, 0, 0);
  g->setText(8, 1, "2.5");
  rec.recorder.infos.clear();
  EXPECT_FALSE(SaveProject(bad, path("keep.vnx")));
  EXPECT_EQ(rec.recorder.infos, QStringList({"SaveFileFailed"}));
  EXPECT_FALSE(SaveProject(ok, dir.path()));  // a folder cannot be replaced
  EXPECT_FALSE(SaveProject(ok, path("missing/x.vnx")));
  EXPECT_EQ(ReadAll(path("keep.vnx")), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"keep.vnx"}));  // no temporary left
  EXPECT_EQ(rec.recorder.busyDepth, 0);
}

// The file has no DataFormat and no frozen counts, and its caption is in GB18030. It must open the
// same with CRLF, LF or CR line ends, as a single-title sheet with one frozen row.
TEST_F(ProjectFile, AnyLineEndAndLegacyEncodingAndMissingDataFormat) {
  QStringEncoder gb("GB18030");
  const QByteArray caption = gb.encode(QString::fromUtf8("直径测量"));
  const QList<QByteArray> lines = {"FileType=VNX,DataGroupCount=1",
                                   "Caption=" + caption + ",ColCount=2,RowCount=2", "a,b", "1,2"};
  for (const QByteArray &eol : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
    WriteRaw(path("e.vnx"), Scrambled(lines, eol));
    Workbook book;
    ASSERT_TRUE(OpenProject(book, path("e.vnx"))) << eol.toHex().constData();
    const Sheet *s = book.sheet(0);
    EXPECT_EQ(s->dataFormat(), "SingleTitle");
    EXPECT_EQ(s->frozenRowCount(), 1);
    EXPECT_EQ(s->caption(), QString::fromUtf8("直径测量"));
    EXPECT_EQ(s->text(1, 1), "2");
  }
}

namespace {
// A workbook with Chinese texts in a caption, the free text, item names and cells.
void FillChinese(Workbook &book) {
  // The caption and the add string hold a blank and an equals sign, and one cell holds a comma.
  Sheet *s = AddMultiTitleSheet(book);
  s->setCaption(QString::fromUtf8("直径 测量"));
  s->setAddString(QString::fromUtf8("备注=一号线"));
  Fill(*s, {{QString::fromUtf8("直径"), QString::fromUtf8("外观")},
            {"10", ""},
            {"10.5", ""},
            {"9.5", ""},
            {"10.1", QString::fromUtf8("合格")},
            {"9.9", QString::fromUtf8("划痕, 轻微")}});
}
void ExpectChinese(const Workbook &book) {
  ASSERT_EQ(book.sheetCount(), 1);
  const Sheet *s = book.sheet(0);
  EXPECT_EQ(s->caption(), QString::fromUtf8("直径 测量"));
  EXPECT_EQ(s->addString(), QString::fromUtf8("备注=一号线"));
  EXPECT_EQ(s->text(0, 0), QString::fromUtf8("直径"));
  EXPECT_EQ(s->text(1, 0), QString::fromUtf8("外观"));
  EXPECT_EQ(s->text(1, 4), QString::fromUtf8("合格"));
  EXPECT_EQ(s->text(1, 5), QString::fromUtf8("划痕, 轻微"));
  EXPECT_EQ(s->text(0, 5), "9.9");
}
// True when every line is valid UTF-8; an empty list counts as true.
bool AllUtf8(const QList<QByteArray> &lines) {
  for (const QByteArray &l : lines)
    if (!IsValidUtf8(l.constData(), l.size())) return false;
  return true;
}
}  // namespace

// An empty setting means UTF-8, and the setting is matched without regard to case.
TEST_F(ProjectFile, ChineseTextsRoundTripInTheEncodingTheFileWasReadIn) {
  QStringEncoder gb("GB18030");
  const QByteArray gbCaption = gb.encode(QString::fromUtf8("直径 测量"));
  struct Case {
    const char *setting;
    QString encoding;
  } cases[] = {{"", "UTF-8"}, {"UTF-8", "UTF-8"}, {"GB18030", "GB18030"}, {"gb18030", "GB18030"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.setting);
    SetAppSetting("ProjectFileEncoding", c.setting);
    Workbook book;
    FillChinese(book);
    EXPECT_EQ(ProjectEncodingFor(book), c.encoding);
    ASSERT_TRUE(SaveProject(book, path("new.vnx")));
    const QList<QByteArray> lines = PlainLines(path("new.vnx"));
    // The header, the attribute line and six rows make eight lines.
    ASSERT_EQ(lines.size(), 8);
    const bool gbFile = c.encoding == "GB18030";
    EXPECT_EQ(lines[1].contains(gbCaption), gbFile);
    EXPECT_EQ(lines[1].contains(QString::fromUtf8("直径 测量").toUtf8()), !gbFile);
    EXPECT_EQ(AllUtf8(lines), !gbFile);

    // Opened again it keeps its encoding whatever the setting says now.
    SetAppSetting("ProjectFileEncoding", gbFile ? "UTF-8" : "GB18030");
    Workbook back;
    ASSERT_TRUE(OpenProject(back, path("new.vnx")));
    ExpectChinese(back);
    EXPECT_EQ(back.projectEncoding(), c.encoding);
    ASSERT_TRUE(SaveProject(back, path("again.vnx")));
    EXPECT_EQ(ReadAll(path("again.vnx")), ReadAll(path("new.vnx")));
    // A new workbook forgets it.
    PrepareWorkbook(back, 4);
    EXPECT_TRUE(back.projectEncoding().isEmpty());
  }
}

TEST_F(ProjectFile, FilesOfGbkWritersReadAndWriteBackInGb18030) {
  QStringEncoder gb("GB18030");
  // "茅" in GB18030 is C3 A9, which is also valid UTF-8 ("é"): once the caption has shown the
  // file to be GB18030 the cell is read as GB18030 too.
  const QList<QByteArray> lines = {
      "FileType=VNX,FileVersion=1.0,DataGroupCount=1,ActiveIndex=0,SessionCount=1",
      "DataFormat=SingleTitle,Caption=" + gb.encode(QString::fromUtf8("测量")) +
          ",AddString=,ColCount=2,RowCount=2,FrozenColCount=0,FrozenRowCount=1",
      "Session=" + gb.encode(QString::fromUtf8("会话")), gb.encode(QString::fromUtf8("直径,茅")), "1,2"};
  WriteRaw(path("gbk.vnx"), Scrambled(lines));
  Workbook book;
  ASSERT_TRUE(OpenProject(book, path("gbk.vnx")));
  EXPECT_EQ(book.projectEncoding(), "GB18030");
  EXPECT_EQ(book.sheet(0)->caption(), QString::fromUtf8("测量"));
  EXPECT_EQ(book.sheet(0)->text(1, 0), QString::fromUtf8("茅"));
  // The carried session line is decoded from GB18030 as well.
  EXPECT_EQ(CarriedLines(), QStringList({QString::fromUtf8("Session=会话")}));
  // Unchanged, the file is written back byte for byte; an edit stays in GB18030.
  ASSERT_TRUE(SaveProject(book, path("same.vnx")));
  EXPECT_EQ(ReadAll(path("same.vnx")), ReadAll(path("gbk.vnx")));
  book.sheet(0)->setText(0, 1, QString::fromUtf8("新"));
  ASSERT_TRUE(SaveProject(book, path("edited.vnx")));
  EXPECT_EQ(PlainLines(path("edited.vnx")).value(4), gb.encode(QString::fromUtf8("新")) + ",2");

  // A UTF-8 file with one damaged line stays UTF-8: the lines after it are not read as GB18030.
  WriteRaw(path("damaged.vnx"),
           Scrambled({"DataGroupCount=1",
                      "Caption=" + QString::fromUtf8("测量").toUtf8() + ",ColCount=1,RowCount=3", "\xb2\xe2",
                      QString::fromUtf8("直径").toUtf8(), QString::fromUtf8("茅").toUtf8()}));
  // The open replaces what book held before.
  ASSERT_TRUE(OpenProject(book, path("damaged.vnx")));
  EXPECT_EQ(book.projectEncoding(), "UTF-8");
  EXPECT_EQ(book.sheet(0)->text(0, 1), QString::fromUtf8("直径"));
  EXPECT_EQ(book.sheet(0)->text(0, 2), QString::fromUtf8("茅"));

  // A file of plain ASCII has no encoding of its own: the setting decides once Chinese is added.
  WriteRaw(path("ascii.vnx"), Scrambled({"DataGroupCount=1", "ColCount=1,RowCount=1", "a"}));
  ASSERT_TRUE(OpenProject(book, path("ascii.vnx")));
  EXPECT_TRUE(book.projectEncoding().isEmpty());
  SetAppSetting("ProjectFileEncoding", "GB18030");
  book.sheet(0)->setText(0, 0, QString::fromUtf8("长度"));
  ASSERT_TRUE(SaveProject(book, path("ascii2.vnx")));
  EXPECT_EQ(PlainLines(path("ascii2.vnx")).value(2), gb.encode(QString::fromUtf8("长度")));
}

// Each file lacks a header key, or has an active index outside the sheets, or has lines after the
// last sheet, and must still open without a message.
TEST_F(ProjectFile, TolerantHeadersAndTrailingLinesOpen) {
  struct Case {
    const char *name;
    QList<QByteArray> lines;
    int sheets, active;
  } cases[] = {
      {"no FileType",
       {"FileVersion=1.0,DataGroupCount=2,ActiveIndex=1", "Caption=A,ColCount=1,RowCount=1",
        "Caption=B,ColCount=1,RowCount=1", "a", "b"},
       2,
       1},
      {"no DataGroupCount", {"FileType=VNX,ActiveIndex=0,SessionCount=0"}, 1, 0},
      {"ActiveIndex -1",
       {"FileType=VNX,DataGroupCount=2,ActiveIndex=-1", "Caption=A,ColCount=1,RowCount=1",
        "Caption=B,ColCount=1,RowCount=1", "a", "b"},
       2,
       0},
      {"ActiveIndex past the sheets",
       {"DataGroupCount=1,ActiveIndex=7", "Caption=A,ColCount=1,RowCount=1", "a"},
       1,
       0},
      {"lines after the last sheet",
       {"DataGroupCount=1", "Caption=A,ColCount=1,RowCount=1", "a", "x,y", "", "z"},
       1,
       0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw(path("t.vnx"), Scrambled(c.lines));
    Workbook book;
    ASSERT_TRUE(OpenProject(book, path("t.vnx")));
    // No message may be raised for any of these files.
    EXPECT_TRUE(rec.recorder.infos.isEmpty());
    EXPECT_EQ(book.sheetCount(), c.sheets);
    EXPECT_EQ(book.activeIndex(), c.active);
    // Cases that hold sheet lines must read exactly the one cell "a", with no trailing lines taken
    // as rows.
    if (c.lines.size() > 2) {
      EXPECT_EQ(book.sheet(0)->text(0, 0), "a");
      EXPECT_EQ(book.sheet(0)->usedRowCount(), 1);
    }
  }
}

TEST_F(ProjectFile, HostileFilesFailCleanlyAndLeaveTheWorkbook) {
  const QByteArray header = "FileType=VNX,DataGroupCount=1,ActiveIndex=0,SessionCount=0";
  QByteArray wide;
  // 16384 times "1,", one full row across 16384 columns, ending in an empty field.
  for (int i = 0; i < 16384; ++i) wide += "1,";
  QList<QByteArray> sparse = {header, "ColCount=16384,RowCount=200000"};
  sparse << wide;
  // The 199998 empty lines put the second full row at row 199999.
  for (int i = 0; i < 199998; ++i) sparse << QByteArray();
  sparse << wide;
  struct Case {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"binary", QByteArray::fromHex("00ff10fe0d0a9c00") + QByteArray(3000, '\x01')},
      {"one line of garbage", QByteArray("garbage\x00\xff", 9)},
      {"plain text", QByteArray("FileType=VNX,DataGroupCount=1\r\nColCount=1,RowCount=1\r\n1\r\n")},
      {"no attribute line", Scrambled({header})},
      {"RowCount 2^31", Scrambled({header, "ColCount=1,RowCount=2147483648", "1"})},
      {"RowCount beyond lines", Scrambled({header, "ColCount=1,RowCount=5", "1", "2"})},
      {"ColCount 2^31", Scrambled({header, "ColCount=2147483648,RowCount=1", "1"})},
      {"negative count", Scrambled({"DataGroupCount=-1"})},
      {"count not a number", Scrambled({"DataGroupCount=two", "x", "y"})},
      {"huge SessionCount", Scrambled({"DataGroupCount=0,SessionCount=99999999"})},
      {"GRR counts too large",
       Scrambled({header, "DataFormat=MSAForm,RowCount=0,Testers=999999,TestTimes=999999"})},
      {"GRR counts not numbers", Scrambled({header, "DataFormat=MSAForm,RowCount=0,SampleSize=x"})},
      {"100 MB line", Scrambled({header, "ColCount=1,RowCount=1"}) + QByteArray(100 << 20, 'x') + "\r\n"},
  };
  // Each bad file is opened into a workbook that already holds a modified sheet. The open must
  // fail with exactly the FileOpFailedText message and leave the sheet, its text and the modified
  // flag untouched.
  for (const Case &c : cases) {
    WriteRaw(path("h.vnx"), c.bytes);
    Workbook book;
    AddSingleTitleSheet(book)->setText(0, 0, "mine");
    book.setModified(true);
    rec.recorder.infos.clear();
    EXPECT_FALSE(OpenProject(book, path("h.vnx"))) << c.name;
    EXPECT_EQ(rec.recorder.infos, QStringList({FileOpFailedText(path("h.vnx"))})) << c.name;
    ASSERT_EQ(book.sheetCount(), 1) << c.name;
    EXPECT_EQ(book.sheet(0)->text(0, 0), "mine") << c.name;
    EXPECT_TRUE(book.isModified()) << c.name;
    EXPECT_EQ(rec.recorder.busyDepth, 0);
  }
  Workbook book;
  EXPECT_FALSE(OpenProject(book, path("does-not-exist.vnx")));
  // Two full rows 200,000 rows apart across every column hold 32,768 cells, and cost that much.
  WriteRaw(path("sparse.vnx"), Scrambled(sparse));
  ASSERT_TRUE(OpenProject(book, path("sparse.vnx")));
  EXPECT_EQ(book.sheet(0)->text(16383, 199999), "1");
  EXPECT_TRUE(book.sheet(0)->isEmptyCell(16383, 199998));
  // Only the two filled rows cost memory, well under 8 MB, in spite of the 200000 declared rows.
  EXPECT_LT(book.sheet(0)->memoryBytes(), size_t(8) << 20);
}

// Eleven paths are recorded; the oldest drops out and the newest is last. Recording a path that
// differs only in case moves it to the end in its new spelling, and the old spelling is removed.
TEST_F(ProjectFile, RecentProjectsKeepTenMostRecentLast) {
  QStringList paths;
  for (int i = 0; i < 11; ++i) paths << QString("/data/My Project %1, v2.vnx").arg(i);
  for (const QString &p : paths) RecordRecentProject(p);
  QStringList list = RecentProjects();
  ASSERT_EQ(list.size(), 10);
  EXPECT_EQ(list.first(), paths[1]);
  EXPECT_EQ(list.last(), paths[10]);
  RecordRecentProject(paths[3].toUpper());
  list = RecentProjects();
  EXPECT_EQ(list.size(), 10);
  EXPECT_EQ(list.last(), paths[3].toUpper());
  EXPECT_FALSE(list.contains(paths[3]));
  // A list that is set directly comes back unchanged, quotes and blanks included.
  SetRecentProjects({"a \"b\".vnx", "c d.vnx"});
  EXPECT_EQ(RecentProjects(), QStringList({"a \"b\".vnx", "c d.vnx"}));
}

TEST(SampleWorkbook, OpensWithTheSheetsItPromises) {
  ScopedMessageRecorder rec;
  Workbook book;
  ASSERT_TRUE(OpenProject(book, QString(VAROMET_SOURCE_DIR) + "/resources/Sample.vnx"));
  ASSERT_EQ(book.sheetCount(), 5);
  // A GRR study of 3 x 10 x 3 and a linearity study of 5 references x 12 readings, complete.
  EXPECT_EQ(book.sheet(3)->dataFormat(), "MSAForm");
  EXPECT_EQ(book.sheet(3)->text(8, 2), "10");
  EXPECT_FALSE(book.sheet(3)->text(12, 8).isEmpty());  // appraiser 1, part 10, trial 3
  EXPECT_EQ(book.sheet(4)->dataFormat(), "MSA_LBForm");
  EXPECT_EQ(book.sheet(4)->text(10, 6), "200");
  EXPECT_FALSE(book.sheet(4)->text(10, 19).isEmpty());  // reference 5, trial 12
  const Sheet *shaft = book.sheet(0);
  EXPECT_EQ(shaft->dataFormat(), "MultiTitle");
  // The shaft sheet has 125 data rows below its frozen rows.
  EXPECT_EQ(shaft->usedRowCount() - shaft->frozenRowCount(), 125);
  EXPECT_EQ(shaft->text(2, 0), "Length");
  // The drifting length starts low and ends high; the runout has one reading far above its limit.
  std::vector<double> length, runout;
  ASSERT_TRUE(ReadColumnNumbers(*shaft, 2, "-0+", length));
  ASSERT_TRUE(ReadColumnNumbers(*shaft, 3, "0+", runout));
  double first = 0, last = 0;
  // The length average over the first 25 readings is compared with the one over readings 100 to
  // 124.
  for (int i = 0; i < 25; ++i) {
    first += length[size_t(i)] / 25;
    last += length[size_t(100 + i)] / 25;
  }
  EXPECT_GT(last - first, 0.15);
  int redRunout = 0;
  // Red readings are counted in column 3 from row 4, the first data row.
  for (int r = 4; r < shaft->usedRowCount(); ++r) redRunout += shaft->style(3, r).fontColour == palRed;
  EXPECT_EQ(redRunout, 1);
  EXPECT_EQ(book.sheet(2)->text(1, 0), "Inspected");
  std::vector<int> inspected, rejects;
  EXPECT_TRUE(ReadColumnIntegers(*book.sheet(2), 1, "+", inspected));
  EXPECT_TRUE(ReadColumnIntegers(*book.sheet(2), 2, "0+", rejects));
  EXPECT_EQ(inspected.size(), 30u);
  EXPECT_TRUE(rec.recorder.infos.isEmpty());
}

TEST_F(ProjectFile, DamagedCopiesOfTheSampleNeverCrash) {
  const QByteArray sample = ReadAll(QString(VAROMET_SOURCE_DIR) + "/resources/Sample.vnx");
  ASSERT_FALSE(sample.isEmpty());
  // The seed is fixed, so the same damaged copies are made on every run.
  QRandomGenerator rng(5);
  int opened = 0;
  for (int i = 0; i < 300; ++i) {
    QByteArray bytes = sample;
    // Every third copy is also cut short at a random length, and every copy has 1 to 8 bytes set
    // to random values.
    if (i % 3 == 0) bytes.truncate(int(rng.bounded(int(bytes.size()))));
    const int flips = 1 + int(rng.bounded(8));
    for (int k = 0; k < flips && !bytes.isEmpty(); ++k)
      bytes[int(rng.bounded(int(bytes.size())))] = char(rng.bounded(256));
    WriteRaw(path("m.vnx"), bytes);
    Workbook book;
    rec.recorder.infos.clear();
    // A copy that opens must raise no message and hold at least one sheet; one that fails must
    // raise exactly the failure text.
    if (OpenProject(book, path("m.vnx"))) {
      ++opened;
      EXPECT_TRUE(rec.recorder.infos.isEmpty());
      EXPECT_GE(book.sheetCount(), 1);
    } else {
      EXPECT_EQ(rec.recorder.infos, QStringList({FileOpFailedText(path("m.vnx"))}));
    }
  }
  EXPECT_GT(opened, 0);  // flips inside cell texts leave a readable file
}
