#include "workbook/xlsxreader.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <vector>

#include "app/numbertext.h"
#include "workbook/excelvalues.h"
#include "workbook/excelwriter.h"
#include "workbook/excelxml.h"
#include "workbook/excelzip.h"

namespace {

const char *LocalName(const char *name) {
  const char *colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

bool IsLocal(const pugi::xml_node &n, const char *local) {
  return std::strcmp(LocalName(n.name()), local) == 0;
}

// Attribute by local name; with `prefixed`, only an attribute carrying a prefix ("r:id", not "id").
const char *Attr(const pugi::xml_node &n, const char *local, bool prefixed = false) {
  for (pugi::xml_attribute a : n.attributes()) {
    const char *name = a.name();
    if (prefixed && !std::strchr(name, ':')) continue;
    if (std::strcmp(LocalName(name), local) == 0) return a.value();
  }
  return "";
}

// First descendant element with this local name, depth first; a loop rather than recursion, as a
// hostile part may nest elements hundreds of thousands deep.
pugi::xml_node FindLocal(const pugi::xml_node &root, const char *local) {
  pugi::xml_node n = root.first_child();
  while (n) {
    if (n.type() == pugi::node_element) {
      if (IsLocal(n, local)) return n;
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
    }
    while (!n.next_sibling()) {
      n = n.parent();
      if (!n || n == root) return pugi::xml_node();
    }
    n = n.next_sibling();
  }
  return pugi::xml_node();
}

bool LoadSmallXml(ExcelZip &zip, const QString &part, const ExcelReadLimits &limits, pugi::xml_document &doc,
                  QString *error) {
  QByteArray bytes;
  if (!zip.readPart(part, limits.maxSmallPartBytes, bytes, error)) return false;
  // No DTD processing in pugixml: entity declarations are never expanded.
  const pugi::xml_parse_result r =
      doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default & ~pugi::parse_doctype);
  if (!r) {
    if (error) *error = QStringLiteral("damaged %1: %2").arg(part, QString::fromUtf8(r.description()));
    return false;
  }
  return true;
}

struct Relationship {
  QString type;    // the type URI's last segment: "worksheet", "sharedStrings", "officeDocument"
  QString target;  // resolved part name
};

QString RelsPartOf(const QString &part) {
  const int slash = part.lastIndexOf('/');
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Relationships of a part; a missing relationship part gives an empty map.
bool ReadRelationships(ExcelZip &zip, const QString &part, const ExcelReadLimits &limits,
                       QHash<QString, Relationship> &rels, QString *error) {
  const QString relsPart = RelsPartOf(part);
  if (!zip.contains(relsPart)) return true;
  pugi::xml_document doc;
  if (!LoadSmallXml(zip, relsPart, limits, doc, error)) return false;
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
    if (!IsLocal(r, "Relationship")) continue;
    if (QString::fromUtf8(Attr(r, "TargetMode")).compare("External", Qt::CaseInsensitive) == 0) continue;
    Relationship rel;
    const QString type = QString::fromUtf8(Attr(r, "Type"));
    rel.type = type.mid(type.lastIndexOf('/') + 1);
    rel.target = ExcelZip::resolve(part, QString::fromUtf8(Attr(r, "Target")));
    rels.insert(QString::fromUtf8(Attr(r, "Id")), rel);
  }
  return true;
}

// Shared or inline string item (<si>, <is>): the texts of its runs, without phonetic runs. False
// when the text passes `maxChars`.
bool ReadStringItem(QXmlStreamReader &xml, int maxChars, QString &text) {
  text.clear();
  QString run;
  int depth = 1, phonetic = 0;
  while (depth > 0 && !xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        if (xml.name() == u"t" && phonetic == 0) {
          if (!ReadNestedText(xml, maxChars - text.size(), run)) return false;
          text += run;
        } else {
          ++depth;
          if (xml.name() == u"rPh") ++phonetic;
        }
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        if (xml.name() == u"rPh") --phonetic;
        break;
      default:
        break;
    }
  }
  return true;
}

// The shared-string table, one UTF-8 pool.
struct SharedStrings {
  QByteArray pool;
  std::vector<std::pair<uint32_t, uint32_t>> items;
  QString text(int i) const {
    const auto &p = items[size_t(i)];
    return QString::fromUtf8(pool.constData() + p.first, int(p.second));
  }
};

bool ReadSharedStrings(ExcelZip &zip, const QString &part, const ExcelReadLimits &limits, SharedStrings &sst,
                       QString *error) {
  std::unique_ptr<QIODevice> dev = zip.openPart(part, limits.maxEntryBytes, error);
  if (!dev) return false;
  QXmlStreamReader xml(dev.get());
  PrepareXmlReader(xml);
  QString item;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
      if (!ReadStringItem(xml, limits.maxCellChars, item)) {
        if (error)
          *error = QStringLiteral("shared string %1 holds more than %2 characters")
                       .arg(sst.items.size())
                       .arg(limits.maxCellChars);
        return false;
      }
      const QByteArray u = item.toUtf8();
      if (qint64(sst.pool.size()) + u.size() > std::min(limits.maxTextBytes, limits.maxEntryBytes)) {
        if (error) *error = QStringLiteral("shared strings larger than the limit");
        return false;
      }
      sst.items.emplace_back(uint32_t(sst.pool.size()), uint32_t(u.size()));
      sst.pool.append(u);
    }
  }
  if (xml.hasError()) {
    if (error) *error = XmlFailure(xml, dev.get(), part);
    return false;
  }
  return ExcelZip::finishPart(dev.get(), part, error);
}

