// An Excel report the way a user makes one: a template workbook in the template folder, a data
// sheet of items and samples, a template text with positions and page counts; the report is laid
// out in pages and written. A grammar builds a valid package whose XML parts (content types,
// relationships, workbook, form sheet, strings, a drawing) vary element by element, any part may
// be raw bytes or missing, and the data sheet's numbers and the template's counts and positions
// come from edge numbers. Every cell the page model places and every cell of the written report
// must lie on a sheet.
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "../common/fuzzapp.h"
#include "../common/fuzzgrammar.h"
#include "app/texts.h"
#include "reports/excelreportbuild.h"
#include "reports/excelreporttemplate.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
const char *const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";

QString Escaped(const QString &s) { return s.toHtmlEscaped(); }

// A cell reference: valid, at the sheet's last cell, just past it, or broken.
QString CellRef(FuzzGrammar &g) {
  static const char *const kRefs[] = {"A1",
                                      "B2",
                                      "XFD1048576",
                                      "XFE1",
                                      "A1048577",
                                      "A0",
                                      "a1",
                                      "",
                                      "AAAAAAAA1",
                                      "Z99999999999",
                                      "$A$1",
                                      "A-1",
                                      "1A",
                                      "AAAAAAAAAAAAAAAAAAAAAAAA1",
                                      "B99999999999999999999999"};
  if (g.pick(3) == 0) return QString::fromLatin1(kRefs[g.pick(int(std::size(kRefs)))]);
  return ColumnLetters(g.small(0, 30)) + QString::number(g.small(1, 40));
}

QString CellRange(FuzzGrammar &g) {
  return CellRef(g) + (g.pick(4) ? QStringLiteral(":") + CellRef(g) : QString());
}

QString FormSheet(FuzzGrammar &g) {
  QString x = QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"%1\" "
                  "xmlns:r=\"%2\">")
                  .arg(kMain, kRel);
  if (g.flag()) {
    x += QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\"%1/></sheetViews>")
             .arg(g.flag() ? QStringLiteral(" tabSelected=\"1\"") : QString());
  }
  if (g.flag()) x += QStringLiteral("<sheetFormatPr defaultRowHeight=\"15\"/>");
  if (g.flag()) {
    x += QStringLiteral("<cols>");
    for (int i = g.small(0, 3); i > 0; --i)
      x += QStringLiteral("<col min=\"%1\" max=\"%2\" width=\"%3\" customWidth=\"1\"/>")
               .arg(g.intField(1, 20), g.intField(1, 20), g.reading());
    x += QStringLiteral("</cols>");
  }
  if (g.pick(8) != 7) {
    x += QStringLiteral("<sheetData>");
    int row = 0;
    for (int r = g.small(0, 12); r > 0 && !g.empty(); --r) {
      row += g.small(0, 3);
      // Row numbers past the sheet are the raw parts' business; here they stay on it or are broken.
      static const char *const kRowRefs[] = {"0", "-1", "", "x", "1048576", "2.5"};
      const QString rowRef =
          g.pick(6) == 0 ? QString::fromLatin1(kRowRefs[g.pick(6)]) : QString::number(row + 1);
      x += QStringLiteral("<row r=\"%1\"%2>")
               .arg(Escaped(rowRef), g.flag() ? QStringLiteral(" s=\"1\" customFormat=\"1\"") : QString());
      for (int c = g.small(0, 6); c > 0; --c) {
        static const char *const kTypes[] = {
            "", " t=\"s\"", " t=\"n\"", " t=\"str\"", " t=\"inlineStr\"", " t=\"b\"", " t=\"e\""};
        const QString ref = g.pick(4) == 0 ? CellRef(g) : ColumnLetters(g.small(0, 12)) + rowRef;
        x += QStringLiteral("<c r=\"%1\"%2%3>")
                 .arg(Escaped(ref), QString::fromLatin1(kTypes[g.pick(7)]),
                      g.flag() ? QStringLiteral(" s=\"1\"") : QString());
        if (g.pick(4) == 0)
          x += QStringLiteral("<f>%1</f>").arg(Escaped(g.flag() ? "SUM(A1:B2)" : g.text(12)));
        if (g.pick(3) != 0) x += QStringLiteral("<v>%1</v>").arg(Escaped(g.reading()));
        if (g.pick(8) == 0) x += QStringLiteral("<is><t>%1</t></is>").arg(Escaped(g.text(8)));
        x += QStringLiteral("</c>");
      }
      x += QStringLiteral("</row>");
    }
    x += QStringLiteral("</sheetData>");
  }
  if (g.flag()) {
    x += QStringLiteral("<mergeCells>");
    for (int i = g.small(0, 4); i > 0; --i)
      x += QStringLiteral("<mergeCell ref=\"%1\"/>").arg(Escaped(CellRange(g)));
    x += QStringLiteral("</mergeCells>");
  }
  if (g.flag())
    x += QStringLiteral("<pageSetup orientation=\"landscape\" paperSize=\"%1\"/>").arg(g.intField());
  if (g.flag()) x += QStringLiteral("<drawing r:id=\"rId%1\"/>").arg(g.small(0, 3));
  if (g.pick(6) == 0) x += QStringLiteral("<tableParts count=\"1\"><tablePart r:id=\"rId2\"/></tableParts>");
  return x + QStringLiteral("</worksheet>");
}

