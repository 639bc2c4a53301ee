/*
 * Lays out the GRR, LB, type-1 and agreement study forms, relabels them into the active language,
 * and recomputes their derived cells. Each Write*Form routine describes its whole layout through a
 * FormWriter. A building writer styles, merges and writes every cell, while a relabelling writer
 * ignores everything except the labels the program wrote, so one routine serves both Build and
 * Relabel. Both wrap the walk in an EditScope on the sheet's book. The Recalc functions read the
 * counts and decimals back from the sheet, and RegisterMSAForms hands the builders, recalculations
 * and relabellers to RegisterStudyForm for each sheet kind.
 */
#include "workbook/studyforms.h"

#include <algorithm>

#include "app/everylanguagetexts.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// The looks StyleOf turns into styles. Reading and BadReading are kept apart so that MarkReading
// can switch a cell between them.
enum class Look { Label, Header, Computed, Reading, BadReading };

// Every look starts from the same base: an 8-point font, vertical centring, and thin borders of
// one colour on all four sides. The switch then sets the font, the fill and the alignment, and for
// every look but Label the as-typed number format.
CellStyle StyleOf(Look look) {
  CellStyle s;
  s.fontSize = 8;
  s.vAlign = vaCenter;
  for (int side = 0; side < 4; ++side) {
    s.borderStyle[side] = bsThin;
    s.borderColour[side] = 15;  // grey
  }
  switch (look) {
    case Look::Label:
      s.fontStyle = fsBold;
      s.fontColour = 10;  // navy
      s.backColour = 36;  // pale blue
      s.hAlign = haCenter;
      break;
    case Look::Header:
      s.fontColour = 10;
      s.backColour = 19;  // pale cyan
      s.hAlign = haLeft;
      s.numberFormat = NumberFormatAsTyped;
      break;
    case Look::Computed:
      s.fontColour = 9;   // green
      s.backColour = 34;  // pale green
      s.hAlign = haRight;
      s.numberFormat = NumberFormatAsTyped;
      break;
    case Look::Reading:
      s.fontColour = 0;
      s.backColour = 1;
      s.hAlign = haRight;
      s.numberFormat = NumberFormatAsTyped;
      break;
    case Look::BadReading:  // a reading that is not a number, marked where it stands
      s.fontStyle = fsBold;
      s.fontColour = 8;   // dark red
      s.backColour = 37;  // pink
      s.hAlign = haRight;
      s.numberFormat = NumberFormatAsTyped;
      break;
  }
  return s;
}

// Styles every cell of the rectangle from col to endCol and from row to endRow, merges it when it
// spans more than one cell, and writes the text into the top-left cell only. An end below its
// start is raised to the start, so the -1 defaults mean a single cell.
void Put(Sheet &s, int col, int row, const QString &text, Look look, int endCol = -1, int endRow = -1) {
  const CellStyle style = StyleOf(look);
  endCol = std::max(col, endCol);
  endRow = std::max(row, endRow);
  for (int c = col; c <= endCol; ++c)
    for (int r = row; r <= endRow; ++r) s.setStyle(c, r, style);
  if (endCol > col || endRow > row) s.mergeRange(QRect(QPoint(col, row), QPoint(endCol, endRow)));
  s.setText(col, row, text);
}

