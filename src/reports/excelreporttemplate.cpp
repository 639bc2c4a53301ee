/*
 * Reads a stored report template's key-value text into settings, then lays a data sheet out on
 * pages of the template's form as cell texts keyed by column and row. Positions written as column
 * letters or row numbers become 0-based indices through ParseTemplatePosition. BuildReportPages
 * checks the page and place bounds before anything is filled, then walks item groups by sample
 * groups, writing names, readings, limits and per-item statistics through PageWriter, which counts
 * what lands. MakeReportFileName expands a name pattern and picks the next free sequence number in
 * the target folder. The other functions read the template and pairing sections of a settings file
 * and locate template files.
 */
#include "reports/excelreporttemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/inifile.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "stats/capability.h"
#include "workbook/sheet.h"

namespace {
// The largest position a sheet can hold on either axis; beyond it nothing is written.
constexpr int MaxPosition = 1048575;
// Report sequence numbers; past the last one no name is made.
constexpr long long MaxReportNumber = 999999999;

// A valid integer is clamped into [lo, hi]; anything unparsable gives def. With bounds 1..25, "30"
// gives 25 and "x" gives the default.
int IntOr(const QString &text, int def, int lo, int hi) {
  const int v = TextToIntOrMissing(text.trimmed());
  return IsValidInteger(v) ? std::clamp(v, lo, hi) : def;
}
}  // namespace

// Letters are read as a bijective base-26 column and digits as a 1-based row, each turned 0-based:
// "C" is 3 and gives 2, "AA" is 27 and gives 26, "6" gives 5. Reading stops at the first character
// of another kind, so "C5" counts as column C. A leading minus sign, a lower-case letter or any
// other first character gives -1.
int ParseTemplatePosition(const QString &text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return -1;
  const QChar first = t.at(0);
  if (first >= 'A' && first <= 'Z') {
    long long col = 0;
    for (QChar c : t) {
      if (c < 'A' || c > 'Z') break;
      col = col * 26 + (c.unicode() - 'A' + 1);
      // Stopping as soon as the value passes the sheet's range keeps a long run of letters from
      // growing the count without bound.
      if (col > MaxPosition + 1) return -1;
    }
    return int(col - 1);
  }
  if (first >= '0' && first <= '9') {
    long long n = 0;
    for (QChar c : t) {
      if (c < '0' || c > '9') break;
      n = n * 10 + (c.unicode() - '0');
      if (n > MaxPosition + 1) return -1;
    }
    // "0" names no row and gives -1.
    return n >= 1 ? int(n - 1) : -1;
  }
  return -1;
}

// Letters, then digits, case folded. Each part is capped at MaxPosition + 1 instead of being
// refused, and a missing part becomes 1: "12" gives column 1, row 12, and "" gives 1, 1. Unlike
// ParseTemplatePosition, both results stay 1-based.
void ParseCellRef(const QString &text, int &col, int &row) {
  const QString t = text.trimmed().toUpper();
  int i = 0;
  long long c = 0, r = 0;
  for (; i < t.size() && t[i] >= 'A' && t[i] <= 'Z'; ++i)
    c = std::min<long long>(c * 26 + (t[i].unicode() - 'A' + 1), MaxPosition + 1);
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
    r = std::min<long long>(r * 10 + (t[i].unicode() - '0'), MaxPosition + 1);
  col = c > 0 ? int(c) : 1;
  row = r > 0 ? int(r) : 1;
}

