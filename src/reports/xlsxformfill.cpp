#include "reports/xlsxformfill.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "app/inputlimits.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "reports/excelreporttemplate.h"
#include "workbook/excelzip.h"
#include "workbook/outputfile.h"

namespace {
constexpr qint64 MaxPartBytes = qint64(256) << 20;
constexpr qint64 MaxPackageBytes = qint64(512) << 20;
constexpr int MaxEntries = 20000;
// A report holds at most this many merged ranges over all its pages, and this much markup.
constexpr long long MaxReportMergedRanges = 1000000;
constexpr long long MaxReportBytes = 256LL << 20;

const char *const kRelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char *const kRelSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
const char *const kCtWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char *const kCtSharedStrings =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
const char *const kCtWorkbook = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char *const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The package as part name -> bytes, in the order of the template.
struct Package {
  QStringList order;
  QHash<QString, QByteArray> parts;
  bool has(const QString &n) const { return parts.contains(n); }
  void set(const QString &n, const QByteArray &b) {
    if (!parts.contains(n)) order << n;
    parts.insert(n, b);
  }
  void remove(const QString &n) {
    parts.remove(n);
    order.removeAll(n);
  }
};

bool ReadPackage(const QString &path, Package &pkg, QString &error) {
  QuaZip zip(path);
  if (!zip.open(QuaZip::mdUnzip)) {
    error = QStringLiteral("%1 is not an Excel workbook (.xlsx)").arg(path);
    return false;
  }
  if (zip.getEntriesCount() > MaxEntries) {
    error = QStringLiteral("%1 holds too many parts").arg(path);
    return false;
  }
  qint64 total = 0;
  for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info)) continue;
    if (info.name.endsWith('/')) continue;
    if (qint64(info.uncompressedSize) > MaxPartBytes ||
        (total += qint64(info.uncompressedSize)) > MaxPackageBytes) {
      error = QStringLiteral("%1 is too large").arg(path);
      return false;
    }
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) {
      error = QStringLiteral("%1: part %2 cannot be read").arg(path, info.name);
      return false;
    }
    QByteArray bytes;
    if (!InputLimits::ReadAtMost(f, MaxPartBytes, bytes)) {
      error = QStringLiteral("%1 is too large").arg(path);
      return false;
    }
    pkg.set(info.name, bytes);
  }
  return true;
}

// Written to an unnamed scratch file, then saved over `path` in one step: nothing is left beside
// the output, a failure leaves the old file as it was.
bool WritePackage(const Package &pkg, const QString &path, QString &error) {
  if (!CheckOutputFile(path, &error)) return false;
  ScratchFile scratch;
  if (!scratch.create(&error)) return false;
  {
    QuaZip zip(scratch.name());
    if (!zip.open(QuaZip::mdCreate)) {
      error = QStringLiteral("%1 cannot be written").arg(path);
      return false;
    }
    for (const QString &name : pkg.order) {
      QuaZipFile f(&zip);
      if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || f.write(pkg.parts.value(name)) < 0) {
        error = QStringLiteral("%1 cannot be written").arg(path);
        f.close();
        zip.close();
        return false;
      }
      f.close();
    }
    zip.close();
    if (zip.getZipError() != 0) {
      error = QStringLiteral("%1 cannot be written").arg(path);
      return false;
    }
  }
  return scratch.copyTo(path, &error);
}

bool Parse(pugi::xml_document &doc, const QByteArray &bytes) {
  return bool(doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                              pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration));
}

QByteArray Save(const pugi::xml_document &doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  const std::string s = out.str();
  return QByteArray(s.data(), qsizetype(s.size()));
}

QString RelsOf(const QString &part) {
  const int slash = part.lastIndexOf('/');
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// The relationship-id attribute of an element, whatever prefix names the namespace.
pugi::xml_attribute RelIdAttr(pugi::xml_node n) {
  for (pugi::xml_attribute a : n.attributes()) {
    const char *name = a.name();
    const char *colon = strchr(name, ':');
    if (colon && strcmp(colon, ":id") == 0) return a;
  }
  return {};
}

bool EndsWith(const char *s, const char *tail) {
  const size_t a = strlen(s), b = strlen(tail);
  return a >= b && strcmp(s + a - b, tail) == 0;
}

QString ColumnName(int col) {
  QString s;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) s.prepend(QChar('A' + (c - 1) % 26));
  return s;
}