// Writes a form; or, relabelling, only swaps each label the program wrote (in any language) for
// the active language's text and leaves everything else, labels the user typed included, alone.
class FormWriter {
 public:
  // Without texts the writer builds; with texts it relabels. The sheet is held by reference, so it
  // must outlive the writer.
  explicit FormWriter(Sheet &sheet, const EveryLanguageTexts *relabel = nullptr)
      : s(sheet), m_relabel(relabel) {}
  bool building() const { return !m_relabel; }
  // A label from the language file, or one numbered ("Tester 2").
  void label(int col, int row, const char *key, int endCol = -1, int endRow = -1) {
    if (building()) return Put(s, col, row, LangText(key), Look::Label, endCol, endRow);
    // The cell changes only if its text equals this key's text in one of the languages, so labels
    // the user typed are left alone.
    swap(col, row, m_relabel->texts(key), LangText(key));
  }
  void numbered(int col, int row, const char *key, int n, int endCol = -1, int endRow = -1) {
    if (building()) return Put(s, col, row, Numbered(LangText(key), n), Look::Label, endCol, endRow);
    QStringList written;
    // Each language's text gets the same number, so "Tester 2" written in any language is
    // recognised and replaced by the active language's text with " 2".
    for (const QString &t : m_relabel->texts(key)) written << Numbered(t, n);
    swap(col, row, written, Numbered(LangText(key), n));
  }
  // Any other cell: values, readings, figures and labels that are the same in every language.
  void put(int col, int row, const QString &text, Look look, int endCol = -1, int endRow = -1) {
    // Relabelling writes none of these cells, so readings, figures and header values keep whatever
    // the sheet holds.
    if (building()) Put(s, col, row, text, look, endCol, endRow);
  }
  void columnWidth(int col, int width) {
    if (building()) s.setColumnWidth(col, width);
  }
  void clearStyle(int col, int row) {
    if (building()) s.setStyle(col, row, CellStyle());
  }
  // Public so that the form routines can read existing cell text through the writer.
  Sheet &s;

 private:
  static QString Numbered(const QString &text, int n) { return QStringLiteral("%1 %2").arg(text).arg(n); }
  void swap(int col, int row, const QStringList &written, const QString &now) {
    const QString text = s.text(col, row);
    // A cell that already holds the active text is not rewritten.
    if (text != now && written.contains(text)) s.setText(col, row, now);
  }
  const EveryLanguageTexts *m_relabel;
};

// Returns def when the key is missing or its trimmed text is not an integer. A zero or negative
// number is passed through, and the callers raise it with std::max(1, ...).
int IntOf(const QHash<QString, QString> &v, const char *key, int def) {
  bool ok = false;
  const int n = v.value(QString::fromLatin1(key)).trimmed().toInt(&ok);
  return ok ? n : def;
}

// Only a building writer gets here: relabelling keeps the panes, the grid and the column widths as
// the user left them.
void PrepareForm(FormWriter &w) {
  if (!w.building()) return;
  Sheet &s = w.s;
  s.setFrozenCounts(0, 0);
  s.setGridVisibility(false, false);
  s.setColumnWidth(0, 20);
  // The label columns hold the longest texts of the header.
  for (int col : {1, 4, 7}) s.setColumnWidth(col, 128);
}

// The four header rows every form shares; columns 7-8 hold three labels and their values.
void PutHeader(FormWriter &w, const QHash<QString, QString> &v, const char *const rows7[3],
               const QString values8[3], const char *label41, const QString &value41,
               bool withDecimals = true) {
  // Labels sit in columns 1 and 4, and their values are merged across to column 3 or 6 (the
  // description to column 8). Every value comes from v, except the fourth row's, which the caller
  // supplies.
  w.label(1, 1, "MSANo");
  w.put(2, 1, v.value("MSANo"), Look::Header, 3);
  w.label(1, 2, "InstrumentID");
  w.put(2, 2, v.value("InstrumentID"), Look::Header, 3);
  w.label(1, 3, "InstrumentName");
  w.put(2, 3, v.value("InstrumentName"), Look::Header, 3);
  w.label(1, 4, label41);
  w.put(2, 4, value41, Look::Header, 3);
  w.label(4, 1, "Analyst");
  w.put(5, 1, v.value("Analyst"), Look::Header, 6);
  w.label(4, 2, "AnalysisTime");
  // The analysis time is shown in brackets, and ReadHeader strips them again.
  w.put(5, 2, "[" + v.value("AnalysisTime") + "]", Look::Header, 6);
  // The agreement form passes false and so leaves the decimals cell (5,3) empty. DecimalsPattern
  // and ReadHeader then fall back to 3 decimals.
  if (withDecimals) {
    w.label(4, 3, "Actuals");
    w.put(5, 3, v.value("Actuals"), Look::Header, 6);
  }
  w.label(4, 4, "Description");
  w.put(5, 4, v.value("Description"), Look::Header, 8);
  for (int i = 0; i < 3; ++i) {
    w.label(7, 1 + i, rows7[i]);
    w.put(8, 1 + i, values8[i], Look::Header);
  }
}

