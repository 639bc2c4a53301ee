/*
 * Turns study form sheets into their saved form (a line of attribute keys plus CSV data lines) and
 * back again. A registry keyed by sheet kind holds each form's hooks (build, recalc, recalcOnLoad,
 * relabel), filled through RegisterStudyForm; where a form has no build hook, the fallbacks here
 * write its setting cells from per-form tables of fixed (column, row) positions. Each form keeps
 * its tester, sample and trial counts in column 8. Both the save path and the load path check
 * those counts against StudyCountLimits and MaxStudyReadings before any reading is read or
 * written.
 */
#include "workbook/studysheets.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/everylanguagetexts.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "app/texts.h"
#include "workbook/cellrules.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// A function-local static, so the map exists before the first RegisterStudyForm call, whatever the
// order in which static objects are set up.
QHash<QString, StudyFormHooks> &Registry() {
  static QHash<QString, StudyFormHooks> registry;
  return registry;
}

// AnalysisTime is shown on the form wrapped in brackets; this strips them for saving, and
// RestoreStudySheet adds them back.
QString CellNoBrackets(const Sheet &s, int col, int row) {
  QString t = s.text(col, row);
  t.remove('[');
  t.remove(']');
  return t;
}

QString NowText() {
  const QLocale loc = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  return loc.toString(now.date(), QLocale::ShortFormat) + " " + loc.toString(now.time(), QLocale::LongFormat);
}

// One setting cell of a form: the attribute key it is saved under and its fixed position on the
// sheet.
struct AttrCell {
  const char *key;
  int col, row;
};
const std::vector<AttrCell> GRRCells = {
    {"MSANo", 2, 1},     {"InstrumentID", 2, 2}, {"InstrumentName", 2, 3}, {"GRRCoefficient", 2, 4},
    {"Analyst", 5, 1},   {"AnalysisTime", 5, 2}, {"Actuals", 5, 3},        {"Description", 5, 4},
    {"Testers", 8, 1},   {"SampleSize", 8, 2},   {"TestTimes", 8, 3},      {"GRRMethod", 10, 1},
    {"Tolerance", 10, 2}};
const std::vector<AttrCell> LBCells = {{"MSANo", 2, 1},
                                       {"InstrumentID", 2, 2},
                                       {"InstrumentName", 2, 3},
                                       {"ProcessVariation", 2, 4},
                                       {"Analyst", 5, 1},
                                       {"AnalysisTime", 5, 2},
                                       {"Actuals", 5, 3},
                                       {"Description", 5, 4},
                                       {"Significancelevel", 8, 1},
                                       {"SampleSize", 8, 2},
                                       {"TestTimes", 8, 3}};
const std::vector<AttrCell> Type1Cells = {
    {"MSANo", 2, 1},     {"InstrumentID", 2, 2}, {"InstrumentName", 2, 3}, {"Type1Percent", 2, 4},
    {"Analyst", 5, 1},   {"AnalysisTime", 5, 2}, {"Actuals", 5, 3},        {"Description", 5, 4},
    {"Reference", 8, 1}, {"Tolerance", 8, 2},    {"SampleSize", 8, 3},     {"Type1Spread", 10, 1}};
const std::vector<AttrCell> AgreementCells = {
    {"MSANo", 2, 1},      {"InstrumentID", 2, 2}, {"InstrumentName", 2, 3}, {"Categories", 2, 4},
    {"Analyst", 5, 1},    {"AnalysisTime", 5, 2}, {"Description", 5, 4},    {"Testers", 8, 1},
    {"SampleSize", 8, 2}, {"TestTimes", 8, 3}};