// "B12" -> column 1, row 11 (0-based); false for anything else.
bool SplitRef(const char *ref, int &col, int &row) {
  long long c = 0, r = 0;
  const char *p = ref;
  // Stopped past the sheet's last column and row: a long reference would overflow the count.
  for (; *p >= 'A' && *p <= 'Z'; ++p)
    if ((c = c * 26 + (*p - 'A' + 1)) > 16384) return false;
  for (; *p >= '0' && *p <= '9'; ++p)
    if ((r = r * 10 + (*p - '0')) > 1048576) return false;
  if (*p || c < 1 || r < 1) return false;
  col = int(c - 1);
  row = int(r - 1);
  return true;
}

// The shared-string table, extended as texts are written.
class SharedStrings {
 public:
  bool load(const QByteArray &bytes) {
    if (!Parse(m_doc, bytes)) return false;
    m_sst = m_doc.child("sst");
    if (!m_sst) return false;
    for (pugi::xml_node si = m_sst.child("si"); si; si = si.next_sibling("si")) ++m_count;
    return true;
  }
  void create() {
    m_sst = m_doc.append_child("sst");
    m_sst.append_attribute("xmlns") = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  }
  int index(const QString &text) {
    const auto it = m_added.constFind(text);
    if (it != m_added.constEnd()) return *it;
    pugi::xml_node t = m_sst.append_child("si").append_child("t");
    t.append_attribute("xml:space") = "preserve";
    t.text().set(text.toUtf8().constData());
    m_added.insert(text, m_count);
    return m_count++;
  }
  QByteArray save() {
    // The counts are optional; stale ones would only mislead a reader.
    m_sst.remove_attribute("count");
    m_sst.remove_attribute("uniqueCount");
    return Save(m_doc);
  }

 private:
  pugi::xml_document m_doc;
  pugi::xml_node m_sst;
  int m_count = 0;
  QHash<QString, int> m_added;
};

// Gives every row and cell of sheetData its reference, so cells can be found by place. Rows and
// cells that numbering would put past the sheet's last row or column cannot be on a sheet: they go.
void NumberCells(pugi::xml_node sheetData) {
  constexpr int LastRow = 1048576, LastColumn = 16383;  // rows 1-based, columns 0-based
  std::vector<pugi::xml_node> pastTheSheet;
  int nextRow = 1;
  for (pugi::xml_node row = sheetData.child("row"); row; row = row.next_sibling("row")) {
    // A row number past the sheet's last row is as broken as a missing one.
    int r = row.attribute("r").as_int(0);
    if (r < 1 || r > LastRow) {
      r = nextRow;
      row.remove_attribute("r");
      row.append_attribute("r") = r;
    }
    nextRow = r + 1;
    if (r > LastRow) {
      pastTheSheet.push_back(row);
      continue;
    }
    std::vector<pugi::xml_node> pastTheRow;
    int nextCol = 0;
    for (pugi::xml_node c = row.child("c"); c; c = c.next_sibling("c")) {
      int col = 0, rr = 0;
      if (!SplitRef(c.attribute("r").value(), col, rr)) {
        col = nextCol;
        if (col > LastColumn) {
          pastTheRow.push_back(c);
          continue;
        }
        c.remove_attribute("r");
        c.append_attribute("r") = (ColumnName(col) + QString::number(r)).toUtf8().constData();
      }
      nextCol = col + 1;
    }
    for (pugi::xml_node c : pastTheRow) row.remove_child(c);
  }
  for (pugi::xml_node row : pastTheSheet) sheetData.remove_child(row);
}

// The styles of the form's columns: <col min max style> as column -> style, 0-based.
std::map<int, std::pair<int, QByteArray>> ColumnStyles(pugi::xml_node worksheet) {
  std::map<int, std::pair<int, QByteArray>> styles;  // first column -> (last column, style)
  for (pugi::xml_node c : worksheet.child("cols").children("col")) {
    const int min = c.attribute("min").as_int(0), max = c.attribute("max").as_int(0);
    const char *style = c.attribute("style").value();
    if (min >= 1 && max >= min && max <= FormColumns && *style)
      styles[min - 1] = {max - 1, QByteArray(style)};
  }
  return styles;
}

