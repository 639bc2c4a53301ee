#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "../analysis_msa/msafixture.h"
#include "../common/englishtexts.h"
#include "analysis/grrreport.h"
#include "analysis/tcharta.h"
#include "analysis/tmsa.h"
#include "app/language.h"
#include "app/runstate.h"
#include "compute/attributeexplain.h"
#include "compute/attributeresult.h"
#include "compute/variablesexplain.h"
#include "compute/variablesresult.h"
#include "reports/reporthelpers.h"
#include "reports/reportpaint.h"
#include "reports/reportxlsx.h"

namespace {
// Reads an .xlsx back with openpyxl (an independent reader): merged ranges, cell values and the
// four border styles of the cells asked for.
QJsonObject ReadBack(const QString &path, const QStringList &cells) {
  const QString script = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
out = {"merged": sorted(str(r) for r in ws.merged_cells.ranges), "cells": {}}
for ref in sys.argv[2:]:
    c = ws[ref]
    out["cells"][ref] = {"value": c.value, "type": type(c.value).__name__,
        "left": c.border.left.style, "top": c.border.top.style,
        "right": c.border.right.style, "bottom": c.border.bottom.style}
print(json.dumps(out))
)");
  QProcess p;
  p.start("/usr/bin/python3", QStringList{"-c", script, path} + cells);
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

ReportCell Boxed(ReportLine line) {
  ReportCell c;
  for (auto &b : c.borders) b.style = line;
  return c;
}
}  // namespace

// A range merged over 3 columns x 2 rows is one merged range in the file, framed on its outer
// edges and with no inner lines; numbers are written as numbers.
TEST(ReportXlsx, MergedRangeKeepsOuterBordersOnly) {
  QTemporaryDir dir;
  ReportSheet s;
  s.setColCount(6);
  s.setRowCount(6);
  SetReportCell(s, 1, 2, Boxed(ReportLine::Medium), "merged", 3, 3);
  SetReportCell(s, 1, 5, Boxed(ReportLine::Single), "12.5");
  SetReportCell(s, 2, 5, Boxed(ReportLine::Double), "12,5 mm");
  const QString path = dir.filePath("merge.xlsx");
  QString error;
  ASSERT_TRUE(ExportReportToXls(s, path, false, &error)) << error.toStdString();
  const QJsonObject o = ReadBack(path, {"B3", "C3", "D3", "B4", "C4", "D4", "B6", "C6"});
  EXPECT_EQ(o["merged"].toArray(), QJsonArray{"B3:D4"});
  const QJsonObject c = o["cells"].toObject();
  auto border = [&](const char *ref, const char *side) { return c[ref].toObject()[side].toString(); };
  EXPECT_EQ(c["B3"].toObject()["value"].toString(), "merged");
  const struct {
    const char *ref, *left, *top, *right, *bottom;
  } expected[] = {
      {"B3", "medium", "medium", "medium",
       "medium"},  // the range itself {"C3", "", "medium", "", ""}, {"D3", "", "medium", "medium", ""},
      {"B4", "medium", "", "", "medium"},
      {"C4", "", "", "", "medium"},
      {"D4", "", "", "medium", "medium"}};
  for (const auto &e : expected) {
    EXPECT_EQ(border(e.ref, "left"), e.left) << e.ref;
    EXPECT_EQ(border(e.ref, "top"), e.top) << e.ref;
    EXPECT_EQ(border(e.ref, "right"), e.right) << e.ref;
    EXPECT_EQ(border(e.ref, "bottom"), e.bottom) << e.ref;
  }
  EXPECT_EQ(c["B6"].toObject()["type"].toString(), "float");
  EXPECT_EQ(c["B6"].toObject()["value"].toDouble(), 12.5);
  EXPECT_EQ(border("B6", "top"), "thin");
  EXPECT_EQ(c["C6"].toObject()["value"].toString(), "12,5 mm");
  EXPECT_EQ(border("C6", "left"), "double");
}

