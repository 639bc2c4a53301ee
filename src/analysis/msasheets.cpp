#include "analysis/msasheets.h"

#include "analysis/msaforms.h"
#include "analysis/tmsa.h"
#include "analysis/tmsa_lb.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"

namespace {
bool Number(const Sheet &s, int col, int row, double &out) {
  const QString t = s.text(col, row).trimmed();
  if (!IsNumericText(t)) return false;
  out = TextToFloatOrMissing(t);
  return IsValidValue(out);
}

QString NoBrackets(QString t) {
  t.remove('[');
  t.remove(']');
  return t;
}

int Decimals(const Sheet &s) {
  const QString t = s.text(5, 3).trimmed();
  const int d = IsIntegerText(t) ? TextToIntOrMissing(t) : 3;
  return d >= 0 && d <= 15 ? d : 3;
}
}  // namespace

bool ReadGRRSheet(const Sheet &s, TMSA &msa, QString &error) {
  StudyCounts counts;
  if (!ReadStudyCounts(s, 1, counts, error)) return false;
  const int testers = counts.testers, samples = counts.samples, trials = counts.trials;
  // The multiplier scales every variation, and a tolerance cell with text in it was meant to be
  // used: neither is replaced by a default.
  double coefficient = 0, tolerance = MissingValue;
  if (!ReadPositiveNumber(s.text(2, 4), coefficient)) {
    error = StudyCellError(s, 2, 4) + '\n' + LangText("GRRCoefficient");
    return false;
  }
  if (!s.text(10, 2).trimmed().isEmpty() && !ReadPositiveNumber(s.text(10, 2), tolerance)) {
    error = StudyCellError(s, 10, 2) + '\n' + LangText("GRRTolerance");
    return false;
  }
  GRRData data(testers, std::vector<std::vector<double>>(samples, std::vector<double>(trials)));
  for (int t = 0; t < testers; ++t)
    for (int p = 0; p < samples; ++p)
      for (int k = 0; k < trials; ++k)
        if (!Number(s, GRRReadingCol(p), GRRReadingRow(t, trials, k), data[t][p][k])) {
          error = LangText("DataNotEnough") + '\n' +
                  StudyCellError(s, GRRReadingCol(p), GRRReadingRow(t, trials, k));
          return false;
        }
  msa.MSANo = s.text(2, 1);
  msa.InstrumentID = s.text(2, 2);
  msa.InstrumentName = s.text(2, 3);
  msa.GRRCoefficient = coefficient;
  msa.UseAnova = s.text(10, 1).trimmed().compare(GRRMethodAnovaText, Qt::CaseInsensitive) == 0;
  msa.Tolerance = tolerance;
  msa.Analyst = s.text(5, 1);
  msa.AnalysisTime = NoBrackets(s.text(5, 2));
  msa.SetActuals(Decimals(s));
  msa.Description = s.text(5, 4);
  msa.SetTesters(testers);
  msa.SetSamples(samples);
  msa.SetTestTimes(trials);
  msa.SetData(data);
  return true;
}

bool ReadLBSheet(const Sheet &s, TMSA_LB &lb, QString &error) {
  StudyCounts counts;
  if (!ReadStudyCounts(s, 1, counts, error)) return false;
  const int samples = counts.samples, trials = counts.trials;
  double alpha = 0;
  if (!Number(s, 8, 1, alpha)) {
    error = StudyCellError(s, 8, 1) + '\n' + LangText("LBSignificance");
    return false;
  }
  // An empty cell: no process variation. Anything else must be one (never -999 or 0 read as
  // "none", nor a negative one read by its size).
  double pv = -999;
  if (!s.text(2, 4).trimmed().isEmpty() && !ReadPositiveNumber(s.text(2, 4), pv)) {
    error = StudyCellError(s, 2, 4) + '\n' + LangText("LBProcessVariation");
    return false;
  }
  std::vector<double> refs(samples);
  std::vector<std::vector<double>> meas(samples, std::vector<double>(trials));
  for (int p = 0; p < samples; ++p) {
    if (!Number(s, LBReadingCol(p), 6, refs[p])) {
      error = LangText("DataNotEnough") + '\n' + StudyCellError(s, LBReadingCol(p), 6);
      return false;
    }
    for (int k = 0; k < trials; ++k)
      if (!Number(s, LBReadingCol(p), LBReadingRow(k), meas[p][k])) {
        error = LangText("DataNotEnough") + '\n' + StudyCellError(s, LBReadingCol(p), LBReadingRow(k));
        return false;
      }
  }
  lb.MSANo = s.text(2, 1);
  lb.InstrumentID = s.text(2, 2);
  lb.InstrumentName = s.text(2, 3);
  lb.ProcessVariation = pv;
  lb.Analyst = s.text(5, 1);
  lb.AnalysisTime = NoBrackets(s.text(5, 2));
  lb.Actuals = Decimals(s);
  lb.Description = s.text(5, 4);
  lb.Significancelevel = alpha;
  lb.References = refs;
  lb.Measurements = meas;
  lb.Compute();
  return true;
}
