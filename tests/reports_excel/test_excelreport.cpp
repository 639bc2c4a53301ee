#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "../common/clirun.h"
#include "../common/englishtexts.h"
#include "../common/keyvaluetext.h"
#include "app/inifile.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/texts.h"
#include "reports/excelreportbuild.h"
#include "reports/excelreporttemplate.h"
#include "reports/xlsxformfill.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
QString Template(const QStringList &items) { return KeyValueText(items); }

// A multi-header sheet of `items` columns "I1".. with target 10, USL 10.05, LSL 9.97 and
// `samples` values; sample s of item i reads i*100 + s.
Sheet *ItemSheet(Workbook &book, int items, int samples) {
  Sheet *s = AddMultiTitleSheet(book);
  const int fc = s->frozenColCount();
  for (int i = 0; i < items; ++i) {
    s->setText(fc + i, 0, QStringLiteral("I%1").arg(i + 1));
    s->setText(fc + i, 1, "10");
    s->setText(fc + i, 2, "10.05");
    s->setText(fc + i, 3, "9.97");
    for (int r = 0; r < samples; ++r)
      s->setText(fc + i, s->frozenRowCount() + r, QString::number((i + 1) * 100 + r + 1));
  }
  s->setAddString("Part1");
  return s;
}

// Runs a short openpyxl script with `args`; its output.
QByteArray Python(const QString &script, const QStringList &args) {
  QProcess p;
  p.start("/usr/bin/python3", QStringList{"-c", script} + args);
  p.waitForFinished(120000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

// A form workbook made by openpyxl: `body` runs with `ws` the active sheet.
QString MakeForm(const QTemporaryDir &dir, const QString &name, const QString &body) {
  const QString path = dir.filePath(name);
  Python(QStringLiteral("import sys, openpyxl\nfrom openpyxl.styles import PatternFill\n"
                        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Form'\n") +
             body + QStringLiteral("\nwb.save(sys.argv[1])\n"),
         {path});
  EXPECT_TRUE(QFileInfo::exists(path)) << name.toStdString();
  return path;
}

// Replaces text in a form's first sheet as stored, for what openpyxl would never write.
void EditFormSheet(const QString &path, const QString &from, const QString &to) {
  Python(
      QStringLiteral("import sys, zipfile\n"
                     "src = zipfile.ZipFile(sys.argv[1]); parts = {n: src.read(n) for n in src.namelist()}\n"
                     "src.close()\n"
                     "n = 'xl/worksheets/sheet1.xml'\n"
                     "assert sys.argv[2].encode() in parts[n]\n"
                     "parts[n] = parts[n].replace(sys.argv[2].encode(), sys.argv[3].encode())\n"
                     "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                     "    [z.writestr(k, b) for k, b in parts.items()]\n"),
      {path, from, to});
}

QByteArray FileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// form.xlsx stored as template "Inspection" (and the given keys) in a settings file of `dir`.
QString StoreInspectionTemplate(const QTemporaryDir &dir, const QStringList &extra = {}) {
  EXPECT_TRUE(QDir().mkpath(ExcelTemplateFolder()));
  QFile::remove(ResolveExcelTemplate("form.xlsx"));
  EXPECT_TRUE(QFile::copy(VAROMET_TEST_DATA "/report/form.xlsx", ResolveExcelTemplate("form.xlsx")));
  const QString ini = dir.filePath("Apps.ini");
  IniWriteString(
      ini, ExcelReportTemplatesSection, "Inspection",
      Template(QStringList{"TemplateFile=form.xlsx", "SpecType=S", "ItemsPerPage=3", "SamplesPerItem=10",
                           "EmptyAfterItems=1", "ItemStart=C", "ItemName=4", "SampleStart=8"} +
               extra));
  return ini;
}

QString PageCell(const ReportPage &p, int col, int row) {
  const auto it = p.cells.find({col, row});
  return it == p.cells.end() ? QString() : it->second;
}

// The written workbook as an independent reader sees it.
QJsonObject ReadBack(const QString &path) {
  const char *script = R"(
import json, sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "cells": {}, "merged": {}, "widths": {}, "fills": {}, "borders": {}, "formats": {}}
for ws in wb.worksheets:
    out["cells"][ws.title] = {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None}
    out["merged"][ws.title] = sorted(str(r) for r in ws.merged_cells.ranges)
    out["widths"][ws.title] = {k: v.width for k, v in ws.column_dimensions.items() if v.width}
    out["fills"][ws.title] = ws["A1"].fill.fgColor.rgb
    out["borders"][ws.title] = ws["C8"].border.left.style
    out["formats"][ws.title] = ws["C8"].number_format
print(json.dumps(out, default=str))
)";
  QProcess p;
  p.start("/usr/bin/python3", {"-c", script, path});
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
}  // namespace

TEST(ExcelReport, PositionsAndCellReferences) {
  const struct {
    const char *text;
    int pos;
  } positions[] = {{"", -1},    {"-1", -1}, {"A", 0},    {"C", 2},  {"Z", 25}, {"AA", 26},
                   {"AB3", 27}, {"6", 5},   {"12x", 11}, {"c", -1}, {"#", -1}, {"0", -1}};
  for (const auto &c : positions) EXPECT_EQ(ParseTemplatePosition(c.text), c.pos) << c.text;
  const struct {
    const char *ref;
    int col, row;
  } refs[] = {{"B3", 2, 3}, {"b12", 2, 12}, {"AA1", 27, 1}, {"", 1, 1}, {"7", 1, 7}, {"D", 4, 1}};
  for (const auto &c : refs) {
    int col = 0, row = 0;
    ParseCellRef(c.ref, col, row);
    EXPECT_EQ(col, c.col) << c.ref;
    EXPECT_EQ(row, c.row) << c.ref;
  }
}

TEST(ExcelReport, ItemsAndSamplesSplitIntoPages) {
  Workbook book;
  const Sheet &s = *ItemSheet(book, 12, 25);
  // Items across from column A, names in row 1, samples from row 2.
  const ReportPages r =
      BuildReportPages(s, ParseExcelTemplate(Template({"ItemsPerPage=5", "SamplesPerItem=10", "ItemStart=A",
                                                       "ItemName=1", "SampleStart=2"})));
  ASSERT_EQ(r.pages.size(), 9u);
  EXPECT_EQ(r.itemPages, 3);
  EXPECT_EQ(r.samplePages, 3);
  // Sheet 2: items 1-5 with samples 11-20; sheet 4: items 6-10 with samples 1-10.
  const ReportPage &p2 = r.pages[1], &p4 = r.pages[3], &p9 = r.pages[8];
  EXPECT_EQ(PageCell(p2, 0, 0), "I1");
  EXPECT_EQ(PageCell(p2, 4, 0), "I5");
  EXPECT_EQ(PageCell(p2, 0, 1), "111");
  EXPECT_EQ(PageCell(p2, 4, 10), "520");
  EXPECT_EQ(PageCell(p4, 0, 0), "I6");
  EXPECT_EQ(PageCell(p4, 0, 1), "601");
  EXPECT_EQ(PageCell(p4, 4, 10), "1010");
  // The last page: items 11-12, samples 21-25, nothing beyond.
  EXPECT_EQ(PageCell(p9, 1, 0), "I12");
  EXPECT_EQ(PageCell(p9, 1, 5), "1225");
  EXPECT_EQ(PageCell(p9, 1, 6), "");
  EXPECT_EQ(PageCell(p9, 2, 0), "");
}

TEST(ExcelReport, PlacesLimitsStatisticsAndSingleCells) {
  EnglishTexts english;
  Workbook book;
  Sheet &s = *ItemSheet(book, 3, 3);
  const int fc = s.frozenColCount(), fr = s.frozenRowCount();
  for (int r = 0; r < 3; ++r) s.setText(fc, fr + r, QStringList{"10.010", "10.020", "9.990"}[r]);
  s.setText(fc + 1, 1, "");  // the second item has no target
  // "V" with ItemStart C and one empty column after each item: C, E, G; samples from row 6.
  const ReportPages v = BuildReportPages(
      s, ParseExcelTemplate(Template(
             {"ItemsPerPage=3", "SamplesPerItem=3", "EmptyAfterItems=1", "ItemStart=C", "ItemName=4",
              "SampleStart=6", "Target=3", "USL=2", "LSL=1", "SpecType=T", "Mean=10", "Max=11", "Range=12",
              "StdDev=13", "Cpk=14", "RawDataFileNameCell=B1", "SubgroupSizeCell=J1", "StdDevByCell=K1"})));
  ASSERT_EQ(v.pages.size(), 1u);
  const ReportPage &p = v.pages[0];
  EXPECT_EQ(PageCell(p, 2, 3), "I1");
  EXPECT_EQ(PageCell(p, 4, 3), "I2");
  EXPECT_EQ(PageCell(p, 6, 3), "I3");
  EXPECT_EQ(PageCell(p, 2, 5), "10.010");
  EXPECT_EQ(PageCell(p, 2, 7), "9.990");
  // Tolerances with the samples' decimals; none without a target.
  EXPECT_EQ(PageCell(p, 2, 2), "10.000");
  EXPECT_EQ(PageCell(p, 2, 1), "0.050");
  EXPECT_EQ(PageCell(p, 2, 0), "0.030");
  EXPECT_EQ(PageCell(p, 4, 1), "");
  EXPECT_EQ(PageCell(p, 4, 0), "");
  EXPECT_EQ(PageCell(p, 2, 9), "10.007");
  EXPECT_EQ(PageCell(p, 2, 10), "10.020");
  EXPECT_EQ(PageCell(p, 2, 11), "0.030");
  EXPECT_EQ(PageCell(p, 2, 12), "0.015275");
  // Cpk = min(10.05 - 10.00667, 10.00667 - 9.97) / (3 * 0.0152753) = 0.80
  EXPECT_EQ(PageCell(p, 2, 13), "0.80");
  EXPECT_EQ(PageCell(p, 1, 0), "Part1");
  EXPECT_EQ(PageCell(p, 9, 0), "0");
  EXPECT_EQ(PageCell(p, 10, 0), "");  // the method only with within capability

  // Target, USL and LSL on one row: the limits go one item position on, LSL over USL.
  const ReportPages one =
      BuildReportPages(s, ParseExcelTemplate(Template({"ItemsPerPage=1", "SamplesPerItem=3", "ItemStart=C",
                                                       "Target=4", "USL=4", "LSL=4", "SpecType=S"})));
  EXPECT_EQ(PageCell(one.pages[0], 2, 3), "10.000");
  EXPECT_EQ(PageCell(one.pages[0], 3, 3), "9.970");
  // "H" turns the page: items down from row 3, fields across.
  const ReportPages h = BuildReportPages(
      s, ParseExcelTemplate(Template({"DataDirection=H", "ItemsPerPage=2", "SamplesPerItem=3", "ItemStart=3",
                                      "ItemName=A", "SampleStart=C", "CpkType=W", "SubgroupSize=3",
                                      "StdDevBy=2", "StdDevByCell=K1", "SubgroupSizeCell=J1"})));
  EXPECT_EQ(PageCell(h.pages[0], 0, 2), "I1");
  EXPECT_EQ(PageCell(h.pages[0], 0, 3), "I2");
  EXPECT_EQ(PageCell(h.pages[0], 4, 2), "9.990");
  EXPECT_EQ(PageCell(h.pages[0], 9, 0), "3");
  EXPECT_EQ(PageCell(h.pages[0], 10, 0), LangText("ByStdDev"));
}

TEST(ExcelReport, SheetNamesAndFileNames) {
  EXPECT_EQ(ReportSheetName("Dimensional inspection sheet", 1), "Dimensional inspection shee(P1)");
  EXPECT_EQ(ReportSheetName("Form", 12), "Form(P12)");
  QTemporaryDir dir;
  for (const char *f : {"Part1_Report_20240101_01.xls", "Part1_Report_20240101_02.xls",
                        "Part1_Report_20240102_07.xls", "Other_Report_20240101_05.xls"}) {
    QFile file(dir.filePath(f));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QDateTime day(QDate(2024, 1, 1), QTime(9, 30));
  EXPECT_EQ(
      QFileInfo(MakeReportFileName("C:/data/Part1.txt", "form.xlsx", dir.path(), "%s_Report_%d_%n.xls", day))
          .fileName(),
      "Part1_Report_20240101_03.xlsx");
  EXPECT_EQ(
      QFileInfo(MakeReportFileName("Part2", "form.xlsx", dir.path(), "%s_Report_%d_%n.xls", day)).fileName(),
      "Part2_Report_20240101_01.xlsx");
  // A pattern without %n gets one; %t is the template's title.
  EXPECT_EQ(QFileInfo(MakeReportFileName("Part2", "form.xlsx", dir.path(), "%t-%s.xls", day)).fileName(),
            "form-Part2_01.xlsx");
  // A raw name never brings a folder into the name.
  EXPECT_EQ(
      QFileInfo(MakeReportFileName("../../etc/x", "f.xlsx", dir.path(), "%s_%n.xlsx", day)).absolutePath(),
      QFileInfo(dir.path()).absoluteFilePath());
}

TEST(ExcelReport, FilledFormKeepsItsLookAndReadsBack) {
  EnglishTexts english;
  ScopedMessageRecorder messages;
  Workbook book;
  ItemSheet(book, 5, 12);
  QTemporaryDir dir;
  const ReportPages pages = BuildReportPages(
      *book.activeSheet(),
      ParseExcelTemplate(Template({"SpecType=S", "ItemsPerPage=3", "SamplesPerItem=10", "EmptyAfterItems=1",
                                   "ItemStart=C", "ItemName=4", "Target=5", "USL=6", "LSL=7", "SampleStart=8",
                                   "Mean=18", "StdDev=19", "Cpk=20", "RawDataFileNameCell=C3"})));
  ASSERT_EQ(pages.pages.size(), 4u);
  const QString out = dir.filePath("report.xlsx");
  QString error;
  ASSERT_TRUE(FillXlsxForm(VAROMET_TEST_DATA "/report/form.xlsx", pages.pages, out, &error))
      << error.toStdString();
  const QJsonObject wb = ReadBack(out);
  const QJsonArray names = wb["sheets"].toArray();
  ASSERT_EQ(names.size(), 4);
  EXPECT_EQ(names[0].toString(), "Dimensional inspection shee(P1)");
  EXPECT_EQ(names[3].toString(), "Dimensional inspection shee(P4)");
  const QJsonObject p1 = wb["cells"]["Dimensional inspection shee(P1)"].toObject();
  const QJsonObject p4 = wb["cells"]["Dimensional inspection shee(P4)"].toObject();
  // The form's own texts, the items as texts, samples and statistics as numbers.
  EXPECT_EQ(p1["A1"].toString(), "Dimensional Inspection Report");
  EXPECT_EQ(p1["A8"].toString(), "Sample 1");
  EXPECT_EQ(p1["B21"].toString(), "=COUNT(C8:H17)");
  EXPECT_EQ(p1["C3"].toString(), "Part1");
  EXPECT_EQ(p1["C4"].toString(), "I1");
  EXPECT_EQ(p1["G4"].toString(), "I3");
  EXPECT_EQ(p1["C5"].toDouble(), 10.0);
  EXPECT_EQ(p1["C6"].toDouble(), 10.0);  // limits and statistics with the samples' decimals
  EXPECT_EQ(p1["C8"].toDouble(), 101.0);
  EXPECT_EQ(p1["C17"].toDouble(), 110.0);
  EXPECT_EQ(p1["C18"].toDouble(), 106.0);
  EXPECT_EQ(p4["C4"].toString(), "I4");
  EXPECT_EQ(p4["C8"].toDouble(), 411.0);
  EXPECT_FALSE(p4.contains("C10"));  // samples 13.. do not exist
  EXPECT_FALSE(p4.contains("G4"));
  // Fills, borders, number formats, merged ranges and widths came along on every copy.
  for (const QJsonValue n : names) {
    const QString name = n.toString();
    EXPECT_EQ(wb["fills"][name].toString(), "FFD9E1F2") << name.toStdString();
    EXPECT_EQ(wb["borders"][name].toString(), "thin") << name.toStdString();
    EXPECT_EQ(wb["formats"][name].toString(), "0.000") << name.toStdString();
    EXPECT_EQ(wb["merged"][name].toArray(), (QJsonArray{"A1:H1", "C3:E3"})) << name.toStdString();
    EXPECT_EQ(wb["widths"][name]["A"].toDouble(), 14.0) << name.toStdString();
  }
  // A file that is no workbook is refused with a reason and writes nothing.
  const QString bad = dir.filePath("bad.xlsx");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a zip");
  f.close();
  EXPECT_FALSE(FillXlsxForm(bad, pages.pages, dir.filePath("never.xlsx"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("never.xlsx")));
}

TEST(ExcelReport, CommandLineFillsAStoredTemplate) {
  QTemporaryDir dir;
  // The template is kept by file name in the per-user template folder.
  ASSERT_TRUE(QDir().mkpath(ExcelTemplateFolder()));
  QFile::remove(ResolveExcelTemplate("form.xlsx"));
  ASSERT_TRUE(QFile::copy(VAROMET_TEST_DATA "/report/form.xlsx", ResolveExcelTemplate("form.xlsx")));
  const QString ini = dir.filePath("Apps.ini");
  IniWriteString(ini, ExcelReportTemplatesSection, "Inspection",
                 Template({"TemplateFile=form.xlsx", "SpecType=S", "ItemsPerPage=3", "SamplesPerItem=10",
                           "EmptyAfterItems=1", "ItemStart=C", "ItemName=4", "SampleStart=8"}));
  IniWriteString(ini, ExcelReportTemplatesSection, "Lost", Template({"TemplateFile=../form.xlsx"}));
  Workbook book;
  ItemSheet(book, 4, 10);
  const QString project = dir.filePath("p.vnx");
  ASSERT_TRUE(SaveProject(book, project));
  const QString reports = dir.filePath("reports");
  for (int i = 0; i < 2; ++i) {
    const CliRun r = RunCli({"excel-report", "--template", "Inspection", "--project", project, "--out",
                             reports, "--settings", ini});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("2 pages")) << r.out.toStdString();
  }
  // Saved under the naming pattern, the second one next in the sequence.
  const QStringList files = QDir(reports).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 2);
  EXPECT_TRUE(files[0].startsWith("Part1_Report_") && files[0].endsWith("_01.xlsx"))
      << files[0].toStdString();
  EXPECT_TRUE(files[1].endsWith("_02.xlsx"));
  EXPECT_EQ(ReadBack(QDir(reports).filePath(files[0]))["sheets"].toArray().size(), 2);
  // A template name that leaves the folder, and an unknown template, are refused.
  EXPECT_NE(RunCli({"excel-report", "--template", "Lost", "--project", project, "--out", reports,
                    "--settings", ini})
                .exitCode,
            0);
  EXPECT_NE(RunCli({"excel-report", "--template", "None", "--project", project, "--out", reports,
                    "--settings", ini})
                .exitCode,
            0);
  EXPECT_EQ(QDir(reports).entryList(QDir::Files).size(), 2);
  QFile::remove(ResolveExcelTemplate("form.xlsx"));
}

// An office suite, where one is installed, opens the report and prints its pages.
TEST(ExcelReport, OfficeSuitePrintsTheFilledForm) {
  const QString office = QStandardPaths::findExecutable("soffice");
  if (office.isEmpty()) GTEST_SKIP() << "no office suite installed";
  EnglishTexts english;
  ScopedMessageRecorder messages;
  Workbook book;
  Sheet *s = AddMultiTitleSheet(book);
  const char *names[] = {"Bore A", "Bore B", "Length", "Width", "Flatness"};
  const double targets[] = {10, 20, 45, 12.5, 0};
  for (int i = 0; i < 5; ++i) {
    s->setText(i, 0, names[i]);
    s->setText(i, 1, ShortestText(targets[i]));
    s->setText(i, 2, ShortestText(targets[i] + 0.05));
    s->setText(i, 3, ShortestText(i == 4 ? 0 : targets[i] - 0.05));
    for (int r = 0; r < 12; ++r)
      s->setText(
          i, 4 + r,
          QString::number(targets[i] + ((r * 7 + i * 3) % 11 - 5) / 500.0 + (i == 4 ? 0.02 : 0), 'f', 3));
  }
  s->setAddString("HOUSING-7 lot 24");
  const ReportPages pages = BuildReportPages(
      *s,
      ParseExcelTemplate(Template({"SpecType=S", "ItemsPerPage=3", "SamplesPerItem=10", "EmptyAfterItems=1",
                                   "ItemStart=C", "ItemName=4", "Target=5", "USL=6", "LSL=7", "SampleStart=8",
                                   "Mean=18", "StdDev=19", "Cpk=20", "RawDataFileNameCell=C3"})));
  QTemporaryDir dir, profile;
  const QString report = dir.filePath("report.xlsx");
  QString error;
  ASSERT_TRUE(FillXlsxForm(VAROMET_TEST_DATA "/report/form.xlsx", pages.pages, report, &error));
  QProcess p;
  p.start(office, {"-env:UserInstallation=file://" + profile.path(), "--headless", "--convert-to", "pdf",
                   "--outdir", dir.path(), report});
  ASSERT_TRUE(p.waitForFinished(180000));
  const QString pdf = dir.filePath("report.pdf");
  ASSERT_TRUE(QFileInfo(pdf).size() > 1000) << p.readAllStandardError().toStdString();
  const QString out = qEnvironmentVariable("VAROMET_PICTURE_DIR");
  if (!out.isEmpty() && !QStandardPaths::findExecutable("pdftoppm").isEmpty())
    QProcess::execute("pdftoppm", {"-png", "-r", "80", pdf, out + "/excel-report"});
}

// A template in the old binary format: converted once where the office suite is installed,
// otherwise refused with a message that says what to do.
TEST(ExcelReport, OldFormatTemplates) {
  EnglishTexts english;
  ScopedMessageRecorder messages;
  ASSERT_TRUE(QDir().mkpath(ExcelTemplateFolder()));
  const QString xls = ResolveExcelTemplate("old-form.xls");
  QFile::remove(xls);
  QFile::remove(ResolveExcelTemplate("old-form.xlsx"));
  QProcess p;
  p.start("/usr/bin/python3",
          {"-c",
           "import sys, xlwt\n"
           "b = xlwt.Workbook(); s = b.add_sheet('Form'); s.write(0, 0, 'Old report form')\n"
           "b.save(sys.argv[1])\n",
           xls});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_TRUE(QFileInfo::exists(xls)) << p.readAllStandardError().toStdString();
  Workbook book;
  const Sheet &s = *ItemSheet(book, 2, 3);
  const QString text = Template({"TemplateFile=old-form.xls", "ItemsPerPage=2", "SamplesPerItem=3",
                                 "ItemStart=B", "ItemName=2", "SampleStart=3"});
  QTemporaryDir dir;
  ExcelReportOutput out;
  out.path = dir.filePath("from-old.xlsx");
  {
    // No office suite on the search path: refused, nothing written.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "");
    EXPECT_TRUE(BuildExcelReport(s, text, out).isEmpty());
    qputenv("PATH", path);
    EXPECT_TRUE(messages.recorder.infos.value(0).contains("old-form.xls"))
        << messages.recorder.infos.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(out.path));
  }
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "no office suite installed";
  EXPECT_EQ(BuildExcelReport(s, text, out), out.path);
  EXPECT_TRUE(QFileInfo::exists(ResolveExcelTemplate("old-form.xlsx")));
  const QJsonObject wb = ReadBack(out.path);
  EXPECT_EQ(wb["sheets"].toArray(), QJsonArray{"Form(P1)"});
  EXPECT_EQ(wb["cells"]["Form(P1)"]["A1"].toString(), "Old report form");
  EXPECT_EQ(wb["cells"]["Form(P1)"]["B2"].toString(), "I1");
  QFile::remove(xls);
  QFile::remove(ResolveExcelTemplate("old-form.xlsx"));
}

// The sequence number follows the highest report of the same name, whatever else lies in the
// folder, and never names a file that is there: a stray "_zz", a report past "_99", an old
// ".xls", a number that cannot grow any more.
TEST(ExcelReport, GeneratedNamesNeverNameAnExistingFile) {
  const struct {
    QStringList files;
    const char *name;
  } cases[] = {
      {{}, "P_R_01.xlsx"},
      {{"P_R_01.xlsx", "P_R_zz.xlsx"}, "P_R_02.xlsx"},
      {{"P_R_99.xlsx"}, "P_R_100.xlsx"},
      {{"P_R_99.xlsx", "P_R_100.xlsx"}, "P_R_101.xlsx"},
      {{"P_R_01.xls", "P_R_02.XLSX", "P_R_7.xlsx", "P_R_08.txt", "P_R_-9.xlsx"}, "P_R_03.xlsx"},
      {{"P_R_999999999.xlsx", "P_R_01.xlsx", "P_R_02.xls"}, "P_R_03.xlsx"},
      {{"P_R_01.xlsx.part", "Q_R_05.xlsx", "P_R_05.xlsx.bak"}, "P_R_01.xlsx"},
  };
  const QDateTime day(QDate(2024, 1, 1), QTime(9, 30));
  for (const auto &c : cases) {
    QTemporaryDir dir;
    for (const QString &f : c.files) WriteBytes(dir.filePath(f), f.toUtf8());
    const QString made = MakeReportFileName("P", "form.xlsx", dir.path(), "%s_R_%n.xls", day);
    EXPECT_EQ(QFileInfo(made).fileName(), c.name) << c.files.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(made)) << made.toStdString();
  }
  // A raw name with the characters of the pattern does not move the number's place.
  QTemporaryDir dir;
  EXPECT_EQ(QFileInfo(MakeReportFileName("A??%n", "f.xlsx", dir.path(), "%s_%n.xlsx", day)).fileName(),
            "A??%n_01.xlsx");
}