QString WorkbookPart(FuzzGrammar &g, int sheets) {
  QString x =
      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\"%1\" xmlns:r=\"%2\">")
          .arg(kMain, kRel);
  if (g.flag())
    x += QStringLiteral("<bookViews><workbookView activeTab=\"%1\"/></bookViews>")
             .arg(Escaped(g.intField(0, 3)));
  x += QStringLiteral("<sheets>");
  for (int s = 1; s <= sheets; ++s) {
    static const char *const kNames[] = {"Form", "Data", "O'Brien", "A very long sheet name of 31 c.",
                                         "",     "<&>"};
    const QString name =
        g.pick(4) == 3 ? g.text(40) : QString::fromLatin1(kNames[g.pick(int(std::size(kNames)))]);
    const QString id = g.pick(6) == 5 ? g.text(6) : QStringLiteral("rId%1").arg(s);
    x += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"%3\"/>")
             .arg(Escaped(name), QString::number(s), Escaped(id));
  }
  x += QStringLiteral("</sheets>");
  if (g.flag()) {
    x += QStringLiteral("<definedNames>");
    for (int i = g.small(0, 3); i > 0; --i) {
      const QString local =
          g.flag() ? QStringLiteral(" localSheetId=\"%1\"").arg(Escaped(g.intField(0, 3))) : QString();
      static const char *const kRefers[] = {"'Form'!$A$1:$C$4", "Form!$B$2", "Data!$A$1", "#REF!", "1+1"};
      x += QStringLiteral("<definedName name=\"%1\"%2>%3</definedName>")
               .arg(g.flag() ? QStringLiteral("_xlnm.Print_Area") : QStringLiteral("N%1").arg(i), local,
                    Escaped(g.pick(4) ? QString::fromLatin1(kRefers[g.pick(5)]) : g.text(20)));
    }
    x += QStringLiteral("</definedNames>");
  }
  if (g.flag()) x += QStringLiteral("<calcPr calcId=\"191029\"/>");
  return x + QStringLiteral("</workbook>");
}

QString Relationship(const QString &id, const QString &type, const QString &target) {
  return QStringLiteral("<Relationship Id=\"%1\" Type=\"%2/%3\" Target=\"%4\"/>")
      .arg(id, kRel, type, Escaped(target));
}

QString WorkbookRels(FuzzGrammar &g, int sheets) {
  QString x = QStringLiteral("<?xml version=\"1.0\"?>\n<Relationships xmlns=\"%1\">").arg(kPkgRel);
  for (int s = 1; s <= sheets; ++s) {
    static const char *const kTargets[] = {"worksheets/sheet%1.xml",
                                           "/xl/worksheets/sheet%1.xml",
                                           "../xl/worksheets/sheet%1.xml",
                                           "worksheets/../worksheets/sheet%1.xml",
                                           "",
                                           "worksheets/missing.xml"};
    const int which = g.pick(10);
    const QString target = QString::fromLatin1(kTargets[which < 4 ? 0 : which - 4]).arg(s);
    x += Relationship(QStringLiteral("rId%1").arg(s),
                      g.pick(8) != 7 ? QStringLiteral("worksheet") : QStringLiteral("chartsheet"), target);
  }
  if (g.pick(4) != 3) x += Relationship("rIdS", "sharedStrings", "sharedStrings.xml");
  if (g.flag()) x += Relationship("rIdT", "styles", "styles.xml");
  if (g.pick(6) == 0) x += Relationship("rIdC", "calcChain", "calcChain.xml");
  return x + QStringLiteral("</Relationships>");
}

QString SharedStrings(FuzzGrammar &g) {
  QString x = QStringLiteral("<?xml version=\"1.0\"?>\n<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%3\">")
                  .arg(kMain, Escaped(g.intField()), Escaped(g.intField()));
  for (int i = g.small(0, 6); i > 0; --i)
    x += g.flag() ? QStringLiteral("<si><t>%1</t></si>").arg(Escaped(g.text(12)))
                  : QStringLiteral("<si><r><t xml:space=\"preserve\">%1</t></r><r><t>x</t></r></si>")
                        .arg(Escaped(g.text(6)));
  return x + QStringLiteral("</sst>");
}

