/*
 * Turns study data into analysis requests. It reads the program's form sheets cell by cell at the
 * positions the form builders use, and reads imported tables whose first row is a header. The
 * table readers find columns through StudyColumns and give each distinct label an index in order
 * of first appearance with Labels. They store readings sparsely in LabelledReadings, keyed by
 * three indices, then check limits, duplicates and completeness before expanding them into the
 * dense nested vectors the requests hold. Each reader stops at the first problem and returns false
 * with its message in error.
 */
#include "workbook/studyinputs.h"

#include <QHash>
#include <QSet>

#include "app/inputlimits.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "workbook/sheet.h"
#include "workbook/studyforms.h"
#include "workbook/studysheets.h"
#include "workbook/workbookops.h"

namespace {
// --- Forms ---------------------------------------------------------------------------------------

bool NumberCell(const Sheet &s, int col, int row, double &out) {
  // out is written before the validity check, so on a false result it can hold a missing value.
  const QString t = s.text(col, row).trimmed();
  if (!IsNumericText(t)) return false;
  out = TextToFloatOrMissing(t);
  return IsValidValue(out);
}

QString CellName(const Sheet &s, int col, int row) {
  return ColumnHeadingText(s, col) + RowHeadingText(s, row);
}

QString NoBrackets(QString t) {
  t.remove('[');
  t.remove(']');
  return t;
}

// Reads back the cells PutHeader writes. The decimals follow the same rule as the forms'
// DecimalsPattern: text that is not an integer, or a number outside 0..15, gives 3.
StudyFormHeader ReadHeader(const Sheet &s) {
  StudyFormHeader h;
  h.number = s.text(2, 1);
  h.instrumentId = s.text(2, 2);
  h.instrumentName = s.text(2, 3);
  h.analyst = s.text(5, 1);
  h.analysisTime = NoBrackets(s.text(5, 2));
  h.description = s.text(5, 4);
  const QString t = s.text(5, 3).trimmed();
  const int d = IsIntegerText(t) ? TextToIntOrMissing(t) : 3;
  h.decimals = d >= 0 && d <= 15 ? d : 3;
  return h;
}

// --- Tables --------------------------------------------------------------------------------------

// Labels in order of first appearance.
struct Labels {
  QStringList names;
  QHash<QString, int> index;
  // Returns the index a name already has; otherwise it appends the name. Indices run densely from
  // 0, so they serve directly as vector positions. Names compare exactly, so "A" and "a" are two
  // labels.
  int add(const QString &name) {
    auto it = index.constFind(name);
    if (it != index.constEnd()) return *it;
    names << name;
    index.insert(name, int(names.size()) - 1);
    return int(names.size()) - 1;
  }
  int size() const { return int(names.size()); }
};

// Readings by three labels (a study's first, second and third factor), each combination given
// once. The counts are bounded by the form limits before anything of their product is allocated.
template <class V>
struct LabelledReadings {
  // Label sets for the first, second and third factor; their indices are the parts of each key.
  Labels axes[3];
  // Only the combinations given so far are stored, so a reading that is never given stays absent
  // and is not a zero.
  QHash<quint64, V> values;

