/*
 * Parses a data-file import rule, a text of key and value entries, into ImportRuleSettings.
 * ParseImportRule first resets the settings to their defaults. It then reads every integer key,
 * rejects block counts below their minimum, expands the InvalidRows and ShapeSpecItems
 * expressions, and finally reads the text and "Y" flag keys. ExpandRowList turns a list such as
 * "2,5-7" into "2,5,6,7" while capping the entry count at MaxExpandedRows. removedBlockRows later
 * reduces the expanded invalid rows to the sorted row numbers inside one block. Rule texts come
 * from an ini section, and sample files sit in a user data folder.
 */
#include "acquisition/importrule.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <limits>
#include <set>

#include "app/inifile.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "app/texts.h"

namespace {

bool IsSet(int v) { return IsValidInteger(v); }
}  // namespace

// The optional cell coordinates and the second shape-spec name pair start as MissingInt, so a rule
// that leaves them empty keeps them unset. The other shape-spec fields listed here start at 1.
ImportRuleSettings::ImportRuleSettings()
    : itemNameCol2(MissingInt),
      itemNameRow2(MissingInt),
      targetCol(MissingInt),
      targetRow(MissingInt),
      uslCol(MissingInt),
      uslRow(MissingInt),
      lslCol(MissingInt),
      lslRow(MissingInt),
      itemAreaRowsShapeSpec(1),
      itemNameColShapeSpec1(1),
      itemNameRowShapeSpec1(1),
      itemNameColShapeSpec2(MissingInt),
      itemNameRowShapeSpec2(MissingInt),
      testDataColShapeSpec(1),
      testDataRowShapeSpec(1),
      uslColShapeSpec(1),
      uslRowShapeSpec(1) {}

// Skips entries that are not integers, drops rows outside 1..blockRows, and merges duplicates
// through the set. The result comes out in ascending order: {"3","1","3","9"} with 5 block rows
// gives {1,3}.
std::vector<int> ImportRuleSettings::removedBlockRows(int blockRows) const {
  std::set<int> rows;
  for (const QString &v : invalidRows) {
    if (!IsIntegerText(v)) continue;
    const int r = TextToIntOrMissing(v);
    if (r >= 1 && r <= blockRows) rows.insert(r);
  }
  return std::vector<int>(rows.begin(), rows.end());
}

namespace {
// A bound of a range: an integer of any size. A run of digits too long for a number still names a
// row, only one too far away to list: it reads as the nearest end of the number line.
enum class Bound { Ok, NotInteger, TooLow, TooHigh };
// "99999999999999999999" reads as TooHigh with the long long maximum, and the same digits with a
// leading '-' read as TooLow with the minimum. "abc" and an empty bound are NotInteger.
Bound ReadBound(const QString &text, long long &value) {
  if (InputLimits::ParseBoundedInt(text, std::numeric_limits<long long>::min(),
                                   std::numeric_limits<long long>::max(), value))
    return Bound::Ok;
  static const QRegularExpression digits(QStringLiteral("^\\s*([+-]?)\\d+\\s*$"));
  const QRegularExpressionMatch m = digits.match(text);
  if (!m.hasMatch()) return Bound::NotInteger;
  value = m.captured(1) == QLatin1String("-") ? std::numeric_limits<long long>::min()
                                              : std::numeric_limits<long long>::max();
  return m.captured(1) == QLatin1String("-") ? Bound::TooLow : Bound::TooHigh;
}
}  // namespace

// Items without a dash are copied as written and are not checked. An item with a dash is a range,
// so "-3" has an empty first bound and fails as a wrong expression, not as too long.
bool ExpandRowList(const QString &text, QString &expanded, bool *tooLong) {
  if (tooLong) *tooLong = false;
  auto fail = [&](bool large) {
    if (tooLong) *tooLong = large;
    return false;
  };
  QStringList out;
  long long total = 0;
  for (const QString &item : SplitCsvRow(text)) {
    const int dash = item.indexOf('-');
    if (dash < 0) {
      // A plain entry counts one toward the cap.
      if (++total > MaxExpandedRows) return fail(true);
      out << item;
      continue;
    }
    long long a = 0, b = 0;
    const Bound first = ReadBound(item.left(dash), a), second = ReadBound(item.mid(dash + 1), b);
    if (first == Bound::NotInteger || second == Bound::NotInteger) return fail(false);
    // A reversed range such as "7-5" is skipped silently. So is a range that starts past every
    // long long or ends before every long long, even when the clamped values would tie.
    if (b < a || (first == Bound::TooHigh && second != Bound::TooHigh) ||
        (second == Bound::TooLow && first != Bound::TooLow))
      continue;
    // A range that is not empty but has a clamped end spans more rows than the cap allows.
    if (first != Bound::Ok || second != Bound::Ok) return fail(true);
    long long count = 0;
    // Checked before a single entry is made: the span itself may overflow a long long.
    if (!InputLimits::RangeCountWithin(a, b, MaxExpandedRows - total, count)) return fail(true);
    total += count;
    // Counted, not compared with b: the step after the largest number would overflow.
    for (long long k = 0; k < count; ++k) out << QString::number(a + k);
  }
  expanded = out.join(',');
  return true;
}