QString ContentTypes(FuzzGrammar &g, int sheets) {
  QString x = QStringLiteral(
      "<?xml version=\"1.0\"?>\n<Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
  x += QStringLiteral("<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.%1\"/>")
           .arg(g.pick(4) ? QStringLiteral("openxmlformats-officedocument.spreadsheetml.sheet.main+xml")
                          : QStringLiteral("ms-excel.sheet.macroEnabled.main+xml"));
  for (int s = 1; s <= sheets; ++s)
    x += QStringLiteral(
             "<Override PartName=\"/xl/worksheets/sheet%1.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
             .arg(s);
  x += QStringLiteral(
      "<Override PartName=\"/xl/drawings/drawing1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>");
  return x + QStringLiteral("</Types>");
}

// One part: mostly from the grammar, sometimes raw bytes, sometimes missing.
bool g_rawPart = false;
void AddPart(QuaZip &zip, FuzzGrammar &g, const QString &name, const QString &grammarText) {
  const int how = g.pick(16);  // 0 (also when the input runs out): the grammar's part
  if (how == 15) return;
  if (how == 14) g_rawPart = true;
  const QByteArray bytes = how == 14 ? g.bytes(400) : grammarText.toUtf8();
  QuaZipFile f(&zip);
  if (f.open(QIODevice::WriteOnly, QuaZipNewInfo(name))) f.write(bytes);
  f.close();
}

bool WriteTemplate(FuzzGrammar &g, const QString &path) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdCreate)) return false;
  g_rawPart = false;
  const int sheets = g.small(1, 3);
  AddPart(zip, g, "[Content_Types].xml", ContentTypes(g, sheets));
  AddPart(
      zip, g, "_rels/.rels",
      QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"%1\">%2</Relationships>")
          .arg(kPkgRel, QStringLiteral("<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" Target=\"%2\"/>")
                            .arg(kRel, g.pick(6) ? QStringLiteral("xl/workbook.xml")
                                                 : QStringLiteral("/xl/workbook.xml"))));
  AddPart(zip, g, "xl/workbook.xml", WorkbookPart(g, sheets));
  AddPart(zip, g, "xl/_rels/workbook.xml.rels", WorkbookRels(g, sheets));
  for (int s = 1; s <= sheets; ++s)
    AddPart(zip, g, QStringLiteral("xl/worksheets/sheet%1.xml").arg(s), FormSheet(g));
  AddPart(zip, g, "xl/sharedStrings.xml", SharedStrings(g));
  if (g.flag()) {
    AddPart(zip, g, "xl/worksheets/_rels/sheet1.xml.rels",
            QStringLiteral("<?xml version=\"1.0\"?><Relationships xmlns=\"%1\">%2%3%4</Relationships>")
                .arg(kPkgRel,
                     Relationship("rId1", "drawing",
                                  g.flag() ? "../drawings/drawing1.xml" : "/xl/drawings/drawing1.xml"),
                     g.flag() ? Relationship("rId2", "table", "../tables/table1.xml") : QString(),
                     g.flag() ? QStringLiteral(
                                    "<Relationship Id=\"rId3\" Type=\"%1/hyperlink\" Target=\"http://x/\" "
                                    "TargetMode=\"External\"/>")
                                    .arg(kRel)
                              : QString()));
    AddPart(zip, g, "xl/drawings/drawing1.xml",
            "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"/>");
  }
  zip.close();
  return zip.getZipError() == 0;
}

// A template position on either axis: a column letter, a row number or an edge.
QString Position(FuzzGrammar &g) {
  static const char *const kEdges[] = {"XFD", "XFE", "AMJ", "1048576", "1048577",   "ZZZZ",
                                       "-1",  "0",   "a",   "",        "9999999999"};
  switch (g.pick(4)) {
    case 0:
      return QString::fromLatin1(kEdges[g.pick(int(std::size(kEdges)))]);
    case 1:
      return QString::number(g.small(1, 30));
    default:
      return ColumnLetters(g.small(0, 20));
  }
}