enum class Form { GRR, LB, Type1, Agreement };
// Any kind that is not the GRR, type-1 or agreement form falls through to the linearity layout, so
// an unknown kind is treated as linearity.
Form FormOf(const QString &kind) {
  if (kind == SheetKinds::MSAForm) return Form::GRR;
  if (kind == SheetKinds::Type1Form) return Form::Type1;
  if (kind == SheetKinds::AgreementForm) return Form::Agreement;
  return Form::LB;
}
// Where a form keeps its counts; -1 for a count it does not have.
struct CountRows {
  int testers, samples, trials;
};
// Column 8 rows holding the counts. Type-1 has only a sample count, on row 3. Linearity has no
// tester row, so its tester count keeps its default.
CountRows CountRowsOf(Form f) {
  switch (f) {
    case Form::GRR:
    case Form::Agreement:
      return {1, 2, 3};
    case Form::LB:
      return {-1, 2, 3};
    case Form::Type1:
      break;
  }
  return {-1, 3, -1};
}

// Each count from `least` to its limit, and the readings they make within MaxStudyReadings.
// `which` is 0, 1 or 2 for the count out of bounds, 3 for the product.
bool CountsWithin(const StudyCounts &c, const StudyCounts &limit, int least, int &which) {
  // The loop leaves `which` at 3 once all three counts pass, so a failure in either product check
  // reports 3. For example, GRR counts 10/10/10 give 100 cells and then 1000 readings, which both
  // must stay within MaxStudyReadings.
  const int values[3] = {c.testers, c.samples, c.trials},
            limits[3] = {limit.testers, limit.samples, limit.trials};
  for (which = 0; which < 3; ++which)
    if (values[which] < least || values[which] > limits[which]) return false;
  long long cells = 0, readings = 0;
  return InputLimits::ProductWithin(c.testers, c.samples, MaxStudyReadings, cells) &&
         InputLimits::ProductWithin(cells, c.trials, MaxStudyReadings, readings);
}

// Counts of an attribute line (missing keys take the defaults the form is built with).
bool ParseCount(const QString &text, int &out) {
  // Any count from 0 up to MaxStudyReadings parses; the per-form limits are applied afterwards by
  // CountsWithin.
  long long v = 0;
  if (!InputLimits::ParseBoundedInt(text, 0, MaxStudyReadings, v)) return false;
  out = int(v);
  return true;
}

const std::vector<AttrCell> &CellsOf(Form f) {
  switch (f) {
    case Form::GRR:
      return GRRCells;
    case Form::Type1:
      return Type1Cells;
    case Form::Agreement:
      return AgreementCells;
    case Form::LB:
      break;
  }
  return LBCells;
}
}  // namespace

// The upper bound of each count (testers, samples, trials). A form without one of these counts has
// 1 as its limit, so for example type-1 allows at most 10000 samples with a single tester and a
// single trial.
StudyCounts StudyCountLimits(const QString &kind) {
  switch (FormOf(kind)) {
    case Form::GRR:
      return {15, 15, 15};
    case Form::LB:
      return {1, 1000, 1000};
    case Form::Type1:
      return {1, 10000, 1};
    case Form::Agreement:
      break;
  }
  return {100, 1000, 100};
}

// The message names the sheet and the cell reference built from the column and row headings.
QString StudyCellError(const Sheet &s, int col, int row) {
  return LangText("InvalidDataCell").arg(s.caption(), ColumnHeadingText(s, col) + RowHeadingText(s, row));
}

// Counts a form lacks keep StudyCounts' defaults, yet they still pass through CountsWithin
// together with the parsed ones. The first cell that fails to parse stops the read, and its error
// names that cell. The GRR form gets its own message in place of the generic range text.
bool ReadStudyCounts(const Sheet &s, int least, StudyCounts &counts, QString &error) {
  const QString kind = s.dataFormat();
  const CountRows rows = CountRowsOf(FormOf(kind));
  const StudyCounts limit = StudyCountLimits(kind);
  const int cellRows[3] = {rows.testers, rows.samples, rows.trials},
            limits[3] = {limit.testers, limit.samples, limit.trials};
  int *out[3] = {&counts.testers, &counts.samples, &counts.trials};
  counts = StudyCounts();
  for (int i = 0; i < 3; ++i) {
    if (cellRows[i] < 0) continue;
    long long v = 0;
    if (!InputLimits::ParseBoundedInt(s.text(8, cellRows[i]), least, limits[i], v)) {
      error = StudyCellError(s, 8, cellRows[i]) + '\n' +
              (kind == SheetKinds::MSAForm ? LangText("GRRTooLarge")
                                           : LangText("StudyCountRange").arg(least).arg(limits[i]));
      return false;
    }
    *out[i] = int(v);
  }
  int which = 0;
  if (!CountsWithin(counts, limit, least, which)) {
    error = LangText("StudyTooLarge").arg(s.caption()).arg(MaxStudyReadings);
    return false;
  }
  return true;
}