// True only for text that looks numeric and also converts to a valid value. v is written before
// the validity check, so it can hold a missing value when the result is false.
bool Numeric(const QString &t, double &v) {
  const QString x = t.trimmed();
  if (!IsNumericText(x)) return false;
  v = TextToFloatOrMissing(x);
  return IsValidValue(v);
}

// The sheet's counts within the form's limits; none at all when a count cell is out of them.
StudyCounts FormCounts(const Sheet &s) {
  StudyCounts c;
  QString error;
  // A failed read gives all-zero counts. The recalculation loops then run zero times, and
  // Relabel's check on samples stops it.
  return ReadStudyCounts(s, 0, c, error) ? c : StudyCounts{0, 0, 0};
}

// Marks a reading cell that is not a number, and unmarks it once it is; the style changes only
// when the mark does.
void MarkReading(Sheet &s, int col, int row, bool bad) {
  // Comparing with the two cached styles means the cell is restyled only when its mark changes. A
  // good reading in a cell with some other style keeps that style.
  static const CellStyle plain = StyleOf(Look::Reading), marked = StyleOf(Look::BadReading);
  const CellStyle &now = s.style(col, row);
  if (bad && now != marked) s.setStyle(col, row, marked);
  if (!bad && now == marked) s.setStyle(col, row, plain);
}

// Reads the decimals from cell (5,3). Text that is not an integer, or an integer outside 0..15,
// gives 3: "2" gives 2, while "20", "" and "x" each give 3.
QString DecimalsPattern(const Sheet &s) {
  const QString t = s.text(5, 3).trimmed();
  const int d = IsIntegerText(t) ? TextToIntOrMissing(t) : 3;
  return DecimalPattern(d >= 0 && d <= 15 ? d : 3);
}

void WriteGRRForm(FormWriter &w, const QHash<QString, QString> &v) {
  Sheet &s = w.s;
  // Counts that are missing fall back to their defaults and are raised to at least 1, so the form
  // always has one tester block, one sample and one trial.
  const int testers = std::max(1, IntOf(v, "Testers", 3)), samples = std::max(1, IntOf(v, "SampleSize", 5)),
            trials = std::max(1, IntOf(v, "TestTimes", 3));
  PrepareForm(w);
  const char *const labels[3] = {"Testers", "SampleSize", "TestTimes"};
  const QString values[3] = {QString::number(testers), QString::number(samples), QString::number(trials)};
  PutHeader(w, v, labels, values, "GRRCoefficient", v.value("GRRCoefficient", "5.15"));
  // The method and tolerance labels share column 9 with a sample column.
  w.columnWidth(9, 100);
  w.label(9, 1, "GRRMethod");
  // The method cell defaults to the range method's word. ReadGRRForm treats anything other than
  // the ANOVA word as the range method.
  w.put(10, 1, v.value("GRRMethod", GRRMethodRangeText), Look::Header);
  w.label(9, 2, "GRRTolerance");
  w.put(10, 2, v.value("Tolerance"), Look::Header);
  // Columns 4, 7 and 9 are label columns that were widened earlier, so a sample column landing on
  // one of them keeps the wider width.
  for (int p = 0; p < samples; ++p)
    if (3 + p != 4 && 3 + p != 7 && 3 + p != 9) w.columnWidth(3 + p, 72);
  for (int t = 0; t < testers; ++t) {
    // Each tester block takes trials + 3 rows: a heading row b, the trial rows, then a mean row
    // and a range row. With 3 trials, tester 1 covers rows 5–10 and tester 2 starts at row 11.
    const int b = 5 + t * (trials + 3);
    // The tester label is merged down column 1 over the whole block, from row b to the range row b
    // + trials + 2.
    w.numbered(1, b, "Tester", t + 1, 1, b + trials + 2);
    w.label(2, b, "TestTimes");
    for (int p = 0; p < samples; ++p) w.numbered(3 + p, b, "Sample", p + 1);
    w.label(samples + 3, b, "MeanValue");
    for (int k = 0; k < trials; ++k) {
      w.put(2, b + 1 + k, QString::number(k + 1), Look::Label);
      // Each reading is written back with its current text, so building over an existing sheet
      // restyles the readings but keeps them.
      for (int p = 0; p < samples; ++p) w.put(3 + p, b + 1 + k, s.text(3 + p, b + 1 + k), Look::Reading);
    }
    w.label(2, b + trials + 1, "MeanValue");
    w.label(2, b + trials + 2, "RangeValue");
    // In the trial rows only the row-mean column samples + 3 is computed. In the mean and range
    // rows, every column from 3 to samples + 3 is computed.
    for (int r = b + 1; r <= b + trials + 2; ++r)
      for (int c = (r > b + trials ? 3 : samples + 3); c <= samples + 3; ++c)
        w.put(c, r, s.text(c, r), Look::Computed);
  }
  // One blank column and row around the form keep the cursor inside it; the column comes after
  // the method and tolerance values too.
  const int lastRow = 5 + testers * (trials + 3);
  // The trailing cell sits on the row after the last block, and in column 11 or later so that it
  // lies beyond the method and tolerance values in column 10. For example, 3 testers with 3 trials
  // give row 23, and 5 samples give column 11.
  w.clearStyle(std::max(samples + 4, 11), lastRow);
  w.columnWidth(std::max(samples + 4, 11), 20);
}