// A text goes out as a number only when that number shows as the same text: "4.50" is 4.5 shown
// with two decimals, "001" or "+5" stay texts. A formula picture keeps its shape in its merged
// range: its own size, made smaller where the range is too small, never stretched.
TEST(ReportXlsx, NumericTextsKeepTheirLookAndPicturesTheirShape) {
  QTemporaryDir dir;
  const struct {
    const char *text;
    const char *type;  // as openpyxl reads it
    double value;
    const char *format;
  } cases[] = {
      {"001", "str", 0, "General"},
      {"4.50", "float", 4.5, "0.00"},
      {"12.5", "float", 12.5, "0.0"},
      {"-0.250", "float", -0.25, "0.000"},
      {"7", "int", 7, "General"},
      {"+5", "str", 0, "General"},
      {"5.", "str", 0, "General"},
      {".5", "str", 0, "General"},
      {"12345678901234567890", "str", 0, "General"},
      {"0.10000000000000000555", "str", 0, "General"},
  };
  ReportSheet s;
  s.setColCount(10);
  s.setRowCount(int(std::size(cases)) + 3);
  QStringList refs;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SetReportCell(s, 0, i, ReportCell(), cases[i].text);
    refs << QStringLiteral("A%1").arg(i + 1);
  }
  // A 103 x 32 picture over columns B..I (8 x 96 px) of one 40 px row.
  const int row = int(std::size(cases)) + 1;
  QImage formula(103, 32, QImage::Format_RGB32);
  formula.fill(Qt::white);
  ASSERT_TRUE(formula.save(dir.filePath("formula.png")));
  for (int c = 1; c <= 8; ++c) s.setColWidth(c, 96);
  s.setRowHeight(row, 40);
  ASSERT_TRUE(InsertReportPicture(s, 1, row, dir.filePath("formula.png"), 8, row));
  // The same picture in a range too small for it: made smaller, in its own proportions.
  s.setRowHeight(row + 1, 16);
  ASSERT_TRUE(InsertReportPicture(s, 1, row + 1, dir.filePath("formula.png"), 8, row + 1));
  const QString path = dir.filePath("texts.xlsx");
  QString error;
  ASSERT_TRUE(ExportReportToXls(s, path, false, &error)) << error.toStdString();

  const QString script = QStringLiteral(R"py(
import json, re, sys, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
out = {"cells": {r: [type(ws[r].value).__name__, ws[r].value, ws[r].number_format] for r in sys.argv[2:]}}
z = zipfile.ZipFile(sys.argv[1])
drawing = [n for n in z.namelist() if n.startswith("xl/drawings/drawing") and n.endswith(".xml")]
sizes = re.findall(r'<a:ext cx="([0-9]+)" cy="([0-9]+)"', z.read(drawing[0]).decode())
out["sizes"] = [[int(a), int(b)] for a, b in sizes]
print(json.dumps(out))
)py");
  QProcess p;
  p.start("/usr/bin/python3", QStringList{"-c", script, path} + refs);
  p.waitForFinished(60000);
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const QJsonArray cell = o["cells"][refs[i]].toArray();
    EXPECT_EQ(cell[0].toString(), cases[i].type) << cases[i].text;
    if (QLatin1String(cases[i].type) == QLatin1String("str")) {
      EXPECT_EQ(cell[1].toString(), cases[i].text);
    } else {
      EXPECT_EQ(cell[1].toDouble(), cases[i].value) << cases[i].text;
    }
    EXPECT_EQ(cell[2].toString(), cases[i].format) << cases[i].text;
  }
  // Sizes in EMU (9525 a pixel): 103 x 32 as drawn, then scaled by 16/32 in both directions.
  const QJsonArray sizes = o["sizes"].toArray();
  ASSERT_EQ(sizes.size(), 2);
  const double w0 = sizes[0][0].toDouble() / 9525, h0 = sizes[0][1].toDouble() / 9525;
  const double w1 = sizes[1][0].toDouble() / 9525, h1 = sizes[1][1].toDouble() / 9525;
  EXPECT_NEAR(w0, 103, 1);
  EXPECT_NEAR(h0, 32, 1);
  EXPECT_NEAR(h1, 16, 1);
  EXPECT_NEAR(w1 / h1, 103.0 / 32.0, 0.1);
}