// The `!(v > 0)` test also rejects NaN. On failure `out` is left untouched.
bool ReadPositiveNumber(const QString &text, double &out) {
  const QString t = text.trimmed();
  if (!IsNumericText(t)) return false;
  const double v = TextToFloatOrMissing(t);
  if (!IsValidValue(v) || !std::isfinite(v) || !(v > 0)) return false;
  out = v;
  return true;
}

void RegisterStudyForm(const QString &kind, const StudyFormHooks &hooks) { Registry().insert(kind, hooks); }

// Only sheets marked as study sheets have setting cells; the positions come from the form's
// AttrCell table.
bool IsStudySettingCell(const Sheet &sheet, int col, int row) {
  if (!sheet.isStudySheet()) return false;
  for (const AttrCell &c : CellsOf(FormOf(sheet.dataFormat())))
    if (c.col == col && c.row == row) return true;
  return false;
}
void UnregisterStudyForm(const QString &kind) { Registry().remove(kind); }

void RecalcStudySheet(Sheet &sheet) {
  auto it = Registry().constFind(sheet.dataFormat());
  if (it != Registry().constEnd() && it->recalc) it->recalc(sheet);
}

// Nothing is read from disk for the language texts unless some sheet has a relabel hook.
void RelabelStudySheets(Workbook &book) {
  // Labels are not saved (a form is laid out afresh in the language of the day when a project
  // opens), so new labels leave the book as saved as it was.
  const bool modified = book.isModified();
  std::unique_ptr<EveryLanguageTexts> texts;  // read only when the book holds a study sheet
  {
    // The relabels run inside one edit scope that closes before the modified flag is restored, so
    // the restore is the last thing that changes the flag.
    EditScope scope(&book);
    for (int i = 0; i < book.sheetCount(); ++i) {
      Sheet &sheet = *book.sheet(i);
      auto it = Registry().constFind(sheet.dataFormat());
      if (it == Registry().constEnd() || !it->relabel) continue;
      if (!texts) texts = std::make_unique<EveryLanguageTexts>();
      it->relabel(sheet, *texts);
    }
  }
  book.setModified(modified);
}