// Returns an empty string on any failure, so a failure looks the same as an empty list.
QString ExpandRowList(const QString &text) {
  QString out;
  return ExpandRowList(text, out) ? out : QString();
}

// The extension is compared without case. "xml" and "xlsm" count as xls, and any other extension,
// or none, gives "txt".
QString DataFormatFromExtension(const QString &path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == "xls" || ext == "xml" || ext == "xlsx" || ext == "xlsm") return QStringLiteral("xls");
  if (ext == "htm" || ext == "html") return QStringLiteral("htm");
  return QStringLiteral("txt");
}

// The list is built once on the first call and returned by reference after that.
const QStringList &ImportRuleKeyOrder() {
  static const QStringList keys = {"DataFormat",
                                   "SampleFile",
                                   "Tab",
                                   "Blank",
                                   "Comma",
                                   "Semicolon",
                                   "Other",
                                   "OtherValue",
                                   "AllAsOne",
                                   "TextFlagIndex",
                                   "TitleRows",
                                   "FooterRows",
                                   "RecycleAreaRows",
                                   "InvalidRows",
                                   "ShapeSpecItems",
                                   "ItemAreaRows",
                                   "ItemNameCol1",
                                   "ItemNameRow1",
                                   "ItemNameCol2",
                                   "ItemNameRow2",
                                   "TestDataCol",
                                   "TestDataRow",
                                   "USLCol",
                                   "USLRow",
                                   "TargetCol",
                                   "TargetRow",
                                   "LSLCol",
                                   "LSLRow",
                                   "ItemAreaRowsShapeSpec",
                                   "ItemNameColShapeSpec1",
                                   "ItemNameRowShapeSpec1",
                                   "ItemNameColShapeSpec2",
                                   "ItemNameRowShapeSpec2",
                                   "TestDataColShapeSpec",
                                   "TestDataRowShapeSpec",
                                   "USLColShapeSpec",
                                   "USLRowShapeSpec",
                                   "USLTol",
                                   "LSLTol"};
  return keys;
}