// A folder that cannot be written, or does not exist: false, and nothing left behind.
TEST(ReportXlsx, UnwritableFolderFailsCleanly) {
  QTemporaryDir dir;
  ReportSheet s;
  SetReportCell(s, 1, 1, ReportCell(), "x");
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
  QString error;
  if (!QFile(dir.filePath("probe")).open(QIODevice::WriteOnly)) {  // root ignores the mode
    EXPECT_FALSE(ExportReportToXls(s, dir.filePath("r.xlsx"), false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ExportReportToPdf(s, dir.filePath("r.pdf"), &error));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  }
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_FALSE(ExportReportToXls(s, dir.filePath("missing/r.xlsx"), false, &error));
  EXPECT_FALSE(ExportReportToPdf(s, dir.filePath("missing/r.pdf"), &error));
}

// An exported report is readable like any file the user makes (not private to the owner),
// and a replaced report keeps its mode.
TEST(ReportXlsx, WrittenFilesGetTheUsualMode) {
  QTemporaryDir dir;
  ReportSheet s;
  SetReportCell(s, 1, 1, ReportCell(), "x");
  const mode_t saved = ::umask(022);
  QString error;
  const QString xlsx = dir.filePath("r.xlsx"), pdf = dir.filePath("r.pdf");
  ASSERT_TRUE(ExportReportToXls(s, xlsx, false, &error)) << error.toStdString();
  ASSERT_TRUE(ExportReportToPdf(s, pdf, &error)) << error.toStdString();
  auto mode = [](const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  };
  EXPECT_EQ(mode(xlsx), 0644);
  EXPECT_EQ(mode(pdf), 0644);
  ASSERT_EQ(::chmod(QFile::encodeName(pdf).constData(), 0640), 0);
  ASSERT_TRUE(ExportReportToPdf(s, pdf, &error));
  EXPECT_EQ(mode(pdf), 0640);
  ::umask(saved);
}

// Laid vertically, a P chart's table has one column per subgroup and its captions down column 1.
TEST(ChartReport, PChartVerticalAndDataReportPadding) {
  EnglishTexts english;
  TChartA p;
  p.Counts = {5, 10, 20, 7};
  p.InspectionQtys = {50, 100, 200, 70};
  ASSERT_TRUE(p.Draw(nullptr, "P", true, QString()));
  const ReportTable table = BuildResultTable(p);
  ASSERT_EQ(table.size(), 5);  // header + 4 subgroups
  ReportSheet s;
  ChartReportOptions o;
  o.title = "P";
  o.mode = 2;
  o.direction = 2;
  o.addInfo = false;
  LayoutChartReport(s, o, QImage(), QPicture(), 1, 1, table);
  // Table from row 3, column 1: 7 caption rows, 1 + 4 columns.
  EXPECT_EQ(s.colCount(), 5 + 2);
  EXPECT_EQ(s.rowCount(), 7 + 4);
  EXPECT_EQ(s.cell(1, 3).text, LangText("Seq"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.cell(2 + i, 3).text, QString::number(i + 1));
  EXPECT_TRUE(s.cell(1, 5).bold);                                 // captions are header cells
  EXPECT_FALSE(s.cell(2, 5).bold);                                // values are not
  EXPECT_EQ(s.mergeAt(1, 1), QRect(QPoint(1, 1), QPoint(5, 1)));  // the title

  // A data report of 3 rows with information is padded to 9 rows, the information beside it.
  ReportTable data{{"Seq", "Value"}, {"1", "2.5"}, {"2", "2.6"}};
  o.direction = 1;
  o.addInfo = true;
  o.info = {{"Part", "A-1"}, {"Shift", "2"}};
  LayoutChartReport(s, o, QImage(), QPicture(), 1, 0, data);
  EXPECT_EQ(s.rowCount(), 9 + 4);
  EXPECT_EQ(s.colCount(), 2 + 2 + 2);
  EXPECT_EQ(s.cell(3, 3).text, "Part");
  EXPECT_EQ(s.cell(4, 4).text, "2");
  EXPECT_EQ(s.cell(1, 11).borders[rsBottom].style, ReportLine::Medium);  // padded rows are part of the table
  EXPECT_TRUE(s.cell(1, 11).text.isEmpty());

  // A data report of 125 readings a row: the title stays over the first screenful of the table
  // instead of the middle of 130 columns, out of sight.
  ReportTable wide{{"Item", "Target"}, {"Diameter A", "25.000"}};
  for (int i = 0; i < 125; ++i) {
    wide[0] << QString::number(i + 1);
    wide[1] << QStringLiteral("25.0%1").arg(i % 10);
  }
  o.addInfo = false;
  o.title = "Shaft";
  LayoutChartReport(s, o, QImage(), QPicture(), 1, 1, wide);
  const QRect title = s.mergeAt(1, 1);
  EXPECT_EQ(s.cell(1, 1).text, "Shaft");
  EXPECT_EQ(title.left(), 1);
  EXPECT_GT(title.width(), 3);
  int width = 0;
  for (int c = title.left(); c <= title.right(); ++c) width += s.colWidth(c);
  EXPECT_LE(width, 960);
  EXPECT_LT(title.right(), s.colCount() - 2);
}

// 3 appraisers x 10 parts x 3 trials: 17 columns; readings, means and the conclusion in place,
// every value cell present without the formula pictures.
TEST(GRRReport, LayoutOfThePublishedStudy) {
  EnglishTexts english;
  QTemporaryDir empty;
  SetProgramFolders(empty.path(), empty.path());  // no formula pictures here
  TMSA msa;
  msa.SetActuals(2);
  msa.SetData(AiagGRRData());
  ReportSheet s;
  BuildGRRReport(s, msa, "GRR report");
  EXPECT_EQ(s.colCount(), 17);
  EXPECT_EQ(s.cell(1, 1).text, "GRR report");
  EXPECT_EQ(s.cell(3, 4).text, "0.29");    // appraiser A, part 1, trial 1
  EXPECT_EQ(s.cell(12, 6).text, "-1.31");  // appraiser A, part 10, trial 3
  EXPECT_EQ(s.cell(2, 7).text, LangText("MeanValue"));
  const int h = (3 + 3) * 3 + 4 - 1;
  EXPECT_EQ(s.cell(3, h).text, "= " + msa.ResultText("R__"));
  EXPECT_FALSE(s.cell(2, h).isPicture);  // no picture file: the cell stays empty
  bool hasRRp = false;
  for (const auto &c : s.cells()) hasRRp |= c.second.text == "R&R% = " + msa.ResultText("R&Rp");
  EXPECT_TRUE(hasRRp);
  auto rowOf = [&](int col, const QString &text) {
    for (int row = 0; row < s.rowCount(); ++row)
      if (s.hasCell(col, row) && s.cell(col, row).text == text) return row;
    return -1;
  };
  const int conclusion = rowOf(1, LangText("Conclusion"));
  ASSERT_GT(conclusion, h);
  EXPECT_EQ(s.cell(2, conclusion).text, LangText("GRRConclusion2"));  // R&R% 26.7
  // The ANOVA figures beside the average-and-range ones: gauge R&R 27.86 % of study variation
  // against 26.70 % of TV.
  const int grr = rowOf(2, LangText("AnovaGRR"));
  ASSERT_GT(grr, h);
  EXPECT_EQ(s.cell(8, grr).text, "27.86");
  EXPECT_EQ(s.cell(10, grr).text, "26.70");
  EXPECT_GT(rowOf(2, LangText("GRRAnovaPooled").replace("%s", "0.974")), h);
  EXPECT_EQ(s.cell(9, grr).text, "");  // no tolerance given
  EXPECT_EQ(rowOf(2, LangText("GRRMethodAnova") + " - " + LangText("GRRMethodChosen")), -1);
  msa.UseAnova = true;
  msa.Tolerance = 8;
  msa.GRRCoefficient = 6;  // the manual's study variation
  msa.ComputeGRR();
  BuildGRRReport(s, msa, "GRR report");
  EXPECT_EQ(s.cell(9, rowOf(2, LangText("AnovaGRR"))).text, "22.68");
  EXPECT_GT(rowOf(7, QStringLiteral("Study var. (6 SD)")), h);
  // The study's own multiplier (5.15 by default) forms the ANOVA's study variation as well:
  // 100 x 5.15 x 0.302373 / 8 with the manual's sigma of GRR.
  msa.GRRCoefficient = 5.15;
  msa.ComputeGRR();
  BuildGRRReport(s, msa, "GRR report");
  EXPECT_NEAR(s.cell(9, rowOf(2, LangText("AnovaGRR"))).text.toDouble(), 100 * 5.15 * 0.302373 / 8, 0.006);
  EXPECT_GT(rowOf(7, QStringLiteral("Study var. (5.15 SD)")), h);
  EXPECT_GT(rowOf(2, LangText("GRRMethodAnova") + " - " + LangText("GRRMethodChosen")), h);
  EXPECT_EQ(QString(GRRConclusionKey(10)), "GRRConclusion1");
  EXPECT_EQ(QString(GRRConclusionKey(30)), "GRRConclusion2");
  EXPECT_EQ(QString(GRRConclusionKey(30.001)), "GRRConclusion3");

  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(ExportReportToPdf(s, dir.filePath("grr.pdf"), &error)) << error.toStdString();
  QFile pdf(dir.filePath("grr.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

// A picture file that cannot be read (damaged or not a picture) changes nothing.
TEST(ReportPictures, UnreadablePictureLeavesTheCell) {
  QTemporaryDir dir;
  QFile bad(dir.filePath("bad.png"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("\x89PNG\r\n\x1a\nnot really");
  bad.close();
  ReportSheet s;
  SetReportCell(s, 1, 1, ReportCell(), "keep");
  EXPECT_FALSE(InsertReportPicture(s, 1, 1, bad.fileName(), 3, 2));
  EXPECT_FALSE(InsertReportPicture(s, 1, 1, dir.filePath("missing.png"), 3, 2));
  EXPECT_EQ(s.cell(1, 1).text, "keep");
  EXPECT_FALSE(s.cell(1, 1).isPicture);
  EXPECT_TRUE(s.merges().isEmpty());
  // A readable one becomes a picture cell over its range, with its vector twin for print.
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(dir.filePath("ok.png")));
  QFile svg(dir.filePath("ok.svg"));
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  svg.write(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="red"/></svg>)");
  svg.close();
  ASSERT_TRUE(InsertReportPicture(s, 1, 1, dir.filePath("ok.png"), 3, 2));
  EXPECT_TRUE(s.cell(1, 1).isPicture);
  EXPECT_EQ(s.mergeAt(2, 2), QRect(QPoint(1, 1), QPoint(3, 2)));
  SwapReportPictures(s, true);
  EXPECT_FALSE(s.cell(1, 1).vector.isNull());
  SwapReportPictures(s, false);
  EXPECT_TRUE(s.cell(1, 1).vector.isNull());
  // A formula drawn with margins keeps them in print: the twin's frame is the whole picture, not
  // the bounds of its ink, so it is laid one to one over the raster and not enlarged.
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly | QIODevice::Truncate));
  svg.write(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect x="10" y="5" width="20" height="10" fill="red"/></svg>)");
  svg.close();
  SwapReportPictures(s, true);
  EXPECT_EQ(s.cell(1, 1).vector.boundingRect(), QRect(0, 0, 40, 20));
}

namespace {
// Every cell of the written sheet as openpyxl reads it: rows of values (numbers as numbers).
QJsonArray SheetValues(const QString &path) {
  const QString script = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)], default=str))
)");
  QProcess p;
  p.start("/usr/bin/python3", QStringList{"-c", script, path});
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

AnalysisRequest SmallRequest(AnalysisKind kind) {
  AnalysisRequest q;
  q.kind = int(kind);
  q.rules = DefaultRules(q.kind);
  if (kind == AnalysisKind::XR) {
    q.subgroupSize = 4;
    q.values = {10.1, 9.8, 10.4, 10.0, 9.7, 10.2, 10.3, 9.9, 10.6, 10.0, 9.5, 10.1, 9.9, 10.2, 10.0, 10.3};
  } else {
    q.counts = {4, 7, 2, 5, 6, 3};
    q.quantities = {50, 60, 40, 50, 55, 45};
  }
  return q;
}
}  // namespace