bool BuildStudySheetLines(const Sheet &s, QString &attr, QStringList &data) {
  attr.clear();
  data.clear();
  const Form form = FormOf(s.dataFormat());
  const bool grr = form == Form::GRR;
  StudyCounts counts;
  QString error;
  // A least of 0 lets an empty form still be saved. Counts that fail to parse or exceed their
  // limits make the save fail, leaving attr and data cleared.
  if (!ReadStudyCounts(s, 0, counts, error)) return false;
  const int testers = counts.testers, samples = counts.samples, trials = counts.trials;
  // The data lines form a grid. For GRR with 3 testers, 10 parts and 3 trials this gives 30 rows
  // of 3 fields, ordered tester by tester and part by part within each tester. For Agreement with
  // 20 parts, 2 testers and 3 trials it gives 7 rows of 20 fields, the first being the standard.
  int cols = trials, rows = grr ? testers * samples : samples;
  if (form == Form::Type1) cols = 1;
  if (form == Form::Agreement) cols = samples, rows = 1 + testers * trials;
  attr = SetKeyValue(attr, "DataFormat", s.dataFormat());
  attr = SetKeyValue(attr, "Caption", s.caption());
  attr = SetKeyValue(attr, "ColCount", QString::number(cols));
  attr = SetKeyValue(attr, "RowCount", QString::number(rows));
  // The count keys are written from the parsed numbers rather than from the raw cell text, so the
  // saved counts always agree with the data lines.
  for (const AttrCell &c : CellsOf(form)) {
    const QString key = c.key;
    if (key == "Testers")
      attr = SetKeyValue(attr, key, QString::number(testers));
    else if (key == "SampleSize")
      attr = SetKeyValue(attr, key, QString::number(samples));
    else if (key == "TestTimes")
      attr = SetKeyValue(attr, key, QString::number(trials));
    else if (key == "AnalysisTime")
      attr = SetKeyValue(attr, key, CellNoBrackets(s, c.col, c.row));
    else
      attr = SetKeyValue(attr, key, s.text(c.col, c.row));
  }
  switch (form) {
    case Form::GRR:
      for (int t = 0; t < testers; ++t)
        for (int p = 0; p < samples; ++p) {
          QStringList fields;
          for (int k = 0; k < trials; ++k) fields << s.text(GRRReadingCol(p), GRRReadingRow(t, trials, k));
          data << JoinCsvRow(fields);
        }
      break;
    case Form::LB: {
      QStringList xi;
      // The reference values sit on row 6 above each part's column and are saved as one
      // pipe-separated attribute rather than as a data line.
      for (int p = 0; p < samples; ++p) xi << s.text(LBReadingCol(p), 6);
      attr = SetKeyValue(attr, "XiValues", JoinPipeList(xi));
      for (int p = 0; p < samples; ++p) {
        QStringList fields;
        for (int k = 0; k < trials; ++k) fields << s.text(LBReadingCol(p), LBReadingRow(k));
        data << JoinCsvRow(fields);
      }
      break;
    }
    case Form::Type1:
      for (int i = 0; i < samples; ++i) data << JoinCsvRow({s.text(Type1ReadingCol, Type1ReadingRow(i))});
      break;
    case Form::Agreement: {
      QStringList fields;
      for (int p = 0; p < samples; ++p) fields << s.text(AgreementPartCol(p), AgreementStandardRow);
      data << JoinCsvRow(fields);
      for (int a = 0; a < testers; ++a)
        for (int k = 0; k < trials; ++k) {
          fields.clear();
          for (int p = 0; p < samples; ++p)
            fields << s.text(AgreementPartCol(p), AgreementRatingRow(a, trials, k));
          data << JoinCsvRow(fields);
        }
      break;
    }
  }
  return true;
}

// The bound is 1 + MaxStudyReadings because an agreement save adds the standard line to its rating
// lines. A missing, non-numeric or out-of-range value gives -1.
int StudySheetRowCount(const QString &attr) {
  bool ok = false;
  const long long n = GetKeyValue(attr, "RowCount", "0").trimmed().toLongLong(&ok);
  return ok && n >= 0 && n <= 1 + MaxStudyReadings ? int(n) : -1;
}

