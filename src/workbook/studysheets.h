#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class EveryLanguageTexts;
class Sheet;
class Workbook;

// Counts of a study form: testers (GRR and agreement), samples (parts, references, or the readings
// of a type-1 study) and trials. Forms without testers or trials count 1 of them.
struct StudyCounts {
  int testers = 1, samples = 0, trials = 1;
};
// Readings a study sheet may hold (the product of its counts): bounds the form laid out on open
// and the arrays a study allocates.
constexpr long long MaxStudyReadings = 250000;
// The largest count of each kind a form takes: the GRR factor tables end at 15; the agreement
// dialog offers up to 1,000 parts.
StudyCounts StudyCountLimits(const QString &kind);
// Categories an agreement study rates into.
constexpr int MaxAgreementCategories = 1000;
// The counts of a study sheet's count cells, each a whole number from `least` to its limit and
// their product within MaxStudyReadings. False otherwise, with `error` saying which cell and why.
bool ReadStudyCounts(const Sheet &sheet, int least, StudyCounts &counts, QString &error);
// "Invalid data on sheet ..., cell ...", naming the cell the way the data window shows it.
QString StudyCellError(const Sheet &sheet, int col, int row);
// A setting that must be a number greater than 0 (multiplier, tolerance, process variation):
// finite, not the missing marker, written as a plain number.
bool ReadPositiveNumber(const QString &text, double &out);

// Study sheets (GRR, linearity, type-1 and agreement forms) in the project file. Their forms (captions,
// formulas, styles) are built by the study modules, which plug in here; without a builder the attribute cells
// and readings are still written, so a study round-trips through a file.
struct StudyFormHooks {
  // Lays out the form from the attribute values (keys as in the attribute line).
  std::function<void(Sheet &, const QHash<QString, QString> &)> build;
  // Recomputes the derived cells after an edit or a load.
  std::function<void(Sheet &)> recalc;
  // The same after a load, when it differs: silent (a bad cell is marked, never announced or
  // selected while a file opens).
  std::function<void(Sheet &)> recalcOnLoad = nullptr;
  // Swaps the labels the form wrote, in whichever language, for the active language's; leaves
  // values, readings and labels the user typed as they are.
  std::function<void(Sheet &, const EveryLanguageTexts &)> relabel = nullptr;
};
void RegisterStudyForm(const QString &kind, const StudyFormHooks &hooks);
void UnregisterStudyForm(const QString &kind);
// Runs the study's recalculation hook, if any (the data window calls it after every edit).
void RecalcStudySheet(Sheet &sheet);
// After a language switch: every study sheet of the book takes the new language's labels.
void RelabelStudySheets(Workbook &book);

// Saving: the attribute line and data lines of a study sheet. False when the counts in
// (8,1)..(8,3) are not integers.
bool BuildStudySheetLines(const Sheet &sheet, QString &attributeLine, QStringList &dataLines);
// Number of data lines the attribute line announces (RowCount); -1 when invalid.
int StudySheetRowCount(const QString &attributeLine);
// Opening: rebuilds the sheet from its attribute line and data lines; false on counts that do
// not fit a sheet.
// `why`, when given, says what was wrong with counts a study cannot take.
bool RestoreStudySheet(Sheet &sheet, const QString &attributeLine, const QStringList &dataLines,
                       QString *why = nullptr);

// True for a cell of the form's header that holds one of the study's settings (the values in the
// attribute line: number, coefficient, method, tolerance, ...): these are typed into, wherever the
// form puts them.
bool IsStudySettingCell(const Sheet &sheet, int col, int row);

// Cell positions of the study forms.
inline int GRRReadingRow(int tester, int testTimes, int trial) {
  return 6 + tester * (testTimes + 3) + trial;
}
inline int GRRReadingCol(int part) { return 3 + part; }
inline int LBReadingCol(int part) { return 2 + 2 * part; }
inline int LBReadingRow(int trial) { return 8 + trial; }
// Type-1 form: reading i in column 2, its deviation from the reference beside it.
constexpr int Type1ReadingCol = 2;
inline int Type1ReadingRow(int reading) { return 6 + reading; }
// Agreement form: the standard's row, then a block per appraiser (a caption row and a row per trial).
constexpr int AgreementStandardRow = 6;
inline int AgreementPartCol(int part) { return 3 + part; }
inline int AgreementRatingRow(int appraiser, int trials, int trial) {
  return 9 + appraiser * (trials + 1) + trial;
}