// Each sample takes a pair of columns from LBReadingCol: the reading and its bias. The sample
// label and the reference in row 6 are merged over both columns.
void WriteLBForm(FormWriter &w, const QHash<QString, QString> &v) {
  Sheet &s = w.s;
  const int samples = std::max(1, IntOf(v, "SampleSize", 5)), trials = std::max(1, IntOf(v, "TestTimes", 12));
  PrepareForm(w);
  const char *const labels[3] = {"LBSignificance", "SampleSize", "TestTimes"};
  const QString values[3] = {v.value("Significancelevel", "0.05"), QString::number(samples),
                             QString::number(trials)};
  const QString pv = v.value("ProcessVariation");
  // A stored -999 is shown as an empty cell, and ReadLinearityForm turns an empty cell back into
  // -999.
  PutHeader(w, v, labels, values, "LBProcessVariation", pv == "-999" ? QString() : pv);
  w.label(1, 5, "LBSampleNo");
  w.label(1, 6, "LBReferenceValue");
  w.label(1, 7, "LBTrials");
  for (int i = 0; i < samples; ++i) {
    const int c = LBReadingCol(i);
    w.numbered(c, 5, "Sample", i + 1, c + 1);
    w.put(c, 6, s.text(c, 6), Look::Reading, c + 1);
    w.label(c, 7, "LBMeasured");
    w.label(c + 1, 7, "LBBias");
    for (int k = 0; k < trials; ++k) {
      w.put(c, LBReadingRow(k), s.text(c, LBReadingRow(k)), Look::Reading);
      w.put(c + 1, LBReadingRow(k), s.text(c + 1, LBReadingRow(k)), Look::Computed);
    }
  }
  for (int k = 0; k < trials; ++k) w.put(1, LBReadingRow(k), QString::number(k + 1), Look::Label);
  // The trailing cell goes in the column after the last sample pair, and never before column 9, so
  // that it lies beyond the header values in column 8.
  const int lastCol = std::max(LBReadingCol(samples), 9);
  w.clearStyle(lastCol, LBReadingRow(trials));
  w.columnWidth(lastCol, 20);
}