bool RestoreStudySheet(Sheet &s, const QString &attr, const QStringList &data, QString *why) {
  const QString kind = GetKeyValue(attr, "DataFormat");
  const Form form = FormOf(kind);
  const bool grr = form == Form::GRR, blocks = grr || form == Form::Agreement;
  QHash<QString, QString> v;
  v["MSANo"] = GetKeyValue(attr, "MSANo");
  v["InstrumentID"] = GetKeyValue(attr, "InstrumentID");
  v["InstrumentName"] = GetKeyValue(attr, "InstrumentName");
  v["Analyst"] = GetKeyValue(attr, "Analyst");
  // Missing keys fall back to the defaults a new form is built with; a missing analysis time
  // becomes the current time.
  v["AnalysisTime"] = GetKeyValue(attr, "AnalysisTime", NowText());
  v["Actuals"] = GetKeyValue(attr, "Actuals", "3");
  v["Description"] = GetKeyValue(attr, "Description");
  v["SampleSize"] = GetKeyValue(attr, "SampleSize", "5");
  v["TestTimes"] = GetKeyValue(attr, "TestTimes", "3");
  if (blocks) v["Testers"] = GetKeyValue(attr, "Testers", "3");
  switch (form) {
    case Form::GRR:
      v["GRRCoefficient"] = GetKeyValue(attr, "GRRCoefficient", "5.15");
      // Files from before the ANOVA method have neither key.
      v["GRRMethod"] = GetKeyValue(attr, "GRRMethod", "Xbar-R");
      v["Tolerance"] = GetKeyValue(attr, "Tolerance");
      break;
    case Form::LB: {
      const QString pv = GetKeyValue(attr, "ProcessVariation");
      // A plain decimal too large for a number stays, so that running the study refuses it.
      const QString t = pv.trimmed();
      const int start = t.startsWith('+') || t.startsWith('-') ? 1 : 0;
      const bool tooLong =
          t.size() - start > 15 && t.count('.') <= 1 &&
          std::all_of(t.begin() + start, t.end(), [](QChar c) { return c == '.' || (c >= '0' && c <= '9'); });
      v["ProcessVariation"] = IsNumericText(pv.trimmed()) || tooLong ? pv : QStringLiteral("-999");
      v["Significancelevel"] = GetKeyValue(attr, "Significancelevel", "0.05");
      v["XiValues"] = GetKeyValue(attr, "XiValues");
      break;
    }
    case Form::Type1:
      // Type-1 has its own sample default of 50, which replaces the general default of 5 set
      // above.
      v["SampleSize"] = GetKeyValue(attr, "SampleSize", "50");
      v["Reference"] = GetKeyValue(attr, "Reference");
      v["Tolerance"] = GetKeyValue(attr, "Tolerance");
      v["Type1Percent"] = GetKeyValue(attr, "Type1Percent", "20");
      v["Type1Spread"] = GetKeyValue(attr, "Type1Spread", "6");
      break;
    case Form::Agreement:
      v["Categories"] = GetKeyValue(attr, "Categories");
      break;
  }
  // Counts a form lacks stay at 1 (testers, trials), so the product check in CountsWithin is
  // unaffected. A count that fails to parse returns false without setting `why`.
  int testers = 1, samples = 0, trials = 1, which = 0;
  if ((blocks && !ParseCount(v["Testers"], testers)) || !ParseCount(v["SampleSize"], samples) ||
      (form != Form::Type1 && !ParseCount(v["TestTimes"], trials)))
    return false;
  // The form is laid out cell by cell: counts beyond what a study takes are refused before it.
  const StudyCounts limit = StudyCountLimits(kind);
  if (!CountsWithin({testers, samples, trials}, limit, 0, which)) {
    if (why) {
      *why = LangText("StudySheetCounts")
                 .arg(GetKeyValue(attr, "Caption"))
                 .arg(testers)
                 .arg(samples)
                 .arg(trials)
                 .arg(limit.testers)
                 .arg(limit.samples)
                 .arg(limit.trials)
                 .arg(MaxStudyReadings);
    }
    return false;
  }
  // Every reading must land on the sheet.
  switch (form) {
    case Form::GRR:
      // The GRR form takes 6 leading rows plus trials + 3 rows per tester. For example, 15 testers
      // with 15 trials need 6 + 15 × 18 = 276 rows. The sum is computed in 64 bits before it is
      // compared with the sheet size.
      if (GRRReadingCol(samples) >= Sheet::MaxCols ||
          qint64(6) + qint64(testers) * (trials + 3) >= Sheet::MaxRows)
        return false;
      break;
    case Form::LB:
      if (LBReadingCol(samples) >= Sheet::MaxCols || LBReadingRow(trials) >= Sheet::MaxRows) return false;
      break;
    case Form::Type1:
      if (Type1ReadingRow(samples) >= Sheet::MaxRows) return false;
      break;
    case Form::Agreement:
      // Agreement takes 9 leading rows plus trials + 1 rows per tester.
      if (AgreementPartCol(samples) >= Sheet::MaxCols ||
          qint64(9) + qint64(testers) * (trials + 1) >= Sheet::MaxRows)
        return false;
      break;
  }

  s.setCaption(GetKeyValue(attr, "Caption"));
  // The kind is set from the resolved form, so an unrecognised DataFormat is restored as a
  // linearity sheet, and the hook lookup below uses this resolved kind.
  s.setDataFormat(grr                       ? SheetKinds::MSAForm
                  : form == Form::Type1     ? SheetKinds::Type1Form
                  : form == Form::Agreement ? SheetKinds::AgreementForm
                                            : SheetKinds::MSA_LBForm);
  s.setFrozenCounts(0, 0);
  s.setGridVisibility(false, false);
  s.setColumnWidth(0, 20);
  const StudyFormHooks hooks = Registry().value(s.dataFormat());
  if (hooks.build) {
    hooks.build(s, v);
  } else {
    for (const AttrCell &c : CellsOf(form)) {
      const QString key = c.key;
      // -999 is the file's "no process variation": the cell stays empty, as on the form.
      const QString value = key == "ProcessVariation" && v[key] == "-999" ? QString() : v[key];
      SetCellText(s, c.col, c.row, key == "AnalysisTime" ? "[" + value + "]" : value);
    }
  }
  switch (form) {
    case Form::GRR:
      for (int t = 0; t < testers; ++t)
        for (int p = 0; p < samples; ++p) {
          const int line = t * samples + p;
          // When the data runs out, the break leaves only the inner loop. Each later tester breaks
          // again at once, so no cell is written past the last line. A line with fewer fields than
          // trials leaves the remaining cells as laid out.
          if (line >= data.size()) break;
          const QStringList fields = SplitCsvRow(data[line]);
          for (int k = 0; k < trials && k < fields.size(); ++k)
            PutCellValue(s, GRRReadingCol(p), GRRReadingRow(t, trials, k), fields[k]);
        }
      break;
    case Form::LB: {
      const QStringList xi = SplitPipeList(v["XiValues"]);
      for (int p = 0; p < samples; ++p) {
        // Reference values and reading lines are counted separately, so a part may get its
        // reference value without any readings, or the reverse.
        if (p < xi.size()) PutCellValue(s, LBReadingCol(p), 6, xi[p]);
        if (p >= data.size()) continue;
        const QStringList fields = SplitCsvRow(data[p]);
        for (int k = 0; k < trials && k < fields.size(); ++k)
          PutCellValue(s, LBReadingCol(p), LBReadingRow(k), fields[k]);
      }
      break;
    }
    case Form::Type1:
      for (int i = 0; i < samples && i < data.size(); ++i) {
        const QStringList fields = SplitCsvRow(data[i]);
        if (!fields.isEmpty()) PutCellValue(s, Type1ReadingCol, Type1ReadingRow(i), fields[0]);
      }
      break;
    case Form::Agreement:
      // Ratings are category names: kept as typed.
      for (int line = 0; line < data.size() && line <= testers * trials; ++line) {
        const QStringList fields = SplitCsvRow(data[line]);
        const int row = line == 0 ? AgreementStandardRow
                                  : AgreementRatingRow((line - 1) / trials, trials, (line - 1) % trials);
        for (int p = 0; p < samples && p < fields.size(); ++p)
          SetCellText(s, AgreementPartCol(p), row, fields[p]);
      }
      break;
  }
  // A form's recalcOnLoad hook takes precedence; otherwise its ordinary recalc runs, and a form
  // with neither is left as filled in.
  if (hooks.recalcOnLoad)
    hooks.recalcOnLoad(s);
  else if (hooks.recalc)
    hooks.recalc(s);
  // Leaves the cursor on the first setting cell, the MSANo entry at column 2, row 1 in every
  // form's table.
  s.setActiveCell(2, 1);
  return true;
}
