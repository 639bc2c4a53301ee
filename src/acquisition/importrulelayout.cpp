#include "acquisition/importrulelayout.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "acquisition/importarrange.h"
#include "acquisition/importdatalines.h"
#include "acquisition/importrule.h"
#include "acquisition/importsheet.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "app/texts.h"
#include "workbook/cellrules.h"
#include "workbook/cellstyle.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
bool IsSet(int v) { return IsValidInteger(v); }

class ItemReader {
 public:
  ItemReader(const DataLines &lines) : m_lines(lines) {}
  // Field `col` of line o + row - 1; empty when a position is unset or outside the data.
  std::string_view cell(long long o, int col, int row) const {
    if (!IsSet(col) || !IsSet(row)) return {};
    const long long line = o + row - 1;
    if (line < 0 || line >= m_lines.count()) return {};
    return m_lines.fieldUtf8(int(line), col);
  }
  QString text(long long o, int col, int row) const { return StringFromUtf8(cell(o, col, row)); }
  // The name of an item; `buffer` holds it when it is made of two fields.
  std::string_view name(long long o, int col1, int row1, int col2, int row2, std::string &buffer) const {
    const std::string_view first = cell(o, col1, row1);
    if (!IsSet(col2) || !IsSet(row2)) return first;
    buffer.assign(first);
    buffer += " - ";
    buffer += cell(o, col2, row2);
    return buffer;
  }

 private:
  const DataLines &m_lines;
};

const QString &NA() {
  static const QString na = QStringLiteral("N/A");
  return na;
}

// A limit cell: added to or taken from the target when it is a tolerance, else its absolute value.
QString Limit(const QString &cell, bool tolerance, bool targetNumeric, double target, int sign) {
  const QString t = cell.trimmed();
  if (!IsNumericText(t)) return NA();
  const double u = std::fabs(TextToFloatOrMissing(t));
  const double limit = tolerance && targetNumeric ? target + sign * u : u;
  return std::isfinite(limit) ? ShortestText(limit) : NA();  // 1e308 + 1e308 is no limit
}
}  // namespace