  // Packs the three indices into 21 bits each. Keys stay distinct while every index is between 0
  // and 2^21 − 1. For example, Key(1,2,3) is 2^42 + 2·2^21 + 3.
  static quint64 Key(int a, int b, int c) { return (quint64(a) << 42) | (quint64(b) << 21) | quint64(c); }
  bool has(int a, int b, int c) const { return values.contains(Key(a, b, c)); }
  // False when the combination was given before.
  bool put(int a, int b, int c, V v) {
    const quint64 key = Key(a, b, c);
    if (values.contains(key)) return false;
    values.insert(key, v);
    return true;
  }
  // The first combination without a reading; false when all are there. No reading is given
  // twice, so as many as the product of the counts means complete: checked before walking them.
  bool firstMissing(int &a, int &b, int &c) const {
    // When ProductWithin yields the full product of the three label counts and it equals the
    // number of stored readings, every combination is present, because put never stores one twice.
    // For example, 3 × 5 × 2 = 30 with 30 readings needs no walk.
    long long ab = 0, abc = 0;
    const qsizetype given = values.size();
    if (InputLimits::ProductWithin(axes[0].size(), axes[1].size(), given, ab) &&
        InputLimits::ProductWithin(ab, axes[2].size(), given, abc) && abc == given)
      return false;
    // Every reading before the first missing one is there: this walk ends within the readings.
    for (a = 0; a < axes[0].size(); ++a)
      for (b = 0; b < axes[1].size(); ++b)
        for (c = 0; c < axes[2].size(); ++c)
          if (!has(a, b, c)) return true;
    return false;
  }
  // Every caller builds the cube only after firstMissing has returned false, so each cell receives
  // a reading that was actually given.
  std::vector<std::vector<std::vector<V>>> cube() const {
    std::vector<std::vector<std::vector<V>>> out(
        size_t(axes[0].size()),
        std::vector<std::vector<V>>(size_t(axes[1].size()), std::vector<V>(size_t(axes[2].size()))));
    for (int a = 0; a < axes[0].size(); ++a)
      for (int b = 0; b < axes[1].size(); ++b)
        for (int c = 0; c < axes[2].size(); ++c)
          out[size_t(a)][size_t(b)][size_t(c)] = values.value(Key(a, b, c));
    return out;
  }
};

// Row 0 over the used columns, trimmed and lower-cased. Blank headers remain as empty entries, so
// positions match column indices.
QStringList Header(const Sheet &s) {
  QStringList h;
  for (int c = 0; c < s.usedColCount(); ++c) h << s.text(c, 0).trimmed().toLower();
  return h;
}

// Only the header's columns are checked, so text beyond them does not stop a row from counting as
// blank.
bool BlankRow(const Sheet &s, int row, int columns) {
  for (int c = 0; c < columns; ++c)
    if (!s.text(c, row).trimmed().isEmpty()) return false;
  return true;
}

// A reading: false for a blank cell (error left empty) or one that is not a number (error set).
bool Value(const Sheet &s, int col, int row, double &v, QString &error) {
  // error is set only for a non-empty cell that is not a number. Callers use an empty error to
  // recognise a blank cell and write their own message naming the reading. A cell holding "abc" in
  // row index 4 gives: row 5: "abc" is not a number.
  const QString t = s.text(col, row).trimmed();
  if (t.isEmpty()) return false;
  if (!IsNumericText(t) || !IsValidValue(TextToFloatOrMissing(t))) {
    error = QStringLiteral("row %1: \"%2\" is not a number").arg(row + 1).arg(t);
    return false;
  }
  v = TextToFloatOrMissing(t);
  return true;
}

// The accepted header names of some roles, and the options naming other headers, for the message
// of a header that fits no layout.
QString Roles(const StudyColumns &cols, std::initializer_list<StudyRole> roles) {
  // Joins each role's describe text with commas, for the layout message.
  QStringList parts;
  for (StudyRole r : roles) parts << cols.describe(r);
  return parts.join(", ");
}
QString Options(std::initializer_list<StudyRole> roles) {
  QStringList parts;
  for (StudyRole r : roles) parts << StudyColumns::option(r);
  return parts.join(", ");
}

// "tester A, sample P1, trial 2" of a GRR table.
QString GRRWhere(const LabelledReadings<double> &r, int t, int p, int k) {
  // Names the reading by the labels as they were read, not by their indices.
  return QStringLiteral("tester %1, sample %2, trial %3")
      .arg(r.axes[0].names[t], r.axes[1].names[p], r.axes[2].names[k]);
}
}  // namespace