void WriteType1Form(FormWriter &w, const QHash<QString, QString> &v) {
  Sheet &s = w.s;
  const int readings = std::max(1, IntOf(v, "SampleSize", 50));
  PrepareForm(w);
  const char *const labels[3] = {"Type1Reference", "GRRTolerance", "Type1Readings"};
  // These values land in column 8, rows 1–3. The reference at (8,1), the tolerance at (8,2), the
  // percent at (2,4) and the spread at (10,1) are the cells RecalcType1Sheet and ReadType1Form
  // read back.
  const QString values[3] = {v.value("Reference"), v.value("Tolerance"), QString::number(readings)};
  PutHeader(w, v, labels, values, "Type1Percent", v.value("Type1Percent", "20"));
  w.columnWidth(9, 100);
  w.label(9, 1, "Type1Spread");
  w.put(10, 1, v.value("Type1Spread", "6"), Look::Header);
  w.label(1, 5, "Type1ReadingNo");
  w.label(Type1ReadingCol, 5, "Type1Reading");
  w.label(Type1ReadingCol + 1, 5, "Type1Deviation");
  for (int i = 0; i < readings; ++i) {
    const int row = Type1ReadingRow(i);
    w.put(1, row, QString::number(i + 1), Look::Label);
    w.put(Type1ReadingCol, row, s.text(Type1ReadingCol, row), Look::Reading);
    w.put(Type1ReadingCol + 1, row, s.text(Type1ReadingCol + 1, row), Look::Computed);
  }
  for (int c : {2, 3}) w.columnWidth(c, 90);
  // The trailing cell goes one row below the last reading, in column 11, beyond the spread value
  // in column 10.
  w.clearStyle(11, Type1ReadingRow(readings));
  w.columnWidth(11, 20);
}

void WriteAgreementForm(FormWriter &w, const QHash<QString, QString> &v) {
  Sheet &s = w.s;
  const int appraisers = std::max(1, IntOf(v, "Testers", 3)), parts = std::max(1, IntOf(v, "SampleSize", 10)),
            trials = std::max(1, IntOf(v, "TestTimes", 2));
  PrepareForm(w);
  const char *const labels[3] = {"Testers", "SampleSize", "TestTimes"};
  const QString values[3] = {QString::number(appraisers), QString::number(parts), QString::number(trials)};
  // The categories are shown as typed in the fourth header row, and ReadAgreementForm splits them
  // at commas. The form has no decimals row because its ratings are category texts.
  PutHeader(w, v, labels, values, "AgreementCategories", v.value("Categories"), false);
  for (int p = 0; p < parts; ++p) {
    if (AgreementPartCol(p) != 4 && AgreementPartCol(p) != 7) w.columnWidth(AgreementPartCol(p), 72);
    // Each sample heading sits on the row above the standard's row, over the cell where the
    // standard's rating goes.
    w.numbered(AgreementPartCol(p), AgreementStandardRow - 1, "Sample", p + 1);
    w.put(AgreementPartCol(p), AgreementStandardRow, s.text(AgreementPartCol(p), AgreementStandardRow),
          Look::Reading);
  }
  w.label(1, AgreementStandardRow, "AgreementStandard", 2);
  for (int a = 0; a < appraisers; ++a) {
    // top is the row above the appraiser's first rating row, so AgreementRatingRow alone decides
    // where the blocks fall. The appraiser label is merged from top down to the last trial row,
    // top + trials.
    const int top = AgreementRatingRow(a, trials, 0) - 1;
    w.numbered(1, top, "Tester", a + 1, 1, top + trials);
    w.label(2, top, "TestTimes");
    for (int p = 0; p < parts; ++p) w.numbered(AgreementPartCol(p), top, "Sample", p + 1);
    for (int k = 0; k < trials; ++k) {
      const int row = top + 1 + k;
      w.put(2, row, QString::number(k + 1), Look::Label);
      for (int p = 0; p < parts; ++p)
        w.put(AgreementPartCol(p), row, s.text(AgreementPartCol(p), row), Look::Reading);
    }
  }
  const int lastCol = std::max(AgreementPartCol(parts), 9);
  // The first rating row of an appraiser past the last one puts the trailing cell just below the
  // form.
  w.clearStyle(lastCol, AgreementRatingRow(appraisers, trials, 0));
  w.columnWidth(lastCol, 20);
}