void WriteCell(pugi::xml_node sheetData, std::map<int, pugi::xml_node> &rows,
               const std::map<int, std::pair<int, QByteArray>> &columnStyles, int col, int row,
               const QString &text, SharedStrings &sst) {
  pugi::xml_node r;
  auto it = rows.find(row);
  if (it != rows.end()) {
    r = it->second;
  } else {
    auto after = rows.upper_bound(row);
    r = after == rows.end() ? sheetData.append_child("row")
                            : sheetData.insert_child_before("row", after->second);
    r.append_attribute("r") = row + 1;
    rows.emplace(row, r);
  }
  pugi::xml_node cell;
  pugi::xml_node before;
  for (pugi::xml_node c = r.child("c"); c; c = c.next_sibling("c")) {
    int cc = 0, rr = 0;
    SplitRef(c.attribute("r").value(), cc, rr);
    if (cc == col) {
      cell = c;
      break;
    }
    if (cc > col) {
      before = c;
      break;
    }
  }
  if (!cell) {
    cell = before ? r.insert_child_before("c", before) : r.append_child("c");
    cell.append_attribute("r") = (ColumnName(col) + QString::number(row + 1)).toUtf8().constData();
    // A row's own style applies to cells that are not written yet, else their column's.
    if (pugi::xml_attribute s = r.attribute("s"); s && r.attribute("customFormat").as_bool()) {
      cell.append_attribute("s") = s.value();
    } else if (auto style = columnStyles.upper_bound(col); style != columnStyles.begin()) {
      --style;
      if (col <= style->second.first) cell.append_attribute("s") = style->second.second.constData();
    }
  }
  while (pugi::xml_node child = cell.first_child()) cell.remove_child(child);
  cell.remove_attribute("t");
  const QString t = text.trimmed();
  if (IsNumericText(t)) {
    cell.append_child("v").text().set(ShortestText(TextToFloatOrMissing(t)).toUtf8().constData());
  } else {
    cell.append_attribute("t") = "s";
    cell.append_child("v").text().set(sst.index(text));
  }
}

// The target of a relationship from `fromPart` to `toPart`, relative to the source's folder.
QString RelativeTarget(const QString &fromPart, const QString &toPart) {
  QStringList from = fromPart.split('/');
  from.removeLast();
  const QStringList to = toPart.split('/');
  int common = 0;
  while (common < from.size() && common < to.size() - 1 && from[common] == to[common]) ++common;
  QStringList out;
  for (int i = common; i < from.size(); ++i) out << QStringLiteral("..");
  for (int i = common; i < to.size(); ++i) out << to[i];
  return out.join('/');
}

// "'Form'!$A$1" with the form's name replaced by another sheet's.
QString Requalify(QString formula, const QString &from, const QString &to) {
  auto quoted = [](QString n) { return '\'' + n.replace('\'', QStringLiteral("''")) + '\''; };
  formula.replace(quoted(from) + '!', quoted(to) + '!');
  formula.replace(from + '!', quoted(to) + '!');
  return formula;
}
}  // namespace