// Reports saved by the command line never replace or remove a file of the folder: the next
// number follows "_99" and skips a stray "_zz"; partial files of other programs stay; "--out"
// naming another format is refused instead of becoming a folder.
TEST(ExcelReport, CommandLineLeavesEveryExistingFileAsItWas) {
  QTemporaryDir dir;
  const QString ini = StoreInspectionTemplate(dir);
  IniWriteString(ini, "Application", "ExcelReportFileName", "%s_Report_%n.xls");
  Workbook book;
  ItemSheet(book, 4, 10);
  const QString project = dir.filePath("p.vnx");
  ASSERT_TRUE(SaveProject(book, project));
  const QString reports = dir.filePath("reports");
  ASSERT_TRUE(QDir().mkpath(reports));
  const QStringList existing{"Part1_Report_01.xlsx",       "Part1_Report_zz.xlsx", "Part1_Report_99.xlsx",
                             "Part1_Report_100.xlsx.part", "X.xlsx.part",          "notes.txt"};
  QMap<QString, QByteArray> before;
  for (const QString &f : existing) {
    WriteBytes(QDir(reports).filePath(f), "kept: " + f.toUtf8());
    before.insert(f, FileBytes(QDir(reports).filePath(f)));
  }
  for (const char *expected : {"Part1_Report_100.xlsx", "Part1_Report_101.xlsx"}) {
    const CliRun r = RunCli({"excel-report", "--template", "Inspection", "--project", project, "--out",
                             reports, "--settings", ini});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(expected)) << r.out.toStdString();
    EXPECT_EQ(ReadBack(QDir(reports).filePath(expected))["sheets"].toArray().size(), 2) << expected;
  }
  // An explicit report file beside another program's partial file of the same name.
  WriteBytes(dir.filePath("given.xlsx.part"), "someone else's");
  const CliRun given = RunCli({"excel-report", "--template", "Inspection", "--project", project, "--out",
                               dir.filePath("given.xlsx"), "--settings", ini});
  ASSERT_EQ(given.exitCode, 0) << given.err.toStdString();
  EXPECT_EQ(FileBytes(dir.filePath("given.xlsx.part")), "someone else's");
  // Neither a folder nor an .xlsx file: refused, nothing made, the file that is there untouched.
  for (const QString &out : {dir.filePath("report.xls"), QDir(reports).filePath("notes.txt")}) {
    const CliRun r = RunCli(
        {"excel-report", "--template", "Inspection", "--project", project, "--out", out, "--settings", ini});
    EXPECT_EQ(r.exitCode, 1) << out.toStdString();
    EXPECT_TRUE(r.err.contains(".xlsx")) << r.err.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("report.xls")));
  for (const QString &f : existing)
    EXPECT_EQ(FileBytes(QDir(reports).filePath(f)), before[f]) << f.toStdString();
  EXPECT_EQ(QDir(reports).entryList(QDir::Files).size(), existing.size() + 2);
  QFile::remove(ResolveExcelTemplate("form.xlsx"));
}