// Flags compare exact letters, so any value other than "H", "S" or "W" keeps the default meaning.
// Numbers are clamped by IntOr, so stdDevBy always stays 1..3, which the method-name lookup in
// BuildReportPages depends on.
ExcelTemplateSettings ParseExcelTemplate(const QString &text) {
  auto key = [&](const char *k, const char *def) {
    return GetKeyValue(text, QString::fromLatin1(k), QString::fromLatin1(def));
  };
  auto pos = [&](const char *k, const char *def) { return ParseTemplatePosition(key(k, def)); };
  ExcelTemplateSettings t;
  t.templateFile = key("TemplateFile", "");
  t.horizontal = key("DataDirection", "V") == "H";
  t.specAsLimits = key("SpecType", "T") == "S";
  t.within = key("CpkType", "O") == "W";
  t.subgroupSize = IntOr(key("SubgroupSize", "5"), 5, 1, 25);
  t.stdDevBy = IntOr(key("StdDevBy", "1"), 1, 1, 3);
  // At most ten text columns. Each is stored as its own nested value "TextCol1".."TextColN", and
  // its keys are read from that nested text.
  const int textCols = IntOr(key("TextColCount", "0"), 0, 0, 10);
  for (int k = 1; k <= textCols; ++k) {
    const QString nested = GetKeyValue(text, QStringLiteral("TextCol%1").arg(k));
    TextColumnSpec c;
    c.from = ParseTemplatePosition(GetKeyValue(nested, "TextColFrom", "1"));
    c.exported = GetKeyValue(nested, "Export", "N") == "Y";
    c.timeCol = GetKeyValue(nested, "TimeCol", "N") == "Y";
    c.to = ParseTemplatePosition(GetKeyValue(nested, "TextColTo", "1"));
    c.timePeriodCell = GetKeyValue(nested, "TimePeriodDestCell").trimmed();
    t.textCols.push_back(c);
  }
  // Counts are at least 1 (spacings at least 0) and never exceed one sheet axis, so the later
  // products of pages and places start from bounded factors.
  t.itemsPerPage = IntOr(key("ItemsPerPage", "1"), 1, 1, MaxPosition);
  t.samplesPerItem = IntOr(key("SamplesPerItem", "5"), 5, 1, MaxPosition);
  t.emptyAfterItems = IntOr(key("EmptyAfterItems", "0"), 0, 0, MaxPosition);
  t.emptyAfterSamples = IntOr(key("EmptyAfterSamples", "0"), 0, 0, MaxPosition);
  // "1" gives position 0 and "-1" gives -1, which means not written.
  t.itemStart = pos("ItemStart", "1");
  t.itemName = pos("ItemName", "1");
  t.target = pos("Target", "-1");
  t.usl = pos("USL", "-1");
  t.lsl = pos("LSL", "-1");
  t.sampleStart = pos("SampleStart", "1");
  t.mean = pos("Mean", "-1");
  t.stdDev = pos("StdDev", "-1");
  t.max = pos("Max", "-1");
  t.min = pos("Min", "-1");
  t.range = pos("Range", "-1");
  t.ca = pos("Ca", "-1");
  t.cp = pos("Cp", "-1");
  t.cpk = pos("Cpk", "-1");
  t.rawDataFileNameCell = key("RawDataFileNameCell", "").trimmed();
  t.subgroupSizeCell = key("SubgroupSizeCell", "").trimmed();
  t.stdDevByCell = key("StdDevByCell", "").trimmed();
  return t;
}