QString TemplateText(FuzzGrammar &g) {
  QString t = SetKeyValue(QString(), "TemplateFile", "form.xlsx");
  t = SetKeyValue(t, "DataDirection", g.flag() ? "H" : "V");
  t = SetKeyValue(t, "SpecType", g.flag() ? "S" : "T");
  t = SetKeyValue(t, "CpkType", g.flag() ? "W" : "O");
  for (const char *k :
       {"SubgroupSize", "StdDevBy", "ItemsPerPage", "SamplesPerItem", "EmptyAfterItems", "EmptyAfterSamples"})
    if (g.flag()) t = SetKeyValue(t, QString::fromLatin1(k), g.intField(0, 8));
  for (const char *k : {"ItemStart", "ItemName", "Target", "USL", "LSL", "SampleStart", "Mean", "StdDev",
                        "Max", "Min", "Range", "Ca", "Cp", "Cpk"})
    if (g.flag()) t = SetKeyValue(t, QString::fromLatin1(k), Position(g));
  for (const char *k : {"RawDataFileNameCell", "SubgroupSizeCell", "StdDevByCell"})
    if (g.flag()) t = SetKeyValue(t, QString::fromLatin1(k), CellRef(g));
  if (g.flag()) {
    const int n = g.small(0, 3);
    t = SetKeyValue(t, "TextColCount", QString::number(n));
    for (int k = 1; k <= n; ++k) {
      QString nested = SetKeyValue(QString(), "TextColFrom", Position(g));
      nested = SetKeyValue(nested, "Export", g.flag() ? "Y" : "N");
      nested = SetKeyValue(nested, "TimeCol", g.flag() ? "Y" : "N");
      nested = SetKeyValue(nested, "TextColTo", Position(g));
      nested = SetKeyValue(nested, "TimePeriodDestCell", CellRef(g));
      t = SetKeyValue(t, QStringLiteral("TextCol%1").arg(k), nested);
    }
  }
  return t;
}

// Items across, samples down under a name, target, USL and LSL row; few enough for a quick input.
void FillDataSheet(FuzzGrammar &g, Sheet &sheet) {
  // Two items of five samples when the input runs out; none now and then.
  const int items = (g.small(0, 8) + 2) % 9, samples = (g.small(0, 24) + 5) % 25;
  for (int c = 0; c < items; ++c) {
    sheet.setText(c, 0, g.flag() ? QStringLiteral("Item%1").arg(c) : g.text(10));
    for (int r = 1; r < 4; ++r)
      if (g.pick(4) != 3) sheet.setText(c, r, g.reading());
    for (int r = 0; r < samples; ++r) sheet.setText(c, 4 + r, g.reading());
  }
  if (g.flag()) sheet.setAddString(g.text(12));
}

// Every cell of every written sheet must lie on a sheet: column XFD and row 1,048,576 at most.
bool CellsOnSheet(const QString &path) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip)) return false;
  static const QRegularExpression ref(QStringLiteral("<c r=\"([A-Z]+)([0-9]+)\""));
  for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
    if (!zip.getCurrentFileName().contains(QLatin1String("/report"))) continue;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString xml = QString::fromUtf8(f.readAll());
    for (auto m = ref.globalMatch(xml); m.hasNext();) {
      const auto hit = m.next();
      const QString col = hit.captured(1);
      if (col.size() > 3 || (col.size() == 3 && col > QLatin1String("XFD")) || hit.captured(2).size() > 7 ||
          hit.captured(2).toLongLong() > 1048576)
        return false;
    }
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QTemporaryDir home;
  static bool once = [] {
    // The template folder, temporary files and settings stay inside this run's folder.
    for (const char *v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"})
      setenv(v, home.path().toLocal8Bit().constData(), 1);
    return true;
  }();
  (void)once;
  RecordingMessageService &messages = FuzzSetUp();
  FuzzGrammar g(data, size);
  const QString folder = ExcelTemplateFolder();
  if (!QDir().mkpath(folder)) return 0;
  const QString form = QDir(folder).filePath(QStringLiteral("form.xlsx"));
  QFile::remove(form);
  if (!WriteTemplate(g, form)) return 0;
  const QString templateText = TemplateText(g);
  Workbook book;
  Sheet *sheet = AddMultiTitleSheet(book);
  FillDataSheet(g, *sheet);

  // The page model on its own: the writer leaves out cells past the sheet, which would hide a
  // model that places them there.
  for (const ReportPage &page : BuildReportPages(*sheet, ParseExcelTemplate(templateText)).pages)
    for (const auto &cell : page.cells)
      if (cell.first.first < 0 || cell.first.first >= FormColumns || cell.first.second < 0 ||
          cell.first.second >= FormRows)
        __builtin_trap();

  const QString out = home.filePath(QStringLiteral("report.xlsx"));
  QFile::remove(out);
  ExcelReportOutput output;
  output.path = out;
  const QString written = BuildExcelReport(*sheet, templateText, output);
  if (written.isEmpty()) {
    // A refusal says why and leaves nothing behind.
    if (messages.infos.isEmpty() || QFile::exists(out) || QFile::exists(out + QStringLiteral(".part")))
      __builtin_trap();
    return 0;
  }
  // A raw form may hold cells off the sheet itself; a form built here holds none, so any such
  // cell was written by the filler.
  if (written != out || !QFile::exists(out) || (!g_rawPart && !CellsOnSheet(out))) __builtin_trap();
  return 0;
}