// Pages, and the places of items and samples that every page visits, are counted before
// anything is laid out; a template that puts nothing of the sheet on its form is refused too.
TEST(ExcelReport, PagesAndPlacesAreBoundedBeforeLayout) {
  using Status = ReportPages::Status;
  Workbook book;
  // Two cells 16,384 items and 1,000,002 samples apart.
  Sheet &far = *AddMultiTitleSheet(book);
  ASSERT_EQ(far.frozenColCount(), 0);  // items from the first column
  far.setText(far.frozenColCount(), 0, "first");
  far.setText(far.frozenColCount() + 16383, far.frozenRowCount() + 1000001, "1");
  // 3,000 items by 1,000 samples on one page.
  Sheet &wide = *AddMultiTitleSheet(book);
  wide.setText(wide.frozenColCount(), wide.frozenRowCount(), "1");
  wide.setText(wide.frozenColCount() + 2999, wide.frozenRowCount() + 999, "2");
  Sheet &p500 = *ItemSheet(book, 2, 500);
  Sheet &p501 = *ItemSheet(book, 2, 501);
  const QStringList one{"ItemsPerPage=1", "SamplesPerItem=1", "ItemStart=A", "ItemName=1", "SampleStart=2"};
  const struct {
    const Sheet *sheet;
    QStringList keys;
    Status status;
    long long pages, wanted;
  } cases[] = {
      {&far, one, Status::TooManyPages, 0, 16384LL * 1000002},
      {&p500, one, Status::Ok, 1000, 0},
      {&p501, one, Status::TooManyPages, 0, 1002},
      {&wide, {"ItemsPerPage=3000", "SamplesPerItem=1000"}, Status::TooManyPlaces, 0, 3000000},
      {&p500, {"ItemsPerPage=2", "SamplesPerItem=500", "ItemStart=XFD", "SampleStart=2"}, Status::Ok, 1, 0},
      {&p500,
       {"ItemsPerPage=2", "SamplesPerItem=500", "ItemStart=XFE", "SampleStart=2"},
       Status::NothingPlaced,
       0,
       0},
      {&p500,
       {"DataDirection=H", "ItemsPerPage=2", "SamplesPerItem=500", "ItemStart=1048577", "ItemName=A",
        "SampleStart=C", "RawDataFileNameCell=A1"},
       Status::NothingPlaced,
       0,
       0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keys.join(' ').toStdString());
    const ReportPages r = BuildReportPages(*c.sheet, ParseExcelTemplate(Template(c.keys)));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ((long long)r.pages.size(), c.pages);
    if (c.wanted) {
      EXPECT_EQ(r.wanted, c.wanted);
    }
  }
}