namespace {
// Page-axis positions: the item axis runs along columns with "V", along rows with "H".
struct PageWriter {
  // Both references outlive the writer: the page lives in the output vector, and placed is the
  // single counter shared by every page of the report.
  ReportPage &page;
  bool horizontal;
  long long &placed;
  // A vertical template puts items along columns and fields along rows; a horizontal one swaps
  // them. The count grows only when the page accepts the text, that is, when the place is on the
  // form and the text is not empty.
  void put(long long item, long long field, const QString &text) {
    if (horizontal ? page.put(field, item, text) : page.put(item, field, text)) ++placed;
  }
  // Single cells take an A1 reference, made 0-based here. They are not counted in placed, so a
  // template that fills only single cells still ends as NothingPlaced.
  void putCell(const QString &ref, const QString &text) {
    if (ref.isEmpty()) return;
    int col = 1, row = 1;
    ParseCellRef(ref, col, row);
    page.put(col - 1, row - 1, text);
  }
};

// Every field starts missing, and missing fields are skipped when the statistics are written.
struct ItemStats {
  double max = MissingValue, min = MissingValue, mean = MissingValue, range = MissingValue;
  double stdDev = MissingValue, ca = MissingValue, cp = MissingValue, cpk = MissingValue;
};

// Only numeric readings count; blank or text readings are dropped. With readings 5, 5, 5 the range
// is 0, so the standard deviation is set to 0 without computing it. In overall mode Cp and Cpk are
// then left missing. Within mode always computes from subgroups of the template's size.
ItemStats PageStatistics(const QStringList &samples, double usl, double lsl, const ExcelTemplateSettings &t) {
  std::vector<double> v;
  for (const QString &s : samples)
    if (IsNumericText(s.trimmed())) v.push_back(TextToFloatOrMissing(s.trimmed()));
  ItemStats st;
  if (v.empty()) return st;
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  st.min = *lo;
  st.max = *hi;
  double sum = 0;
  for (double x : v) sum += x;
  st.mean = sum / double(v.size());
  st.range = st.max - st.min;
  st.stdDev = st.range != 0 ? SampleStdDevOrMissing(v) : 0.0;
  st.ca = CapabilityCa(st.mean, lsl, usl);
  if (t.within) {
    const CapabilityResult r = CapabilityFromSubgroups(SeriesView(v), t.subgroupSize, t.stdDevBy, lsl, usl);
    st.cp = r.within.cp;
    st.cpk = r.within.cpk;
  } else if (IsValidValue(st.stdDev) && st.stdDev != 0) {
    const CapabilitySet s = CapabilityIndices(lsl, usl, st.stdDev, st.mean);
    st.cp = s.cp;
    st.cpk = s.cpk;
  }
  return st;
}

// The time period of a page: its first and last time stamps.
QString TimePeriod(const QStringList &times) {
  // Blank stamps are skipped. "8:00", "", "9:00" gives "8:00 ~ 9:00"; a single stamp, or stamps
  // that are all the same, gives that stamp. With none, both ends are empty, and the empty result
  // is not written.
  QString first, last;
  for (const QString &s : times) {
    if (s.trimmed().isEmpty()) continue;
    if (first.isEmpty()) first = s.trimmed();
    last = s.trimmed();
  }
  return first == last ? first : first + QStringLiteral(" ~ ") + last;
}
}  // namespace