bool ReadGRRForm(const Sheet &s, GRRStudyInput &input, QString &error) {
  StudyCounts counts;
  // The counts come from the sheet's own count cells. Every form reader starts this way, and every
  // form reader fails when they are out of their limits.
  if (!ReadStudyCounts(s, 1, counts, error)) return false;
  const int testers = counts.testers, samples = counts.samples, trials = counts.trials;
  // The multiplier scales every variation, and a tolerance cell with text in it was meant to be
  // used: neither is replaced by a default.
  GRRRequest &r = input.request;
  r.tolerance = MissingValue;
  // The coefficient at (2,4) must be a positive number. The tolerance at (10,2) may be empty, and
  // then stays MissingValue.
  if (!ReadPositiveNumber(s.text(2, 4), r.coefficient)) {
    error = StudyCellError(s, 2, 4) + '\n' + LangText("GRRCoefficient");
    return false;
  }
  if (!s.text(10, 2).trimmed().isEmpty() && !ReadPositiveNumber(s.text(10, 2), r.tolerance)) {
    error = StudyCellError(s, 10, 2) + '\n' + LangText("GRRTolerance");
    return false;
  }
  // The data is indexed [tester][sample][trial] and sized before reading, so each cell is read
  // straight into place.
  r.data.assign(testers, std::vector<std::vector<double>>(samples, std::vector<double>(trials)));
  for (int t = 0; t < testers; ++t)
    for (int p = 0; p < samples; ++p)
      for (int k = 0; k < trials; ++k)
        if (!NumberCell(s, GRRReadingCol(p), GRRReadingRow(t, trials, k), r.data[t][p][k])) {
          error = LangText("DataNotEnough") + '\n' +
                  StudyCellError(s, GRRReadingCol(p), GRRReadingRow(t, trials, k));
          return false;
        }
  // The ANOVA word in any case selects ANOVA; any other text, an empty cell included, selects the
  // range method.
  r.useAnova = s.text(10, 1).trimmed().compare(GRRMethodAnovaText, Qt::CaseInsensitive) == 0;
  input.header = ReadHeader(s);
  r.decimals = input.header.decimals;
  return true;
}

bool ReadLinearityForm(const Sheet &s, LinearityStudyInput &input, QString &error) {
  StudyCounts counts;
  if (!ReadStudyCounts(s, 1, counts, error)) return false;
  const int samples = counts.samples, trials = counts.trials;
  LinearityInput &r = input.request;
  // The significance level at (8,1) is required and must be a number.
  if (!NumberCell(s, 8, 1, r.alpha)) {
    error = StudyCellError(s, 8, 1) + '\n' + LangText("LBSignificance");
    return false;
  }
  // An empty cell: no process variation. Anything else must be one (never -999 or 0 read as
  // "none", nor a negative one read by its size).
  r.processVariation = -999;
  if (!s.text(2, 4).trimmed().isEmpty() && !ReadPositiveNumber(s.text(2, 4), r.processVariation)) {
    error = StudyCellError(s, 2, 4) + '\n' + LangText("LBProcessVariation");
    return false;
  }
  // references holds the row-6 cell of each sample's column, and measurements is indexed
  // [sample][trial]. Both are filled in place.
  r.references.assign(samples, 0);
  r.measurements.assign(samples, std::vector<double>(trials));
  for (int p = 0; p < samples; ++p) {
    if (!NumberCell(s, LBReadingCol(p), 6, r.references[p])) {
      error = LangText("DataNotEnough") + '\n' + StudyCellError(s, LBReadingCol(p), 6);
      return false;
    }
    for (int k = 0; k < trials; ++k)
      if (!NumberCell(s, LBReadingCol(p), LBReadingRow(k), r.measurements[p][k])) {
        error = LangText("DataNotEnough") + '\n' + StudyCellError(s, LBReadingCol(p), LBReadingRow(k));
        return false;
      }
  }
  input.header = ReadHeader(s);
  return true;
}

bool ReadType1Form(const Sheet &s, Type1Request &request, QString &error) {
  StudyCounts counts;
  if (!ReadStudyCounts(s, 1, counts, error)) return false;
  Type1Settings &st = request.settings;
  const struct {
    int col, row;
    double *out;
  } settings[] = {{8, 1, &st.reference}, {8, 2, &st.tolerance}, {2, 4, &st.percent}, {10, 1, &st.spread}};
  for (const auto &c : settings)
    if (!NumberCell(s, c.col, c.row, *c.out)) {
      error = LangText("InvalidDataCell").arg(s.caption(), CellName(s, c.col, c.row));
      return false;
    }
  // readings is cleared first because the loop only appends to it. Blank reading rows are skipped,
  // so fewer readings than the count, or none at all, can be returned.
  request.readings.clear();
  for (int i = 0; i < counts.samples; ++i) {
    const int row = Type1ReadingRow(i);
    if (s.text(Type1ReadingCol, row).trimmed().isEmpty()) continue;
    double v = 0;
    if (!NumberCell(s, Type1ReadingCol, row, v)) {
      error = LangText("InvalidDataCell").arg(s.caption(), CellName(s, Type1ReadingCol, row));
      return false;
    }
    request.readings.push_back(v);
  }
  return true;
}