// The report's result table with the workings column: read back by an independent reader, the
// last column carries each row's workings exactly as the result table window gives them, one per
// line, and every other cell is as without it.
TEST(ReportWorkings, ExcelReportCarriesEachRowsWorkings) {
  EnglishTexts english;
  QTemporaryDir dir;
  const VariablesResult v = ComputeVariables(SmallRequest(AnalysisKind::XR));
  ASSERT_TRUE(v.ok()) << v.failureText().toStdString();
  const AttributeResult a = ComputeAttribute(SmallRequest(AnalysisKind::P), QStringLiteral("P"));
  ASSERT_TRUE(a.ok()) << a.failureText().toStdString();
  const struct {
    const char *name;
    ReportTable table;
    QVector<QStringList> explain;
  } cases[] = {{"xr", VariablesResultTable(v), VariablesTableExplain(v)},
               {"p", AttributeResultTable(a), AttributeTableExplain(a)}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.table.size(), 1);
    const ReportTable with = AddWorkingsColumn(c.table, c.explain, LangText("ExplainHow"));
    ChartReportOptions options;
    options.title = QStringLiteral("T");
    const QString plainPath = dir.filePath(QString::fromLatin1(c.name) + "-plain.xlsx"),
                  withPath = dir.filePath(QString::fromLatin1(c.name) + "-how.xlsx");
    ReportSheet plainSheet, withSheet;
    LayoutChartReport(plainSheet, options, QImage(), QPicture(), 1, 1, c.table);
    LayoutChartReport(withSheet, options, QImage(), QPicture(), 1, 1, with);
    ASSERT_TRUE(ExportReportToXls(plainSheet, plainPath));
    ASSERT_TRUE(ExportReportToXls(withSheet, withPath));
    const QJsonArray plain = SheetValues(plainPath), how = SheetValues(withPath);
    // The table starts at row 5, column 1 (zero-based) of a chart-and-data report.
    const int top = 5, left = 1, width = int(c.table[0].size());
    ASSERT_GE(how.size(), top + c.table.size());
    EXPECT_EQ(how[top].toArray()[left + width].toString(), "How obtained");
    EXPECT_TRUE(plain[top].toArray()[left + width].isNull());
    int explained = 0;
    for (int r = 1; r < c.table.size(); ++r) {
      QStringList expected;
      for (const QString &t : c.explain.value(r))
        if (!t.isEmpty()) expected << t;
      const QJsonArray row = how[top + r].toArray();
      EXPECT_EQ(row[left + width].toString(), expected.join('\n')) << "row " << r;
      explained += !expected.isEmpty();
      for (int col = left; col < left + width; ++col)
        EXPECT_EQ(row[col], plain[top + r].toArray()[col]) << "row " << r << " col " << col;
    }
    EXPECT_EQ(explained, c.table.size() - 1);
  }
}

// Rows shorter than the header are padded, so the workings land in one column; an empty table
// stays empty.
TEST(ReportWorkings, ShortRowsKeepTheColumnAligned) {
  const ReportTable t{{"No.", "x", "Mean"}, {"1", "2"}, {"2", "3", "3"}};
  const ReportTable w = AddWorkingsColumn(t, {{}, {"", "", "a"}, {"", "b", "c"}}, "How");
  ASSERT_EQ(w.size(), 3);
  EXPECT_EQ(w[0], (QStringList{"No.", "x", "Mean", "How"}));
  EXPECT_EQ(w[1], (QStringList{"1", "2", "", "a"}));
  EXPECT_EQ(w[2], (QStringList{"2", "3", "3", "b\nc"}));
  EXPECT_TRUE(AddWorkingsColumn({}, {}, "How").isEmpty());
}