// Item columns are the used columns from the first unfrozen one on, except those named as a text
// column's source. Rows from the frozen count on hold readings. Rows 0 to 3 of each item column
// are read as its name, target, USL and LSL.
ReportPages BuildReportPages(const Sheet &sheet, const ExcelTemplateSettings &t) {
  ReportPages out;
  const int C = sheet.usedColCount(), R = sheet.usedRowCount();
  const int Fc = sheet.frozenColCount(), Fr = sheet.frozenRowCount();
  std::vector<int> itemCols;
  for (int c = Fc; c < C; ++c) {
    bool isText = false;
    for (const TextColumnSpec &tc : t.textCols)
      if (tc.from == c) isText = true;
    if (!isText) itemCols.push_back(c);
  }
  const long long NI = (long long)itemCols.size();
  // Both factors are capped by what the sheet holds: with 3 items and 5 items per page, one page
  // holds 3 items. No items, or no reading rows, ends as NoData.
  const long long ipp = std::min<long long>(t.itemsPerPage, NI);
  const long long spi = std::min<long long>(t.samplesPerItem, R - Fr);
  if (ipp <= 0 || spi <= 0) {
    out.status = ReportPages::Status::NoData;
    return out;
  }
  // Ceiling divisions. For example, 23 readings at 5 per item give 5 sample pages, the last with 3
  // readings and 2 empty places, and 7 items at 3 per page give 3 item pages.
  const long long PS = (R - Fr + spi - 1) / spi;
  const long long PI = (NI + ipp - 1) / ipp;
  long long pageCount = 0, itemPlaces = 0, samplePlaces = 0, places = 0;
  if (!InputLimits::ProductWithin(PI, PS, MaxReportPages, pageCount)) {
    out.status = ReportPages::Status::TooManyPages;
    // The pages asked for are reported as a product saturated at LLONG_MAX.
    out.wanted = PI > 0 && PS > LLONG_MAX / PI ? LLONG_MAX : PI * PS;
    return out;
  }
  // Every page visits all its item and sample places, the last ones too.
  if (!InputLimits::ProductWithin(PI, ipp, MaxReportPlaces, itemPlaces) ||
      !InputLimits::ProductWithin(PS, spi, MaxReportPlaces, samplePlaces) ||
      !InputLimits::ProductWithin(itemPlaces, samplePlaces, MaxReportPlaces, places)) {
    // When a check fails part way, the factor not yet computed is still 0, so the places asked for
    // are reported as LLONG_MAX.
    out.status = ReportPages::Status::TooManyPlaces;
    out.wanted = itemPlaces > 0 && samplePlaces > 0 && samplePlaces <= LLONG_MAX / itemPlaces
                     ? itemPlaces * samplePlaces
                     : LLONG_MAX;
    return out;
  }
  out.samplePages = int(PS);
  out.itemPages = int(PI);
  out.pages.resize(size_t(pageCount));
  const QString rawName = sheet.addString().isEmpty() ? QStringLiteral("TempData") : sheet.addString();
  // Steps between neighbouring places: emptyAfterItems 2 puts items at every third position.
  const long long ei = t.emptyAfterItems + 1, es = t.emptyAfterSamples + 1;
  for (long long g = 0; g < PI; ++g)
    for (long long h = 0; h < PS; ++h) {
      // Pages are ordered item group first. With 5 sample pages, item group 1 with sample group 0
      // is page 5.
      PageWriter w{out.pages[size_t(g * PS + h)], t.horizontal, out.placed};
      // No place for the first item (a position past the sheet): no item has one.
      for (long long k = 0; t.itemStart >= 0 && k < ipp && g * ipp + k < NI; ++k) {
        // The test against NI ends the last, shorter item group early.
        const int c = itemCols[size_t(g * ipp + k)];
        const long long a = t.itemStart + ei * k;
        if (t.itemName >= 0) w.put(a, t.itemName, sheet.text(c, 0));
        QStringList samples;
        for (long long i = 0; i < spi; ++i) {
          const long long row = Fr + h * spi + i;
          // Rows past the sheet become empty texts, so positions stay aligned. The page refuses to
          // write them, and the statistics drop them.
          samples << (row < R ? sheet.text(c, int(row)) : QString());
        }
        if (t.sampleStart >= 0)
          for (long long i = 0; i < spi; ++i) w.put(a, t.sampleStart + es * i, samples[int(i)]);
        // The decimals found in this item's readings also format its target, limits and most
        // statistics.
        const QString f = DecimalPattern(TextDecimalPlaces(samples));
        const double target = TextToFloatOrMissing(sheet.text(c, 1).trimmed());
        const double usl = TextToFloatOrMissing(sheet.text(c, 2).trimmed());
        const double lsl = TextToFloatOrMissing(sheet.text(c, 3).trimmed());
        // Limits sharing the target's line move to the next item position.
        long long uPos = a, lPos = a;
        // Only when all three positions are set: if the target shares a line with either limit,
        // both limits move to item position a + 1; if only the two limits share one, the lower
        // limit moves. For example, target 5, USL 5 and LSL 6 put both limits at a + 1.
        if (t.target >= 0 && t.usl >= 0 && t.lsl >= 0) {
          if (t.target == t.usl || t.target == t.lsl)
            uPos = lPos = a + 1;
          else if (t.usl == t.lsl)
            lPos = a + 1;
        }
        const bool targetOk = IsValidValue(target);
        if (t.target >= 0 && targetOk) w.put(a, t.target, FormatFloat(f, target));
        // With "T", tolerances are written as offsets from the target, so they need a valid
        // target. Target 10, USL 10.5 and LSL 9.8 give 0.5 and 0.2.
        if (t.usl >= 0 && IsValidValue(usl)) {
          if (t.specAsLimits)
            w.put(uPos, t.usl, FormatFloat(f, usl));
          else if (targetOk)
            w.put(uPos, t.usl, FormatFloat(f, usl - target));
        }
        if (t.lsl >= 0 && IsValidValue(lsl)) {
          if (t.specAsLimits)
            w.put(lPos, t.lsl, FormatFloat(f, lsl));
          else if (targetOk)
            w.put(lPos, t.lsl, FormatFloat(f, target - lsl));
        }
        const ItemStats st = PageStatistics(samples, usl, lsl, t);
        // The standard deviation gets six decimals and Cp and Cpk get two; the rest follow the
        // readings' pattern.
        const struct {
          int pos;
          double value;
          QString pattern;
        } stats[] = {{t.max, st.max, f},     {t.min, st.min, f},     {t.mean, st.mean, f},
                     {t.range, st.range, f}, {t.ca, st.ca, f},       {t.stdDev, st.stdDev, "0.000000"},
                     {t.cp, st.cp, "0.00"},  {t.cpk, st.cpk, "0.00"}};
        for (const auto &s : stats)
          if (s.pos >= 0 && IsValidValue(s.value)) w.put(a, s.pos, FormatFloat(s.pattern, s.value));
      }
      // Text columns: their values beside the samples, and the page's time period.
      for (const TextColumnSpec &tc : t.textCols) {
        // A source column outside the used columns is skipped.
        if (tc.from < 0 || tc.from >= C) continue;
        QStringList texts;
        for (long long i = 0; i < spi; ++i) {
          const long long row = Fr + h * spi + i;
          texts << (row < R ? sheet.text(tc.from, int(row)) : QString());
        }
        // Exported texts sit at item-axis position tc.to, on the same field positions and spacing
        // as the readings.
        if (tc.exported && tc.to >= 0 && t.sampleStart >= 0)
          for (long long i = 0; i < spi; ++i) w.put(tc.to, t.sampleStart + es * i, texts[int(i)]);
        if (tc.timeCol) w.putCell(tc.timePeriodCell, TimePeriod(texts));
      }
      // These single cells are filled on every page.
      w.putCell(t.rawDataFileNameCell, FileTitle(rawName));
      w.putCell(t.subgroupSizeCell, t.within ? QString::number(t.subgroupSize) : QStringLiteral("0"));
      if (t.within) {
        // Indexed by stdDevBy - 1, which is within 0..2 because parsing clamped stdDevBy.
        static const char *const methods[] = {"ByRange", "ByStdDev", "ByPooledStdDev"};
        w.putCell(t.stdDevByCell, LangText(methods[t.stdDevBy - 1]));
      }
    }
  // Only item-axis writes count. A template whose positions all fall off the form, or whose data
  // are all empty, gives no pages.
  if (out.placed == 0) {
    out.status = ReportPages::Status::NothingPlaced;
    out.pages.clear();
  }
  return out;
}

