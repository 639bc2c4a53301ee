#pragma once
#include <QHash>
#include <QString>

class Sheet;

// The study-sheet forms: their layout (labels, header values, tester or sample blocks, merged
// cells, four cell styles) and the cells recomputed after every edit. Values are keyed as in the
// project file's attribute line (MSANo, InstrumentID, InstrumentName, Analyst, AnalysisTime
// without brackets, Actuals, Description, SampleSize, TestTimes, and GRRCoefficient and Testers
// or Significancelevel and ProcessVariation; the GRR form also GRRMethod and Tolerance).
// The GRR form's method cell holds one of these words in every language.
inline const char *const GRRMethodRangeText = "Xbar-R";
inline const char *const GRRMethodAnovaText = "ANOVA";
void BuildGRRForm(Sheet &sheet, const QHash<QString, QString> &values);
void BuildLBForm(Sheet &sheet, const QHash<QString, QString> &values);
// The type-1 form: header (reference, tolerance, number of readings, tolerance share K, spread L)
// and one row per reading with its deviation from the reference. The agreement form: header
// (appraisers, parts, trials, categories), the standard's row, a block per appraiser.
void BuildType1Form(Sheet &sheet, const QHash<QString, QString> &values);
void BuildAgreementForm(Sheet &sheet, const QHash<QString, QString> &values);
// Deviation = reading - reference wherever both are numbers; blank otherwise.
void RecalcType1Sheet(Sheet &sheet);
// Means and ranges of every tester block. A reading that is not a number blanks the figures it
// feeds and is marked; the first one is selected and named in a message, unless `quiet` (a
// file being opened). False then.
bool RecalcGRRSheet(Sheet &sheet, bool quiet = false);
// Bias = reading - reference wherever both are numbers; other cells are left as they are.
void RecalcLBSheet(Sheet &sheet);
// Plugs both forms into the project file's study-sheet hooks.
void RegisterMSAForms();