bool LayOutItems(Workbook &book, const DataLines &lines, int keptBlockRows, const ImportRuleSettings &s,
                 const QString &addString) {
  BusyScope busy(LangText("ProcessingDataNow"));
  ImportSheet out(SheetKinds::MultiTitle);
  out.sheet().setAddString(addString);

  // Item numbers as the list writes them: "7" counts, "07" or "7.0" do not.
  std::unordered_set<long long> shapeItems;
  for (const QString &v : s.shapeSpecItems) {
    bool ok = false;
    const long long n = v.toLongLong(&ok);
    if (ok && QString::number(n) == v) shapeItems.insert(n);
  }
  const long long k = keptBlockRows;
  const long long shapes = s.shapeSpecItems.size();
  const long long blocks = k > 0 ? lines.count() / k : 0;
  const long long items = shapes + (k - shapes * s.itemAreaRowsShapeSpec) / s.itemAreaRows;
  const ItemReader reader(lines);

  struct Column {
    int col;
    int count;
  };
  std::unordered_map<std::string, Column> columns;  // by the UTF-8 of the name
  std::string nameBuffer, key;
  // Blocks list their items in the same order: the column item j took in the last block is
  // tried first.
  std::vector<std::pair<const std::string *, Column *>> lastOfItem(
      size_t(std::max<long long>(0, std::min<long long>({items, lines.count(), 1 << 20}))));
  long long readings = 0;  // values that are not blank
  long long o = 0;
  // The running offset goes on across blocks; once it is past the last line nothing more is read.
  for (long long b = 0; b < blocks && o < lines.count(); ++b) {
    for (long long j = 1; j <= items && o < lines.count(); ++j) {
      // Name and value first: the target and limits are only read for a name not seen before.
      const bool shape = shapeItems.count(j) > 0;
      std::string_view name, value;
      long long next;
      if (shape) {
        name = reader.name(o, s.itemNameColShapeSpec1, s.itemNameRowShapeSpec1, s.itemNameColShapeSpec2,
                           s.itemNameRowShapeSpec2, nameBuffer);
        value = TrimmedUtf8(reader.cell(o, s.testDataColShapeSpec, s.testDataRowShapeSpec));
        next = o + s.itemAreaRowsShapeSpec;
      } else {
        name = reader.name(o, s.itemNameCol1, s.itemNameRow1, s.itemNameCol2, s.itemNameRow2, nameBuffer);
        value = TrimmedUtf8(reader.cell(o, s.testDataCol, s.testDataRow));
        next = o + s.itemAreaRows;
      }
      auto limits = [&](QString &target, QString &usl, QString &lsl) {
        if (shape) {
          target = QStringLiteral("0.0");
          const QString u = reader.text(o, s.uslColShapeSpec, s.uslRowShapeSpec).trimmed();
          usl = IsNumericText(u) ? u : NA();
          lsl = NA();
          return;
        }
        const QString t = reader.text(o, s.targetCol, s.targetRow).trimmed();
        const bool targetNumeric = IsNumericText(t);
        const double tv = targetNumeric ? TextToFloatOrMissing(t) : 0.0;
        target = targetNumeric ? t : NA();
        usl = IsSet(s.uslCol) && IsSet(s.uslRow)
                  ? Limit(reader.text(o, s.uslCol, s.uslRow), s.uslTol, targetNumeric, tv, +1)
                  : NA();
        lsl = IsSet(s.lslCol) && IsSet(s.lslRow)
                  ? Limit(reader.text(o, s.lslCol, s.lslRow), s.lslTol, targetNumeric, tv, -1)
                  : NA();
      };
      if (!value.empty()) ++readings;
      Column *known = nullptr;
      auto *last = size_t(j - 1) < lastOfItem.size() ? &lastOfItem[size_t(j - 1)] : nullptr;
      if (last && last->first && *last->first == name) {
        known = last->second;
      } else {
        key.assign(name.data(), name.size());
        auto it = columns.find(key);
        if (it != columns.end()) known = &it->second;
        if (known && last) *last = {&it->first, known};
      }
      if (!known) {
        QString target, usl, lsl;
        limits(target, usl, lsl);
        const int c = out.usedCols();
        // An item of the first block takes a value in most blocks: its column is sized once.
        // These columns hold at most one cell a line between them.
        if (b == 0 && c < Sheet::MaxCols)
          out.sheet().columnForWrite(c).reserve(int(std::min<long long>(blocks + 4, lines.count() + 4)));
        out.putRawUtf8(c, 0, name);
        out.putRaw(c, 1, target);
        out.putRaw(c, 2, usl);
        out.putRaw(c, 3, lsl);
        out.putRawUtf8(c, 4, value);
        auto it = columns.emplace(std::string(name), Column{c, 0}).first;
        if (last) *last = {&it->first, &it->second};
      } else {
        known->count += 1;
        out.putRawUtf8(known->col, known->count + 4, value);
      }
      o = next;
      if (out.overflowed()) {
        ShowImportTooLarge();
        return false;
      }
    }
  }
  // No block, or blocks without a single value: nothing to import, and the workbook stays as it was.
  if (readings == 0) return ImportFoundNothing();
  // Styles in one pass once every limit is known, as writing each cell would have given them.
  out.styleAll();
  for (int c = 0; c < out.usedCols(); ++c)
    for (int r = 1; r <= 3; ++r) SetAlignment(out.sheet(), c, r, haRight, vaCenter);
  CommitImportedSheet(book, out.take());
  return true;
}

bool ImportDataFilesByRule(Workbook &book, const QString &ruleText, const QStringList &files) {
  ImportRuleSettings rule;
  if (!ParseImportRule(ruleText, rule)) return false;
  QStringList paths;
  for (const QString &f : files)
    if (!f.trimmed().isEmpty()) paths << f;
  if (paths.isEmpty()) return false;
  QString addString;
  if (paths.size() > 1) {
    const ArrangedFiles arranged = ArrangeFiles(paths);
    if (!arranged.ok) return false;
    paths = arranged.files;
    addString = arranged.addString;
  } else {
    addString = FileTitle(paths.first());
  }
  DataLines lines;
  int kept = rule.recycleAreaRows;
  {
    BusyScope busy(LangText("ProcessingDataNow"));
    for (const QString &p : paths) {
      QString error;
      if (!LoadDataFileLines(p, rule, lines, kept, &error)) {
        ShowInfo(FileOpFailedText(p));
        return false;
      }
    }
  }
  return LayOutItems(book, lines, kept, rule, addString);
}

QString RuleFileFilter(const QString &ruleText) {
  QString ext = QFileInfo(GetKeyValue(ruleText, "SampleFile")).suffix();
  ext = ext.isEmpty() ? QStringLiteral(".txt") : "." + ext;
  return QStringLiteral("%1 (*%2)|*%3").arg(LangText("SourceDataFile"), ext, ext) + "," + LangText("allFile");
}