// The same refusals through the command line and the form filler: a message, exit 1 and no
// file; merged ranges and the size of what would be written are bounded before any copy.
TEST(ExcelReport, OversizedReportsWriteNothing) {
  EnglishTexts english;
  ScopedMessageRecorder messages;
  QTemporaryDir dir;
  const QString ini = StoreInspectionTemplate(dir);
  IniWriteString(ini, ExcelReportTemplatesSection, "OnePerPage",
                 Template({"TemplateFile=form.xlsx", "ItemsPerPage=1", "SamplesPerItem=1", "ItemStart=C",
                           "ItemName=4", "SampleStart=8"}));
  Workbook book;
  ItemSheet(book, 100, 1000);  // 100,000 pages of one sample
  const QString project = dir.filePath("big.vnx");
  ASSERT_TRUE(SaveProject(book, project));
  const QString reports = dir.filePath("reports");
  const CliRun r = RunCliWithin1GB({"excel-report", "--template", "OnePerPage", "--project", project, "--out",
                                    reports, "--settings", ini});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("100000 pages")) << r.err.toStdString();
  EXPECT_TRUE(QDir(reports).isEmpty());

  // 2,000 merged ranges on 600 pages; a 400 KB form sheet on 1,000 pages.
  const QString merged =
      MakeForm(dir, "merged.xlsx",
               "for i in range(2000):\n    ws.merge_cells(start_row=i + 1, start_column=1, "
               "end_row=i + 1, end_column=2)");
  const QString large = MakeForm(dir, "large.xlsx",
                                 "for r in range(1, 1001):\n    for c in range(1, 13):\n"
                                 "        ws.cell(row=r, column=c, value=r * 100 + c)");
  const struct {
    QString form;
    int pages;
    const char *said;
  } cases[] = {{merged, 600, "1200000 merged ranges"}, {large, 1000, "MB"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<ReportPage> pages(size_t(c.pages));
    for (ReportPage &p : pages) p.put(2, 2, "1.5");
    const QString out = dir.filePath("never.xlsx");
    QString error;
    EXPECT_FALSE(FillXlsxForm(c.form, pages, out, &error));
    EXPECT_TRUE(error.contains(c.said)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    // Within the bounds the same form fills.
    pages.resize(10);
    EXPECT_TRUE(FillXlsxForm(c.form, pages, out, &error)) << error.toStdString();
    QFile::remove(out);
  }
  QFile::remove(ResolveExcelTemplate("form.xlsx"));
}

// The form is laid out for item sheets: on a single-header sheet the first readings would stand
// in for target and limits, on a study sheet for items; a template whose positions all lie
// outside a worksheet would give blank pages. Each is refused with a message and writes nothing.
TEST(ExcelReport, OnlyItemSheetsOnTheFormMakeReports) {
  QTemporaryDir dir;
  const QString ini = StoreInspectionTemplate(dir);
  IniWriteString(ini, ExcelReportTemplatesSection, "Outside",
                 Template({"TemplateFile=form.xlsx", "ItemsPerPage=3", "SamplesPerItem=10", "ItemStart=XFE",
                           "ItemName=4", "SampleStart=8", "RawDataFileNameCell=C3"}));
  Workbook book;
  Sheet *single = AddSingleTitleSheet(book);
  single->setText(0, 0, "Diameter");
  for (int r = 1; r <= 12; ++r) single->setText(0, r, QString::number(10 + r / 100.0));
  // A study sheet of 2 appraisers, 3 parts, 2 trials.
  Sheet *grr = AddSheet(book, "GRR", SheetKinds::MSAForm, false, false, 0, 0);
  grr->setText(8, 1, "2");
  grr->setText(8, 2, "3");
  grr->setText(8, 3, "2");
  ItemSheet(book, 4, 10);
  const QString project = dir.filePath("kinds.vnx");
  ASSERT_TRUE(SaveProject(book, project));
  const QString reports = dir.filePath("reports");
  const struct {
    const char *sheet, *templ, *said;
  } cases[] = {
      {"0", "Inspection", "multi-header"}, {"1", "Inspection", "multi-header"}, {"2", "Outside", "outside"}};
  for (const auto &c : cases) {
    const CliRun r = RunCli({"excel-report", "--template", c.templ, "--project", project, "--sheet", c.sheet,
                             "--out", reports, "--settings", ini});
    EXPECT_EQ(r.exitCode, 1) << c.sheet;
    EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
    EXPECT_TRUE(QDir(reports).entryList(QDir::Files).isEmpty()) << c.sheet;
  }
  const CliRun ok = RunCli({"excel-report", "--template", "Inspection", "--project", project, "--sheet", "2",
                            "--out", reports, "--settings", ini});
  EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  QFile::remove(ResolveExcelTemplate("form.xlsx"));
}

// A cell the form does not have takes its row's style when the row has one, else its column's:
// a yellow "0.000" column stays yellow and "0.000" where the readings go.
TEST(ExcelReport, NewCellsTakeTheirColumnsStyle) {
  QTemporaryDir dir;
  const QString form = MakeForm(dir, "styled.xlsx",
                                "from openpyxl.styles import Font\n"
                                "ws.column_dimensions['C'].fill = PatternFill('solid', fgColor='FFFFFF00')\n"
                                "ws.column_dimensions['C'].number_format = '0.000'\n"
                                "ws.row_dimensions[5].fill = PatternFill('solid', fgColor='FF00B0F0')\n"
                                "ws['A1'] = 'Form'");
  std::vector<ReportPage> pages(1);
  const std::pair<int, int> places[] = {{2, 29}, {3, 29}, {2, 4}};
  for (const auto &[col, row] : places) pages[0].put(col, row, "1.5");
  const QString out = dir.filePath("styled-report.xlsx");
  QString error;
  ASSERT_TRUE(FillXlsxForm(form, pages, out, &error)) << error.toStdString();
  const QJsonObject cells = QJsonDocument::fromJson(Python(QStringLiteral(R"py(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps({r: [ws[r].value, ws[r].fill.fgColor.rgb if ws[r].fill.fill_type else None, ws[r].number_format]
                  for r in ("C30", "D30", "C5")}))
)py"),
                                                           {out}))
                                .object();
  EXPECT_EQ(cells["C30"].toArray(), (QJsonArray{1.5, "FFFFFF00", "0.000"}));
  EXPECT_EQ(cells["D30"].toArray(), (QJsonArray{1.5, QJsonValue(), "General"}));
  EXPECT_EQ(cells["C5"].toArray()[1].toString(), "FF00B0F0");
}