// On a failure `s` keeps the defaults plus whatever was read before the failing key. Each failure
// shown here displays a message before returning false.
bool ParseImportRule(const QString &ruleText, ImportRuleSettings &s) {
  s = ImportRuleSettings();
  auto text = [&](const char *key, const char *def = "") {
    return GetKeyValue(ruleText, QString::fromLatin1(key), QString::fromLatin1(def));
  };
  // Only the exact text "Y" is true; "y" or "Yes" read as false.
  auto yes = [&](const char *key, const char *def) { return text(key, def) == "Y"; };
  const QString invalid = LangText("InvalidData");
  struct IntKey {
    const char *key;
    const char *def;
    bool optional;
    int *out;
  };
  // An absent key reads as its default, so a missing TitleRows is 0. Entries with an empty default
  // and the optional flag can stay MissingInt.
  const IntKey ints[] = {
      {"TitleRows", "0", false, &s.titleRows},
      {"FooterRows", "0", false, &s.footerRows},
      {"RecycleAreaRows", "1", false, &s.recycleAreaRows},
      {"ItemAreaRows", "1", false, &s.itemAreaRows},
      {"ItemNameCol1", "1", false, &s.itemNameCol1},
      {"ItemNameRow1", "1", false, &s.itemNameRow1},
      {"TestDataCol", "1", false, &s.testDataCol},
      {"TestDataRow", "1", false, &s.testDataRow},
      {"ItemNameCol2", "", true, &s.itemNameCol2},
      {"ItemNameRow2", "", true, &s.itemNameRow2},
      {"TargetCol", "1", true, &s.targetCol},
      {"TargetRow", "1", true, &s.targetRow},
      {"USLCol", "1", true, &s.uslCol},
      {"USLRow", "1", true, &s.uslRow},
      {"LSLCol", "1", true, &s.lslCol},
      {"LSLRow", "1", true, &s.lslRow},
      {"ItemAreaRowsShapeSpec", "1", true, &s.itemAreaRowsShapeSpec},
      {"ItemNameColShapeSpec1", "1", true, &s.itemNameColShapeSpec1},
      {"ItemNameRowShapeSpec1", "1", true, &s.itemNameRowShapeSpec1},
      {"ItemNameColShapeSpec2", "", true, &s.itemNameColShapeSpec2},
      {"ItemNameRowShapeSpec2", "", true, &s.itemNameRowShapeSpec2},
      {"TestDataColShapeSpec", "1", true, &s.testDataColShapeSpec},
      {"TestDataRowShapeSpec", "1", true, &s.testDataRowShapeSpec},
      {"USLColShapeSpec", "1", true, &s.uslColShapeSpec},
      {"USLRowShapeSpec", "1", true, &s.uslRowShapeSpec},
  };
  for (const IntKey &k : ints)
    if (!ParseIntOrMissing(text(k.key, k.def), k.optional, invalid, *k.out)) return false;
  // Counts that divide the file: a block or an item needs at least one line.
  if (s.titleRows < 0 || s.footerRows < 0 || s.recycleAreaRows < 1 || s.itemAreaRows < 1 ||
      (IsSet(s.itemAreaRowsShapeSpec) && s.itemAreaRowsShapeSpec < 1)) {
    ShowInfo(invalid);
    return false;
  }
  // An empty ItemAreaRowsShapeSpec passes the check above and only then becomes 1.
  if (!IsSet(s.itemAreaRowsShapeSpec)) s.itemAreaRowsShapeSpec = 1;

  QString invalidRows, shapeItems;
  bool tooLong = false;
  // Thanks to short-circuiting, only the failing call leaves its value in `tooLong`. That value
  // picks between the row-list-too-long message, which quotes MaxExpandedRows, and the
  // wrong-expression message.
  if (!ExpandRowList(text("InvalidRows"), invalidRows, &tooLong) ||
      !ExpandRowList(text("ShapeSpecItems"), shapeItems, &tooLong)) {
    ShowInfo(tooLong ? LangText("RowListTooLong").arg(MaxExpandedRows) : LangText("WrongExpression"));
    return false;
  }
  // An empty expansion is stored as an empty list.
  s.invalidRows = invalidRows.isEmpty() ? QStringList() : SplitCsvRow(invalidRows);
  s.shapeSpecItems = shapeItems.isEmpty() ? QStringList() : SplitCsvRow(shapeItems);

  s.dataFormat = text("DataFormat").trimmed().toLower();
  s.sampleFile = text("SampleFile");
  s.tab = yes("Tab", "N");
  s.blank = yes("Blank", "N");
  s.comma = yes("Comma", "N");
  s.semicolon = yes("Semicolon", "N");
  s.other = yes("Other", "N");
  s.otherValue = text("OtherValue");
  s.allAsOne = yes("AllAsOne", "N");
  // Forces the value into 0..2, so 5 becomes 2 and -1 becomes 0.
  s.textFlagIndex = std::clamp(TextToIntOrMissing(text("TextFlagIndex", "0")), 0, 2);
  // Unlike the separator flags, the two tolerance flags default to "Y".
  s.uslTol = yes("USLTol", "Y");
  s.lslTol = yes("LSLTol", "Y");
  return true;
}

QStringList DataFileImportRuleNames(const QString &iniFile) {
  return IniKeyNames(iniFile, DataFileImportRulesSection);
}

// Reads one named entry of the rule section; `found` reports whether the entry exists.
QString DataFileImportRuleText(const QString &iniFile, const QString &name, bool *found) {
  return IniReadNamedValue(iniFile, DataFileImportRulesSection, name, found);
}

QString ImportSampleFolder() { return UserDataFolder(QStringLiteral("ImportSamples")); }

// Joins `fileName` to the "ImportSamples" folder under the user data folder.
QString ResolveImportSample(const QString &fileName) { return FileInFolder(ImportSampleFolder(), fileName); }