// The counts a relabelled form is walked with, as its own count cells say.
QHash<QString, QString> CountsOf(const Sheet &s) {
  // Relabelling has to walk exactly the cells the sheet holds, so the counts come from the sheet's
  // own count cells. Only the three count keys are set; other lookups give empty text, which a
  // relabelling writer never writes.
  const StudyCounts c = FormCounts(s);
  return {{QStringLiteral("Testers"), QString::number(c.testers)},
          {QStringLiteral("SampleSize"), QString::number(c.samples)},
          {QStringLiteral("TestTimes"), QString::number(c.trials)}};
}

using FormWriterFn = void (*)(FormWriter &, const QHash<QString, QString> &);

void Build(Sheet &s, const QHash<QString, QString> &v, FormWriterFn write) {
  // The whole layout is written while this EditScope on the sheet's book is held.
  EditScope scope(s.book());
  FormWriter w(s);
  write(w, v);
}

std::function<void(Sheet &, const EveryLanguageTexts &)> Relabel(FormWriterFn write) {
  // The lambda keeps a copy of the function pointer, so every later relabel of that kind walks
  // with the same routine.
  return [write](Sheet &s, const EveryLanguageTexts &texts) {
    if (FormCounts(s).samples <= 0) return;  // counts out of their limits: no form to walk
    EditScope scope(s.book());
    FormWriter w(s, &texts);
    write(w, CountsOf(s));
  };
}
}  // namespace

void BuildGRRForm(Sheet &s, const QHash<QString, QString> &v) { Build(s, v, WriteGRRForm); }
void BuildLBForm(Sheet &s, const QHash<QString, QString> &v) { Build(s, v, WriteLBForm); }
void BuildType1Form(Sheet &s, const QHash<QString, QString> &v) { Build(s, v, WriteType1Form); }
void BuildAgreementForm(Sheet &s, const QHash<QString, QString> &v) { Build(s, v, WriteAgreementForm); }

bool RecalcGRRSheet(Sheet &s, bool quiet) {
  const StudyCounts counts = FormCounts(s);
  const int testers = counts.testers, samples = counts.samples, trials = counts.trials;
  const QString fmt = DecimalsPattern(s);
  EditScope scope(s.book());
  // A bad reading blanks the mean/range it feeds (never a stale figure) and is marked; the first
  // one is reported.
  int badCol = -1, badRow = -1;
  // Records the first non-numeric cell in walk order: tester by tester, first column by column
  // over the readings, then row by row for the row means.
  auto numeric = [&](int c, int r, double &x) {
    if (Numeric(s.text(c, r), x)) return true;
    if (badCol < 0) badCol = c, badRow = r;
    return false;
  };
  for (int t = 0; t < testers; ++t) {
    // j is the first trial row, e the mean row and e + 1 the range row, matching WriteGRRForm's
    // layout. For tester 2 with 3 trials, j is 12, e is 15 and the range row is 16.
    const int j = 6 + t * (trials + 3), e = j + trials;
    bool columnBad = false;
    for (int c = 3; c <= samples + 2; ++c) {
      double sum = 0, lo = 0, hi = 0;
      int n = 0;
      bool bad = false;
      for (int r = j; r < e; ++r) {
        // A blank cell is neither counted nor marked. A column with only blanks gets an empty mean
        // and range because n stays 0.
        const bool blank = s.text(c, r).trimmed().isEmpty();
        double x = 0;
        const bool isNumber = !blank && numeric(c, r, x);
        MarkReading(s, c, r, !blank && !isNumber);
        if (blank) continue;
        if (!isNumber) {
          bad = true;
          continue;
        }
        // lo and hi start from the first number, so no sentinel values are needed. Readings 2.1,
        // 2.4 and 2.0 give a mean of 2.1667 and a range of 0.4 before formatting.
        lo = n ? std::min(lo, x) : x;
        hi = n ? std::max(hi, x) : x;
        sum += x;
        ++n;
      }
      columnBad = columnBad || bad;
      s.setText(c, e, n && !bad ? FormatFloat(fmt, sum / n) : QString());
      s.setText(c, e + 1, n && !bad ? FormatFloat(fmt, hi - lo) : QString());
    }
    // The row pass also covers the mean and range rows, and reads back the text the column pass
    // just wrote, so it has to come after it.
    for (int r = j; r <= e + 1; ++r) {
      double sum = 0;
      int n = 0;
      bool bad = r >= e && columnBad;  // the average of a blanked mean/range would mislead
      for (int c = 3; c <= samples + 2; ++c) {
        if (s.text(c, r).trimmed().isEmpty()) continue;
        double x = 0;
        // The cells of the mean and range rows were written blank or numeric above, so a
        // non-number here can only be a reading the column pass already recorded.
        if (!numeric(c, r, x)) {
          bad = true;
          continue;
        }
        sum += x;
        ++n;
      }
      s.setText(samples + 3, r, n && !bad ? FormatFloat(fmt, sum / n) : QString());
    }
  }
  // A quiet caller gets false without the cell being selected or any message being shown.
  if (badCol < 0) return true;
  if (quiet) return false;
  s.setActiveCell(badCol, badRow);
  s.setSelection(QRect(badCol, badRow, 1, 1));
  ShowInfo(
      LangText("InvalidDataCell").arg(s.caption(), ColumnHeadingText(s, badCol) + RowHeadingText(s, badRow)));
  return false;
}