// A form cell whose reference runs past any sheet (more letters or digits than a count holds) is
// renumbered like any broken reference, never read as some other cell.
TEST(ExcelReport, OverlongCellReferencesInTheFormAreRenumbered) {
  QTemporaryDir dir;
  const QString form = MakeForm(dir, "longrefs.xlsx", "ws['A1'] = 'first'\nws['B1'] = 'second'");
  EditFormSheet(form, "r=\"A1\"", "r=\"AAAAAAAAAAAAAAAAAAAAAAAA1\"");
  EditFormSheet(form, "r=\"B1\"", "r=\"B99999999999999999999999\"");
  std::vector<ReportPage> pages(1);
  pages[0].put(2, 4, "1.5");
  const QString out = dir.filePath("longrefs-report.xlsx");
  QString error;
  ASSERT_TRUE(FillXlsxForm(form, pages, out, &error)) << error.toStdString();
  const QJsonObject cells = QJsonDocument::fromJson(Python(QStringLiteral(R"py(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps({r: ws[r].value for r in ("A1", "B1", "C5")}))
)py"),
                                                           {out}))
                                .object();
  EXPECT_EQ(cells["A1"].toString(), "first");
  EXPECT_EQ(cells["B1"].toString(), "second");
  EXPECT_EQ(cells["C5"].toDouble(), 1.5);
}