// Reads one <c> element; `col`/`row` carry the position of the previous cell in.
bool ReadCell(QXmlStreamReader &xml, const SharedStrings &sst, const ExcelReadLimits &limits,
              ImportedWorkbook &book, int &col, int row, QString *error) {
  const QXmlStreamAttributes attrs = xml.attributes();
  const qint64 style = XmlIntAttribute(attrs, u"s", -1);
  const QStringView ref = XmlAttribute(attrs, u"r");
  int c = col + 1, r = row;
  if (!ref.isEmpty() && !ParseCellReference(ref, c, r)) {
    if (error) *error = QStringLiteral("bad cell reference %1").arg(ref.toString());
    return false;
  }
  const QStringView type = XmlAttribute(attrs, u"t");
  QString value, inlineText;
  bool hasValue = false, hasInline = false;
  int depth = 1;
  while (depth > 0 && !xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        if (xml.name() == u"v") {
          if (!ReadNestedText(xml, limits.maxCellChars, value)) {
            if (error) *error = CellTooLongText(c, r, limits.maxCellChars);
            return false;
          }
          hasValue = true;
        } else if (xml.name() == u"is") {
          if (!ReadStringItem(xml, limits.maxCellChars, inlineText)) {
            if (error) *error = CellTooLongText(c, r, limits.maxCellChars);
            return false;
          }
          hasInline = true;
        } else {
          xml.skipCurrentElement();
        }
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      default:
        break;
    }
  }
  col = c;
  QString text;
  if (type == u"s") {
    if (hasValue) {
      bool ok = false;
      const int index = value.trimmed().toInt(&ok);
      if (!ok || index < 0 || size_t(index) >= sst.items.size()) {
        if (error) *error = QStringLiteral("shared string %1 does not exist").arg(value);
        return false;
      }
      text = sst.text(index);
    }
  } else if (type == u"inlineStr") {
    text = hasInline ? inlineText : value;
  } else if (type == u"b") {
    if (hasValue) text = ExcelBooleanText(value.trimmed() != u"0");
  } else if (type == u"str" || type == u"e") {
    text = value;
  } else if (type == u"d") {
    double serial = 0;
    text = ParseIsoDateSerial(value, serial) ? ShortestText(serial) : value;
  } else if (hasValue) {
    text = ExcelNumberText(value);
    // Our own files: a number shows the decimals its format gives ("25.000", not "25").
    if (style >= 0 && size_t(style) < book.styleDecimals.size()) {
      const int d = book.styleDecimals[size_t(style)];
      bool ok = false;
      const double v = value.trimmed().toDouble(&ok);
      if (d > 0 && ok && std::isfinite(v)) text = QString::number(v, 'f', d);
    }
  } else if (hasInline) {
    text = inlineText;
  }
  return book.addCell(c, r, text, limits, error);
}

bool ReadWorksheet(ExcelZip &zip, const QString &part, const SharedStrings &sst,
                   const ExcelReadLimits &limits, ImportedWorkbook &book, QString *error) {
  std::unique_ptr<QIODevice> dev = zip.openPart(part, limits.maxEntryBytes, error);
  if (!dev) return false;
  QXmlStreamReader xml(dev.get());
  PrepareXmlReader(xml);
  int row = -1, col = -1;
  int depth = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType tok = xml.readNext();
    if (tok == QXmlStreamReader::EndElement) {
      --depth;
      continue;
    }
    if (tok != QXmlStreamReader::StartElement) continue;
    const QStringView name = xml.name();
    if (depth == 0 || (depth == 1 && name == u"sheetData")) {
      ++depth;
    } else if (depth == 2 && name == u"row") {
      ++depth;
      const qint64 r = XmlIntAttribute(xml.attributes(), u"r", 0);
      row = r > 0 ? int(std::min<qint64>(r - 1, ImportedSheet::MaxRows)) : row + 1;
      col = -1;
    } else if (depth == 3 && name == u"c") {
      if (!ReadCell(xml, sst, limits, book, col, std::max(row, 0), error)) return false;
    } else {
      xml.skipCurrentElement();  // columns, merged ranges, formatting, drawings
    }
  }
  if (xml.hasError()) {
    if (error) *error = XmlFailure(xml, dev.get(), part);
    return false;
  }
  return ExcelZip::finishPart(dev.get(), part, error);
}

// Decimals of a fixed-point number format ("0.000" -> 3); -1 for any other format.
int FixedDecimals(const QString &code) {
  static const QRegularExpression fixed(QStringLiteral("^0\\.(0+)$"));
  const QRegularExpressionMatch m = fixed.match(code.trimmed());
  return m.hasMatch() ? int(m.capturedLength(1)) : -1;
}