// A sample without a numeric reference is skipped, and a reading that is not a number keeps its
// old bias text. A reference of 10 and a reading of 10.03 give a bias of 0.03, formatted to the
// form's decimals.
void RecalcLBSheet(Sheet &s) {
  const StudyCounts counts = FormCounts(s);
  const int samples = counts.samples, trials = counts.trials;
  const QString fmt = DecimalsPattern(s);
  EditScope scope(s.book());
  for (int i = 0; i < samples; ++i) {
    const int b = LBReadingCol(i);
    double ref = 0;
    if (!Numeric(s.text(b, 6), ref)) continue;
    for (int k = 0; k < trials; ++k) {
      double x = 0;
      if (Numeric(s.text(b, LBReadingRow(k)), x))
        s.setText(b + 1, LBReadingRow(k), FormatFloat(fmt, x - ref));
    }
  }
}

// Without a numeric reference at (8,1), every deviation cell is blanked.
void RecalcType1Sheet(Sheet &s) {
  const int readings = FormCounts(s).samples;
  const QString fmt = DecimalsPattern(s);
  double ref = 0;
  const bool hasRef = Numeric(s.text(8, 1), ref);
  EditScope scope(s.book());
  for (int i = 0; i < readings; ++i) {
    const int row = Type1ReadingRow(i);
    double x = 0;
    // A deviation only beside a reading that is a number, never a stale one.
    s.setText(Type1ReadingCol + 1, row,
              hasRef && Numeric(s.text(Type1ReadingCol, row), x) ? FormatFloat(fmt, x - ref) : QString());
  }
}

// Passes each kind's builder, then its recalculation, then a quiet GRR recalculation or null, then
// its relabeller; the agreement form passes no recalculation.
void RegisterMSAForms() {
  RegisterStudyForm(SheetKinds::MSAForm, {BuildGRRForm, [](Sheet &s) { RecalcGRRSheet(s); },
                                          [](Sheet &s) { RecalcGRRSheet(s, true); }, Relabel(WriteGRRForm)});
  RegisterStudyForm(SheetKinds::MSA_LBForm, {BuildLBForm, RecalcLBSheet, nullptr, Relabel(WriteLBForm)});
  RegisterStudyForm(SheetKinds::Type1Form,
                    {BuildType1Form, RecalcType1Sheet, nullptr, Relabel(WriteType1Form)});
  RegisterStudyForm(SheetKinds::AgreementForm,
                    {BuildAgreementForm, nullptr, nullptr, Relabel(WriteAgreementForm)});
}