bool ReadAgreementForm(const Sheet &s, AgreementRequest &request, QString &error) {
  StudyCounts counts;
  if (!ReadStudyCounts(s, 1, counts, error)) return false;
  const int appraisers = counts.testers, parts = counts.samples, trials = counts.trials;
  QStringList categories;
  // SkipEmptyParts drops empty pieces but not blank ones, hence the trim check. Duplicates are
  // dropped, so "Good, Bad, Good," gives Good and Bad.
  for (const QString &c : s.text(2, 4).split(',', Qt::SkipEmptyParts)) {
    if (c.trimmed().isEmpty() || categories.contains(c.trimmed())) continue;
    // The check comes before adding, so the first distinct category past MaxAgreementCategories is
    // the one that fails.
    if (categories.size() == MaxAgreementCategories) {
      error = StudyCellError(s, 2, 4) + '\n' + LangText("StudyCountRange").arg(2).arg(MaxAgreementCategories);
      return false;
    }
    categories << c.trimmed();
  }
  // Fewer than two distinct categories are refused.
  if (categories.size() < 2) {
    error = LangText("AgreementNoCategories");
    return false;
  }
  // A rating must equal a category exactly after trimming, since indexOf compares with case. out
  // becomes that category's index.
  auto rating = [&](int col, int row, int &out) {
    const QString t = s.text(col, row).trimmed();
    out = int(categories.indexOf(t));
    if (out >= 0) return true;
    error = t.isEmpty() ? LangText("AgreementEmptyRating").arg(s.caption(), CellName(s, col, row))
                        : LangText("AgreementBadRating")
                              .arg(t, s.caption(), CellName(s, col, row), categories.join(", "));
    return false;
  };
  // The standard is optional, but all of it or none.
  std::vector<int> standard;
  // Counts the standard cells that are filled. If any is, every part needs one, and the first
  // blank one fails with the empty-rating message.
  int given = 0;
  for (int p = 0; p < parts; ++p)
    given += !s.text(AgreementPartCol(p), AgreementStandardRow).trimmed().isEmpty();
  if (given > 0) {
    standard.resize(parts);
    for (int p = 0; p < parts; ++p)
      if (!rating(AgreementPartCol(p), AgreementStandardRow, standard[p])) return false;
  }
  // The data is indexed [appraiser][part][trial]. The loops go row by row and then across the
  // parts, so the first bad cell reported is the leftmost one in the topmost failing row.
  AgreementData data(appraisers, std::vector<std::vector<int>>(parts, std::vector<int>(trials)));
  for (int a = 0; a < appraisers; ++a)
    for (int k = 0; k < trials; ++k)
      for (int p = 0; p < parts; ++p)
        if (!rating(AgreementPartCol(p), AgreementRatingRow(a, trials, k), data[a][p][k])) return false;
  request.categories = categories;
  request.standard = std::move(standard);
  request.ratings = std::move(data);
  request.appraisers.clear();
  // Appraisers are named with the active language's Tester text and a number, as on the form's
  // labels.
  for (int a = 0; a < appraisers; ++a)
    request.appraisers << QString::asprintf("%s %d", qPrintable(LangText("Tester")), a + 1);
  return true;
}