// Per cell style (the index a cell's "s" names), the decimals its number format shows.
bool ReadStyleDecimals(ExcelZip &zip, const QString &part, const ExcelReadLimits &limits,
                       std::vector<int> &decimals, QString *error) {
  pugi::xml_document doc;
  if (!LoadSmallXml(zip, part, limits, doc, error)) return false;
  const pugi::xml_node root = doc.document_element();
  QHash<int, int> byFormat = {{2, 2}, {4, 2}};  // built-in "0.00" and "#,##0.00"
  if (pugi::xml_node fmts = FindLocal(root, "numFmts"))
    for (pugi::xml_node f = fmts.first_child(); f; f = f.next_sibling())
      if (IsLocal(f, "numFmt"))
        byFormat.insert(atoi(Attr(f, "numFmtId")), FixedDecimals(QString::fromUtf8(Attr(f, "formatCode"))));
  if (pugi::xml_node xfs = FindLocal(root, "cellXfs"))
    for (pugi::xml_node x = xfs.first_child(); x; x = x.next_sibling())
      if (IsLocal(x, "xf")) decimals.push_back(byFormat.value(atoi(Attr(x, "numFmtId")), -1));
  return true;
}

// The layout record of a file this program wrote, from its custom properties; empty otherwise.
QString ReadOwnLayout(ExcelZip &zip, const QString &part, const ExcelReadLimits &limits) {
  pugi::xml_document doc;
  if (!LoadSmallXml(zip, part, limits, doc, nullptr)) return QString();
  const pugi::xml_node root = doc.document_element();
  for (pugi::xml_node p = root.first_child(); p; p = p.next_sibling())
    if (IsLocal(p, "property") && QString::fromUtf8(Attr(p, "name")) == QLatin1String(kSheetLayoutProperty))
      return QString::fromUtf8(p.first_child().child_value());
  return QString();
}

}  // namespace

bool ReadXlsxWorkbook(ExcelZip &zip, const ExcelReadLimits &limits, ImportedWorkbook &out, QString *error) {
  // The package's main part, by its relationship; the usual name when the package has none.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  {
    QHash<QString, Relationship> rootRels;
    if (!ReadRelationships(zip, QString(), limits, rootRels, error)) return false;
    for (const Relationship &r : rootRels)
      if (r.type == u"officeDocument") workbookPart = r.target;
    for (const Relationship &r : rootRels)
      if (r.type == u"custom-properties" && zip.contains(r.target))
        out.ownLayout = ReadOwnLayout(zip, r.target, limits);
  }
  if (!zip.contains(workbookPart)) {
    if (error) *error = QStringLiteral("no workbook part in the package");
    return false;
  }
  QHash<QString, Relationship> rels;
  if (!ReadRelationships(zip, workbookPart, limits, rels, error)) return false;
  pugi::xml_document doc;
  if (!LoadSmallXml(zip, workbookPart, limits, doc, error)) return false;
  const pugi::xml_node root = doc.document_element();

  int activeTab = 0;
  if (pugi::xml_node view = FindLocal(root, "workbookView"))
    activeTab = std::max(0, atoi(Attr(view, "activeTab")));

  SharedStrings sst;
  for (const Relationship &r : rels) {
    if (r.type == u"sharedStrings" && zip.contains(r.target)) {
      if (!ReadSharedStrings(zip, r.target, limits, sst, error)) return false;
      break;
    }
  }

  if (!out.ownLayout.isEmpty())
    for (const Relationship &r : rels)
      if (r.type == u"styles" && zip.contains(r.target) &&
          !ReadStyleDecimals(zip, r.target, limits, out.styleDecimals, error))
        return false;

  pugi::xml_node sheets = FindLocal(root, "sheets");
  int tab = 0;
  for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
    if (!IsLocal(s, "sheet")) continue;
    const int thisTab = tab++;
    const QString name = QString::fromUtf8(Attr(s, "name"));
    const auto rel = rels.constFind(QString::fromUtf8(Attr(s, "id", true)));
    // A sheet the package cannot lead to is damage, not an empty sheet: reading on would give
    // fewer sheets, or none, and call that a success.
    if (rel == rels.constEnd()) {
      if (error) *error = QStringLiteral("damaged workbook: sheet \"%1\" has no relationship").arg(name);
      return false;
    }
    if (rel->type != u"worksheet") continue;  // chart, dialog and macro sheets
    if (int(out.sheets.size()) >= limits.maxSheets) {
      if (error) *error = QStringLiteral("too many sheets");
      return false;
    }
    if (thisTab == activeTab) out.activeSheet = int(out.sheets.size());
    out.addSheet(name);
    if (!zip.contains(rel->target)) {
      if (error)
        *error = QStringLiteral("damaged workbook: missing part %1 of sheet \"%2\"").arg(rel->target, name);
      return false;
    }
    if (!ReadWorksheet(zip, rel->target, sst, limits, out, error)) return false;
  }
  if (out.sheets.empty()) {
    if (error) *error = QStringLiteral("nothing readable: the workbook has no worksheet");
    return false;
  }
  return true;
}