bool FillXlsxForm(const QString &templatePath, const std::vector<ReportPage> &pages, const QString &outPath,
                  QString *errorOut) {
  QString error;
  auto fail = [&](const QString &why) {
    if (errorOut) *errorOut = why;
    return false;
  };
  if (pages.empty()) return fail(QStringLiteral("there is nothing to report"));
  Package pkg;
  if (!ReadPackage(templatePath, pkg, error)) return fail(error);

  // The workbook part and its relationships.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  pugi::xml_document rootRels;
  if (Parse(rootRels, pkg.parts.value("_rels/.rels")))
    for (pugi::xml_node r : rootRels.child("Relationships").children("Relationship"))
      if (EndsWith(r.attribute("Type").value(), "/officeDocument"))
        workbookPart = ExcelZip::resolve(QString(), QString::fromUtf8(r.attribute("Target").value()));
  pugi::xml_document wb, wbRels, types;
  if (!Parse(wb, pkg.parts.value(workbookPart)) || !Parse(wbRels, pkg.parts.value(RelsOf(workbookPart))) ||
      !Parse(types, pkg.parts.value("[Content_Types].xml")))
    return fail(QStringLiteral("%1 is not an Excel workbook (.xlsx)").arg(templatePath));
  pugi::xml_node workbook = wb.child("workbook");
  pugi::xml_node sheets = workbook.child("sheets");
  pugi::xml_node relsRoot = wbRels.child("Relationships");
  pugi::xml_node typesRoot = types.child("Types");
  if (!workbook || !sheets || !relsRoot || !typesRoot)
    return fail(QStringLiteral("%1 is not an Excel workbook (.xlsx)").arg(templatePath));

  // The form: the active sheet.
  int active = workbook.child("bookViews").child("workbookView").attribute("activeTab").as_int(0);
  std::vector<pugi::xml_node> sheetList;
  for (pugi::xml_node s : sheets.children("sheet")) sheetList.push_back(s);
  if (sheetList.empty()) return fail(QStringLiteral("%1 has no sheet").arg(templatePath));
  if (active < 0 || active >= int(sheetList.size())) active = 0;
  const pugi::xml_node form = sheetList[size_t(active)];
  const QString formName = QString::fromUtf8(form.attribute("name").value());
  const pugi::xml_attribute formId = RelIdAttr(form);
  QString prefix = QStringLiteral("r");
  if (formId) prefix = QString::fromUtf8(formId.name()).section(':', 0, 0);
  QString formPart;
  QHash<QString, QString> targets;  // relationship id -> part
  for (pugi::xml_node r : relsRoot.children("Relationship"))
    targets.insert(QString::fromUtf8(r.attribute("Id").value()),
                   ExcelZip::resolve(workbookPart, QString::fromUtf8(r.attribute("Target").value())));
  if (formId) formPart = targets.value(QString::fromUtf8(formId.value()));
  pugi::xml_document formDoc;
  if (formPart.isEmpty() || !Parse(formDoc, pkg.parts.value(formPart)) || !formDoc.child("worksheet"))
    return fail(QStringLiteral("the active sheet of %1 is not a worksheet").arg(templatePath));
  NumberCells(formDoc.child("worksheet").child("sheetData"));
  const long long formBytes = pkg.parts.value(formPart).size();

  // Shared strings: the template's table, or a new one.
  SharedStrings sst;
  QString sstPart;
  for (pugi::xml_node r : relsRoot.children("Relationship"))
    if (EndsWith(r.attribute("Type").value(), "/sharedStrings"))
      sstPart = targets.value(r.attribute("Id").value());
  if (sstPart.isEmpty() || !sst.load(pkg.parts.value(sstPart))) {
    if (!sstPart.isEmpty()) return fail(QStringLiteral("%1 has a damaged string table").arg(templatePath));
    sst.create();
    sstPart = ExcelZip::resolve(workbookPart, QStringLiteral("sharedStrings.xml"));
    pugi::xml_node rel = relsRoot.append_child("Relationship");
    rel.append_attribute("Id") = "rIdVaroSst";
    rel.append_attribute("Type") = kRelSharedStrings;
    rel.append_attribute("Target") = "sharedStrings.xml";
    pugi::xml_node o = typesRoot.append_child("Override");
    o.append_attribute("PartName") = ("/" + sstPart).toUtf8().constData();
    o.append_attribute("ContentType") = kCtSharedStrings;
  }

  pugi::xml_document formRels;
  const bool hasFormRels = Parse(formRels, pkg.parts.value(RelsOf(formPart)));
  // Every sheet of the template goes; the copies of the form take their place.
  QStringList dropped;
  for (pugi::xml_node r = relsRoot.first_child(); r;) {
    pugi::xml_node next = r.next_sibling();
    const char *type = r.attribute("Type").value();
    if (EndsWith(type, "/worksheet") || EndsWith(type, "/chartsheet") || EndsWith(type, "/dialogsheet") ||
        EndsWith(type, "/macrosheet") || EndsWith(type, "/calcChain") || EndsWith(type, "/vbaProject")) {
      dropped << targets.value(r.attribute("Id").value());
      relsRoot.remove_child(r);
    }
    r = next;
  }
  for (const QString &p : dropped) {
    pkg.remove(p);
    pkg.remove(RelsOf(p));
  }
  for (pugi::xml_node o = typesRoot.first_child(); o;) {
    pugi::xml_node next = o.next_sibling();
    const QString part = QString::fromUtf8(o.attribute("PartName").value()).mid(1);
    if (dropped.contains(part)) typesRoot.remove_child(o);
    if (QString::fromUtf8(o.attribute("ContentType").value()).contains("macroEnabled.main"))
      o.attribute("ContentType").set_value(kCtWorkbook);
    o = next;
  }

  // The form's own relationships (drawings, comments, page setup) go with every copy; tables
  // cannot be shared and are left out.
  QHash<QString, QString> overrides;  // part -> content type
  for (pugi::xml_node o : typesRoot.children("Override"))
    overrides.insert(QString::fromUtf8(o.attribute("PartName").value()).mid(1),
                     QString::fromUtf8(o.attribute("ContentType").value()));
  QHash<QString, QByteArray> formRelParts;
  if (hasFormRels)
    for (pugi::xml_node r = formRels.child("Relationships").first_child(); r;) {
      pugi::xml_node next = r.next_sibling();
      if (EndsWith(r.attribute("Type").value(), "/table") ||
          EndsWith(r.attribute("Type").value(), "/pivotTable")) {
        formRels.child("Relationships").remove_child(r);
      } else if (strcmp(r.attribute("TargetMode").value(), "External") != 0) {
        const QString part = ExcelZip::resolve(formPart, QString::fromUtf8(r.attribute("Target").value()));
        formRelParts.insert(part, pkg.parts.value(part));
      }
      r = next;
    }
  formDoc.child("worksheet").remove_child("tableParts");
  // Cached results of formulas would show stale values next to the new data.
  for (pugi::xpath_node n : formDoc.select_nodes("//c[f]")) n.node().remove_child("v");

  // Bounds of what is written, before anything is copied: every page repeats the form's merged
  // ranges and related parts, and adds its cells.
  const std::map<int, std::pair<int, QByteArray>> columnStyles = ColumnStyles(formDoc.child("worksheet"));
  {
    long long merged = 0, mergedTotal = 0, perPage = formBytes, cellBytes = 0, total = 0;
    for (pugi::xml_node m : formDoc.child("worksheet").child("mergeCells").children("mergeCell")) {
      (void)m;
      ++merged;
    }
    if (!InputLimits::ProductWithin(merged, (long long)pages.size(), MaxReportMergedRanges, mergedTotal))
      return fail(LangText("ExcelReportTooManyMerged")
                      .replace(QStringLiteral("%1"), QString::number(merged * (long long)pages.size()))
                      .replace(QStringLiteral("%2"), QString::number(MaxReportMergedRanges)));
    for (auto it = formRelParts.constBegin(); it != formRelParts.constEnd(); ++it)
      perPage += it.value().size();
    // A written cell takes its reference, its value or string index and the markup around them.
    for (const ReportPage &page : pages)
      for (const auto &cell : page.cells) cellBytes += 40 + 3 * (long long)cell.second.size();
    const bool within = InputLimits::ProductWithin(perPage, (long long)pages.size(), MaxReportBytes, total) &&
                        InputLimits::SumWithin(total, cellBytes, MaxReportBytes, total);
    if (!within)
      return fail(
          LangText("ExcelReportOutputTooLarge")
              .replace(QStringLiteral("%1"),
                       QString::number(
                           (double(perPage) * double(pages.size()) + double(cellBytes)) / 1048576.0, 'f', 0))
              .replace(QStringLiteral("%2"), QString::number(MaxReportBytes >> 20)));
  }

  // The copies.
  sheets.remove_children();
  const QString sheetFolder = formPart.left(formPart.lastIndexOf('/') + 1);
  for (size_t p = 0; p < pages.size(); ++p) {
    const int page = int(p) + 1;
    const QString name = ReportSheetName(formName, page);
    const QString part = sheetFolder + QStringLiteral("report%1.xml").arg(page);
    const QString rid = QStringLiteral("rIdVaro%1").arg(page);
    pugi::xml_node s = sheets.append_child("sheet");
    s.append_attribute("name") = name.toUtf8().constData();
    s.append_attribute("sheetId") = page;
    s.append_attribute((prefix + ":id").toUtf8().constData()) = rid.toUtf8().constData();
    pugi::xml_node rel = relsRoot.append_child("Relationship");
    rel.append_attribute("Id") = rid.toUtf8().constData();
    rel.append_attribute("Type") = kRelWorksheet;
    rel.append_attribute("Target") = RelativeTarget(workbookPart, part).toUtf8().constData();
    pugi::xml_node o = typesRoot.append_child("Override");
    o.append_attribute("PartName") = ("/" + part).toUtf8().constData();
    o.append_attribute("ContentType") = kCtWorksheet;

    pugi::xml_document doc;
    doc.reset(formDoc);
    pugi::xml_node ws = doc.child("worksheet");
    for (pugi::xml_node v : ws.child("sheetViews").children("sheetView")) {
      v.remove_attribute("tabSelected");
      if (page == 1) v.append_attribute("tabSelected") = 1;
    }
    pugi::xml_node sheetData = ws.child("sheetData");
    if (!sheetData)
      sheetData = ws.insert_child_after(
          "sheetData", ws.child("sheetFormatPr") ? ws.child("sheetFormatPr") : ws.child("cols"));
    if (!sheetData) sheetData = ws.prepend_child("sheetData");
    std::map<int, pugi::xml_node> rows;
    for (pugi::xml_node r : sheetData.children("row")) rows.emplace(r.attribute("r").as_int() - 1, r);
    for (const auto &[at, text] : pages[p].cells)
      if (at.first < FormColumns && at.second < FormRows)
        WriteCell(sheetData, rows, columnStyles, at.first, at.second, text, sst);
    pkg.set(part, Save(doc));

    // Each copy owns copies of the form's related parts; the first keeps the originals.
    if (hasFormRels) {
      pugi::xml_document rels;
      rels.reset(formRels);
      for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
        if (strcmp(r.attribute("TargetMode").value(), "External") == 0) continue;
        const QString src = ExcelZip::resolve(formPart, QString::fromUtf8(r.attribute("Target").value()));
        QString dst = src;
        if (page > 1) {
          const int dot = src.lastIndexOf('.');
          dst = (dot > src.lastIndexOf('/') ? src.left(dot) : src) + QStringLiteral("_p%1").arg(page) +
                (dot > src.lastIndexOf('/') ? src.mid(dot) : QString());
          pkg.set(dst, formRelParts.value(src));
          if (pkg.has(RelsOf(src))) pkg.set(RelsOf(dst), pkg.parts.value(RelsOf(src)));
          if (overrides.contains(src)) {
            pugi::xml_node ov = typesRoot.append_child("Override");
            ov.append_attribute("PartName") = ("/" + dst).toUtf8().constData();
            ov.append_attribute("ContentType") = overrides.value(src).toUtf8().constData();
          }
        } else if (!pkg.has(dst)) {
          pkg.set(dst, formRelParts.value(src));
        }
        r.attribute("Target").set_value(RelativeTarget(part, dst).toUtf8().constData());
      }
      pkg.set(RelsOf(part), Save(rels));
    }
  }

  // Names that belong to the form follow each copy; names of the other sheets go.
  if (pugi::xml_node names = workbook.child("definedNames")) {
    std::vector<pugi::xml_node> old;
    for (pugi::xml_node n : names.children("definedName")) old.push_back(n);
    for (pugi::xml_node n : old) {
      const QString text = QString::fromUtf8(n.text().get());
      pugi::xml_attribute local = n.attribute("localSheetId");
      if (local && local.as_int(-1) == active) {
        for (size_t p = 0; p < pages.size(); ++p) {
          pugi::xml_node copy = names.append_copy(n);
          copy.attribute("localSheetId").set_value(int(p));
          copy.text().set(
              Requalify(text, formName, ReportSheetName(formName, int(p) + 1)).toUtf8().constData());
        }
      } else if (!local && !text.contains('!')) {
        continue;
      }
      names.remove_child(n);
    }
    if (!names.first_child()) workbook.remove_child(names);
  }
  if (pugi::xml_node view = workbook.child("bookViews").child("workbookView")) {
    view.remove_attribute("activeTab");
    view.remove_attribute("firstSheet");
  }
  pugi::xml_node calc = workbook.child("calcPr");
  if (!calc)
    calc = workbook.insert_child_after(
        "calcPr", workbook.child("definedNames") ? workbook.child("definedNames") : sheets);
  calc.remove_attribute("fullCalcOnLoad");
  calc.append_attribute("fullCalcOnLoad") = 1;
  if (!workbook.attribute(("xmlns:" + prefix).toUtf8().constData()))
    workbook.append_attribute(("xmlns:" + prefix).toUtf8().constData()) = kRelNs;

  pkg.set(workbookPart, Save(wb));
  pkg.set(RelsOf(workbookPart), Save(wbRels));
  pkg.set(sstPart, sst.save());
  pkg.set(QStringLiteral("[Content_Types].xml"), Save(types));
  if (!WritePackage(pkg, outPath, error)) return fail(error);
  return true;
}