// "(P12)" is 5 characters, so the form name is cut to 26. The total fits the 31-character limit
// Excel sets on sheet names.
QString ReportSheetName(const QString &formName, int page) {
  const QString suffix = QStringLiteral("(P%1)").arg(page);
  return formName.left(std::max<int>(0, 31 - int(suffix.size()))) + suffix;
}

QStringList ExcelReportTemplateNames(const QString &iniFile) {
  return IniKeyNames(iniFile, ExcelReportTemplatesSection);
}

QString ExcelReportTemplateText(const QString &iniFile, const QString &name, bool *found) {
  return IniReadNamedValue(iniFile, ExcelReportTemplatesSection, name, found);
}

// Each "key=value" line contributes its trimmed value, but only when the value contains the pair
// separator. Lines without "=" are skipped.
QStringList DataFileToExcelReportPairs(const QString &iniFile) {
  QStringList pairs;
  for (const QString &line : IniReadSection(iniFile, DataFileToExcelReportSection)) {
    const int eq = line.indexOf('=');
    if (eq < 0) continue;
    const QString pair = line.mid(eq + 1).trimmed();
    if (pair.contains(QLatin1String(PairSeparator))) pairs << pair;
  }
  return pairs;
}

QString ExcelTemplateFolder() { return UserDataFolder(QStringLiteral("ExcelTemplates")); }