bool ReadGRRTable(const Sheet &s, const StudyColumns &cols, GRRData &data, QString &error) {
  const QStringList h = Header(s);
  const int ca = cols.find(h, StudyRole::Appraiser), cp = cols.find(h, StudyRole::Part),
            ck = cols.find(h, StudyRole::Trial), cv = cols.find(h, StudyRole::Value);
  // The long layout has one reading per row, in four distinct appraiser, part, trial and value
  // columns.
  const bool lng = ca >= 0 && cp >= 0 && ck >= 0 && cv >= 0 && QSet<int>{ca, cp, ck, cv}.size() == 4;
  // The wide layout has appraiser and trial columns but no part or value column, and every other
  // column is a part headed by its label; it needs three or more columns. For example,
  // "Operator,Trial,P1,P2" reads P1 and P2 as the parts.
  const bool wide = !lng && ca >= 0 && ck >= 0 && ca != ck && cp < 0 && cv < 0 && h.size() >= 3;
  if (!lng && !wide) {
    error = QStringLiteral(
                "the header must name the %1 columns (long layout), or the %2 columns and one column per "
                "part (wide layout), in any case; %3 name other headers")
                .arg(Roles(cols, {StudyRole::Appraiser, StudyRole::Part, StudyRole::Trial, StudyRole::Value}),
                     Roles(cols, {StudyRole::Appraiser, StudyRole::Trial}),
                     Options({StudyRole::Appraiser, StudyRole::Part, StudyRole::Trial, StudyRole::Value}));
    return false;
  }
  const StudyCounts limit = StudyCountLimits(SheetKinds::MSAForm);
  LabelledReadings<double> r;
  Labels &testers = r.axes[0], &samples = r.axes[1], &trials = r.axes[2];
  // One reading: false after the message when it is missing, no number or given twice.
  auto read = [&](int c, int row, int t, int p, int k) {
    double v = 0;
    if (!Value(s, c, row, v, error)) {
      // Value left error empty, so the cell is blank.
      if (error.isEmpty())
        error = QStringLiteral("row %1: %2 has no reading").arg(row + 1).arg(GRRWhere(r, t, p, k));
      return false;
    }
    if (r.put(t, p, k, v)) return true;
    error = QStringLiteral("row %1: %2 is given twice").arg(row + 1).arg(GRRWhere(r, t, p, k));
    return false;
  };
  // Wide: the part of each reading column.
  std::vector<std::pair<int, int>> partColumns;
  if (wide)
    for (int c = 0; c < h.size(); ++c)
      if (c != ca && c != ck) partColumns.emplace_back(c, samples.add(s.text(c, 0).trimmed()));
  for (int row = 1; row < s.usedRowCount(); ++row) {
    // The factor tables end at 15: more labels than that are refused as soon as they appear.
    if (samples.size() > limit.samples) break;
    if (BlankRow(s, row, int(h.size()))) continue;
    const int t = testers.add(s.text(ca, row).trimmed());
    const int k = trials.add(s.text(ck, row).trimmed());
    // Labels are added before the check, so the loop breaks one label past the limit, and the
    // check after the loop turns that into the GRRTooLarge message.
    if (testers.size() > limit.testers || trials.size() > limit.trials) break;
    if (lng) {
      const int p = samples.add(s.text(cp, row).trimmed());
      if (samples.size() > limit.samples) break;
      if (!read(cv, row, t, p, k)) return false;
    } else {
      for (const auto &[c, p] : partColumns)
        if (!read(c, row, t, p, k)) return false;
    }
  }
  if (testers.size() > limit.testers || samples.size() > limit.samples || trials.size() > limit.trials) {
    error = LangText("GRRTooLarge");
    return false;
  }
  // A file with only blank rows, or with no rows below the header, ends here.
  if (r.values.isEmpty()) {
    error = "the file holds no readings";
    return false;
  }
  int t = 0, p = 0, k = 0;
  // Every tester must have a reading for every sample and trial that appears anywhere in the file.
  if (r.firstMissing(t, p, k)) {
    error = QStringLiteral("missing reading: %1").arg(GRRWhere(r, t, p, k));
    return false;
  }
  data = r.cube();
  return true;
}