// Rows the form numbers past the sheet's last row (a row after row 1048576 without a number of its
// own) cannot be on a sheet: the filled form leaves them out instead of writing cells off the sheet.
TEST(ExcelReport, FormRowsPastTheLastRowAreLeftOut) {
  QTemporaryDir dir;
  const QString form = MakeForm(dir, "lastrow.xlsx", "ws['A1'] = 'first'");
  EditFormSheet(form, "</sheetData>",
                "<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><t>last</t></is></c></row>"
                "<row><c t=\"inlineStr\"><is><t>past</t></is></c></row></sheetData>");
  std::vector<ReportPage> pages(1);
  pages[0].put(2, 4, "1.5");
  const QString out = dir.filePath("lastrow-report.xlsx");
  QString error;
  ASSERT_TRUE(FillXlsxForm(form, pages, out, &error)) << error.toStdString();
  const QByteArray xml = Python(QStringLiteral(R"py(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(b''.join(z.read(n) for n in z.namelist() if n.startswith('xl/worksheets/')).decode())
)py"),
                                {out});
  EXPECT_TRUE(xml.contains("r=\"A1048576\"")) << "the last row stays";
  EXPECT_FALSE(xml.contains("1048577")) << "nothing past it";
  EXPECT_FALSE(xml.contains("past"));
}