QString ResolveExcelTemplate(const QString &fileName) {
  return FileInFolder(ExcelTemplateFolder(), fileName);
}

// A pattern without "%n" becomes its title plus "_%n.xls", so a sequence number is always added.
// Each marker replaces only its first occurrence.
QString MakeReportFileName(const QString &rawName, const QString &templateFile, const QString &dir,
                           const QString &patternIn, const QDateTime &now) {
  QString name = patternIn;
  if (!name.contains(QLatin1String("%n"))) name = FileTitle(name) + QStringLiteral("_%n.xls");
  auto first = [&](const char *from, const QString &to) {
    const int i = name.indexOf(QLatin1String(from));
    if (i >= 0) name.replace(i, 2, to);
  };
  // A mark no name brings in holds the place of the number until the rest is filled.
  const QString mark(2, QChar(0xFFFF));
  first("%n", mark);
  first("%N", mark);
  // Names come from sheets and files: only their title goes in, never a folder.
  const QString raw = FileTitle(rawName), form = FileTitle(templateFile), date = DateStamp(now, false);
  first("%s", raw);
  first("%S", raw);
  first("%t", form);
  first("%T", form);
  first("%d", date);
  first("%D", date);
  // Slashes and NULs become "_" after substitution, so a substituted text cannot add a folder to
  // the name.
  name.replace('/', '_').replace('\\', '_').replace(QChar(0), '_');
  // The report is an Office Open XML workbook: it is named ".xlsx" whatever the pattern ends in
  // ("report_%n.xls" gives "report_01.xlsx"), and reports saved under either extension count in the
  // sequence.
  auto stem = [](const QString &f) {
    if (f.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return f.left(f.size() - 5);
    if (f.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) return f.left(f.size() - 4);
    return f;
  };
  name = stem(name);
  const QString ext = QStringLiteral(".xlsx");
  const int q = name.indexOf(mark);
  if (q < 0) return JoinPath(dir, name + ext);
  const QString head = name.left(q), tail = name.mid(q + 2);
  // The sequence follows the highest number already there (two digits or more); a name that is
  // not head + digits + tail is someone else's file and does not count.
  long long highest = 0;
  // Hidden and system files are scanned too, so they take part in the sequence.
  for (const QString &file : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QString f = stem(file);
    // A file left unchanged by stem has neither extension. The size test asks for at least two
    // characters between head and tail.
    if (f == file || f.size() < name.size() || !f.startsWith(head) || !f.endsWith(tail)) continue;
    const QStringView number = QStringView(f).mid(head.size(), f.size() - head.size() - tail.size());
    long long n = 0;
    // Only runs of two or more digits count. With head "rep_": "rep_07.xlsx" counts as 7,
    // "rep_123.xls" as 123, and "rep_7.xls" is ignored.
    bool digits = number.size() >= 2;
    for (QChar c : number) digits = digits && c >= '0' && c <= '9';
    if (digits && InputLimits::ParseBoundedInt(number, 0, MaxReportNumber, n)) highest = std::max(highest, n);
  }
  // Never an existing name, under either extension: a report never replaces another file.
  auto taken = [&](long long n) {
    // Padded to two digits: 7 gives "07" and 123 gives "123". A broken symbolic link is not
    // reported by exists but still counts as taken through isSymLink.
    const QString base = head + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + tail;
    for (const char *e : {".xlsx", ".xls", ".XLSX", ".XLS"})
      if (QFileInfo::exists(JoinPath(dir, base + e)) || QFileInfo(JoinPath(dir, base + e)).isSymLink())
        return true;
    return false;
  };
  // When the highest number is already the last one, the search starts again at 1 and looks for a
  // gap.
  long long next = highest < MaxReportNumber ? highest + 1 : 1;
  while (next <= MaxReportNumber && taken(next)) ++next;
  // Every number from the start up to the last one is taken.
  if (next > MaxReportNumber) return QString();
  name = head + QStringLiteral("%1").arg(next, 2, 10, QLatin1Char('0')) + tail;
  name += ext;
  return JoinPath(dir, name);
}