bool ReadType3Table(const Sheet &s, const StudyColumns &cols, GRRData &data, QString &error) {
  const QStringList h = Header(s);
  // A GRR table (it names an appraiser column) of one appraiser serves as well.
  if (cols.find(h, StudyRole::Appraiser) >= 0) return ReadGRRTable(s, cols, data, error);
  const int cp = cols.find(h, StudyRole::Part);
  // Every column besides the part column is a repeat, including columns with a blank header.
  const int repeats = int(h.size()) - 1;
  if (cp < 0 || repeats < 1) {
    error = QStringLiteral(
                "the header must name the %1 column and one column per repeat, in any case; %2 names "
                "another header")
                .arg(Roles(cols, {StudyRole::Part}), Options({StudyRole::Part}));
    return false;
  }
  if (repeats > MaxType3Repeats) {
    error = QStringLiteral("a type-3 study takes at most %1 repeats (columns besides the part)")
                .arg(MaxType3Repeats);
    return false;
  }
  Labels parts;
  std::vector<std::vector<double>> rows;
  for (int row = 1; row < s.usedRowCount(); ++row) {
    if (BlankRow(s, row, int(h.size()))) continue;
    const QString name = s.text(cp, row).trimmed();
    // A repeated part name fails, unlike in the GRR tables, because each part takes exactly one
    // row here.
    if (parts.index.contains(name)) {
      error = QStringLiteral("row %1: part \"%2\" is given twice").arg(row + 1).arg(name);
      return false;
    }
    // Checked before adding, so the first part past MaxType3Parts is the one that fails.
    if (parts.size() >= MaxType3Parts) {
      error = QStringLiteral("a type-3 study takes at most %1 parts").arg(MaxType3Parts);
      return false;
    }
    parts.add(name);
    std::vector<double> readings;
    readings.reserve(size_t(repeats));
    // Readings follow the columns from left to right, skipping the part column, so each row gives
    // exactly repeats values.
    for (int c = 0; c < int(h.size()); ++c) {
      if (c == cp) continue;
      double v = 0;
      if (!Value(s, c, row, v, error)) {
        if (error.isEmpty())
          error = QStringLiteral("row %1: part \"%2\" has no reading under \"%3\"")
                      .arg(row + 1)
                      .arg(name, s.text(c, 0).trimmed());
        return false;
      }
      readings.push_back(v);
    }
    rows.push_back(std::move(readings));
  }
  if (rows.empty()) {
    error = "the file holds no readings";
    return false;
  }
  // The result holds a single appraiser: data[0][part][repeat].
  data.assign(1, std::move(rows));
  return true;
}

bool ReadLinearityTable(const Sheet &s, const StudyColumns &cols, LinearityInput &input, QString &error) {
  const QStringList h = Header(s);
  const int cr = cols.find(h, StudyRole::Reference), ck = cols.find(h, StudyRole::Trial),
            cv = cols.find(h, StudyRole::Value);
  // The long layout has one reading per row in distinct reference, trial and value columns. The
  // wide layout has a reference column and takes every other column as a trial; it needs two or
  // more columns.
  const bool lng = cr >= 0 && ck >= 0 && cv >= 0 && QSet<int>{cr, ck, cv}.size() == 3;
  const bool wide = !lng && cr >= 0 && ck < 0 && cv < 0 && h.size() >= 2;
  if (!lng && !wide) {
    error = QStringLiteral(
                "the header must name the %1 columns (long layout), or the %2 column and one column per "
                "trial (wide layout), in any case; %3 name other headers")
                .arg(Roles(cols, {StudyRole::Reference, StudyRole::Trial, StudyRole::Value}),
                     Roles(cols, {StudyRole::Reference}),
                     Options({StudyRole::Reference, StudyRole::Trial, StudyRole::Value}));
    return false;
  }
  const StudyCounts limit = StudyCountLimits(SheetKinds::MSA_LBForm);
  LabelledReadings<double> r;
  Labels &parts = r.axes[0], &trials = r.axes[1];
  // A third factor with one label lets the three-index store hold two factors; every reading is
  // put at index 0.
  r.axes[2].add(QString());  // one reading per reference and trial
  std::vector<int> trialColumns;
  if (wide)
    for (int c = 0; c < h.size(); ++c)
      if (c != cr) {
        // Wide trials are labelled by their position, so two columns with the same header stay two
        // trials. Messages still show the header text through trialName.
        trials.add(QString::number(trialColumns.size()));
        trialColumns.push_back(c);
      }
  // A trial as the message names it: its label (long) or its column's header (wide).
  auto trialName = [&](int k) {
    return lng ? trials.names[k] : s.text(trialColumns[size_t(k)], 0).trimmed();
  };
  // Checked at the top of every row and once after the loop, so a count pushed over its limit by
  // one row fails on the next row or at the end. A wide header with too many trial columns fails
  // before the first row.
  auto tooMany = [&] {
    if (parts.size() <= limit.samples && trials.size() <= limit.trials) return false;
    error = QStringLiteral(
                "too many references or trials: a linearity study takes up to %1 references and %2 trials")
                .arg(limit.samples)
                .arg(limit.trials);
    return true;
  };
  std::vector<double> refs;
  for (int row = 1; row < s.usedRowCount(); ++row) {
    if (tooMany()) return false;
    if (BlankRow(s, row, int(h.size()))) continue;
    double ref = 0;
    if (!Value(s, cr, row, ref, error)) {
      if (error.isEmpty()) error = QStringLiteral("row %1 has no reference value").arg(row + 1);
      return false;
    }
    // Wide: every row is a part of its own; long: rows of one reference text are one part.
    const int before = parts.size();
    // In the long layout, rows with the same reference text form one part, and its value comes
    // from the first such row; later rows of that part are not compared with it. In the wide
    // layout the row number makes each part distinct, such as "10 (row 3)".
    const int p = parts.add(lng ? s.text(cr, row).trimmed()
                                : QStringLiteral("%1 (row %2)").arg(s.text(cr, row).trimmed()).arg(row + 1));
    // A reference is kept only for a new part, so refs[p] stays aligned with part index p.
    if (parts.size() > before) refs.push_back(ref);
    const int readingsInRow = lng ? 1 : int(trialColumns.size());
    for (int i = 0; i < readingsInRow; ++i) {
      const int c = lng ? cv : trialColumns[size_t(i)];
      const int k = lng ? trials.add(s.text(ck, row).trimmed()) : i;
      double v = 0;
      if (!Value(s, c, row, v, error)) {
        if (error.isEmpty())
          error = QStringLiteral("row %1: reference %2, trial %3 has no reading")
                      .arg(row + 1)
                      .arg(parts.names[p], trialName(k));
        return false;
      }
      if (!r.put(p, k, 0, v)) {
        error = QStringLiteral("row %1: reference %2, trial %3 is given twice")
                    .arg(row + 1)
                    .arg(parts.names[p], trialName(k));
        return false;
      }
    }
  }
  if (tooMany()) return false;
  if (r.values.isEmpty()) {
    error = "the file holds no readings";
    return false;
  }
  // one receives the third index, which is always 0.
  int p = 0, k = 0, one = 0;
  if (r.firstMissing(p, k, one)) {
    error = QStringLiteral("missing reading: reference %1, trial %2").arg(parts.names[p], trialName(k));
    return false;
  }
  input.references = std::move(refs);
  input.measurements.clear();
  // The cube is [reference][trial][1], and this flattens it to measurements[reference][trial].
  for (auto &byTrial : r.cube()) {
    std::vector<double> row;
    for (const auto &reading : byTrial) row.push_back(reading[0]);
    input.measurements.push_back(std::move(row));
  }
  return true;
}

bool ReadAgreementTable(const Sheet &s, const StudyColumns &cols, const QStringList &declared,
                        AgreementRequest &request, QString &error) {
  const QStringList h = Header(s);
  const int ca = cols.find(h, StudyRole::Appraiser), cp = cols.find(h, StudyRole::Part),
            ck = cols.find(h, StudyRole::Trial), cr = cols.find(h, StudyRole::Rating),
            cs = cols.find(h, StudyRole::Standard);
  const bool withStandard = cs >= 0;
  // When there is no standard column, its -1 is left out of the set. All of the named columns must
  // be distinct.
  QSet<int> distinct{ca, cp, ck, cr};
  if (withStandard) distinct.insert(cs);
  if (ca < 0 || cp < 0 || ck < 0 || cr < 0 || distinct.size() != (withStandard ? 5 : 4)) {
    error =
        QStringLiteral(
            "the header must name the %1 columns and may name the %2 column, in any case; %3 name "
            "other headers")
            .arg(Roles(cols, {StudyRole::Appraiser, StudyRole::Part, StudyRole::Trial, StudyRole::Rating}),
                 cols.describe(StudyRole::Standard),
                 Options({StudyRole::Appraiser, StudyRole::Part, StudyRole::Trial, StudyRole::Rating,
                          StudyRole::Standard}));
    return false;
  }
  const StudyCounts limit = StudyCountLimits(SheetKinds::AgreementForm);
  LabelledReadings<int> r;
  Labels &apps = r.axes[0], &parts = r.axes[1], &trials = r.axes[2];
  Labels cats;
  // Declared categories are added first, so their indices follow the declared order. With none
  // declared, categories are collected from ratings and standards in order of first appearance.
  for (const QString &c : declared) cats.add(c);
  auto category = [&](const QString &text, int row, int &out) {
    // With a declared list, any text outside it fails. The match is exact after the trimming the
    // callers do.
    if (!declared.isEmpty() && !cats.index.contains(text)) {
      error = QStringLiteral("row %1: \"%2\" is not one of the categories %3")
                  .arg(row + 1)
                  .arg(text, declared.join(','));
      return false;
    }
    out = cats.add(text);
    return true;
  };
  // Maps a part index to the category index of its standard.
  QHash<int, int> truth;
  for (int row = 1; row < s.usedRowCount(); ++row) {
    if (BlankRow(s, row, int(h.size()))) continue;
    const QString rating = s.text(cr, row).trimmed();
    // A blank rating fails, while a blank standard cell is allowed here; the check after the loop
    // requires each part to get a standard in one of its rows.
    if (rating.isEmpty()) {
      error = QStringLiteral("row %1 has no rating").arg(row + 1);
      return false;
    }
    const int a = apps.add(s.text(ca, row).trimmed()), p = parts.add(s.text(cp, row).trimmed()),
              t = trials.add(s.text(ck, row).trimmed());
    // Checked after the labels are added, so the row that brings in one label too many is the one
    // that fails.
    if (apps.size() > limit.testers || parts.size() > limit.samples || trials.size() > limit.trials) {
      error = QStringLiteral(
                  "too many appraisers, parts or trials: an agreement study takes up to %1 appraisers, %2 "
                  "parts and %3 trials")
                  .arg(limit.testers)
                  .arg(limit.samples)
                  .arg(limit.trials);
      return false;
    }
    int c = 0;
    if (!category(rating, row, c)) return false;
    if (!r.put(a, p, t, c)) {
      error = QStringLiteral("row %1: appraiser %2, part %3, trial %4 is given twice")
                  .arg(row + 1)
                  .arg(apps.names[a], parts.names[p], trials.names[t]);
      return false;
    }
    if (withStandard && !s.text(cs, row).trimmed().isEmpty()) {
      int sc = 0;
      if (!category(s.text(cs, row).trimmed(), row, sc)) return false;
      // Rows of the same part must agree on the standard. Repeating the same standard is allowed.
      if (truth.contains(p) && truth[p] != sc) {
        error =
            QStringLiteral("row %1: part %2 has two different standards").arg(row + 1).arg(parts.names[p]);
        return false;
      }
      truth.insert(p, sc);
    }
    // Checked after the row's categories are added. A declared list already past the limit fails
    // on the first row that is not blank.
    if (cats.size() > MaxAgreementCategories) {
      error = QStringLiteral("more than %1 categories").arg(MaxAgreementCategories);
      return false;
    }
  }
  if (r.values.isEmpty()) {
    error = "the file holds no ratings";
    return false;
  }
  int a = 0, p = 0, t = 0;
  if (r.firstMissing(a, p, t)) {
    error = QStringLiteral("missing rating: appraiser %1, part %2, trial %3")
                .arg(apps.names[a], parts.names[p], trials.names[t]);
    return false;
  }
  request.standard.clear();
  // Once a standard column exists, every part needs a standard, so a column left entirely blank
  // fails on the first part.
  if (withStandard) {
    for (int q = 0; q < parts.size(); ++q) {
      if (!truth.contains(q)) {
        error = QStringLiteral("part %1 has no standard").arg(parts.names[q]);
        return false;
      }
      request.standard.push_back(truth[q]);
    }
  }
  request.ratings = r.cube();
  request.categories = cats.names;
  request.appraisers = apps.names;
  return true;
}

// Appends each non-blank cell of the column from row 0 down, skipping blanks in between, and never
// clears out. A non-numeric cell in row 0 is dropped as a header, but only when out came in empty;
// any other non-number fails.
bool ReadType1Column(const Sheet &s, int col, std::vector<double> &out, QString &error) {
  for (int row = 0; row < s.usedRowCount(); ++row) {
    const QString t = s.text(col, row).trimmed();
    if (t.isEmpty()) continue;
    double v = 0;
    if (!Value(s, col, row, v, error)) {
      if (row == 0 && out.empty()) {
        error.clear();
        continue;
      }
      return false;
    }
    out.push_back(v);
  }
  return true;
}
