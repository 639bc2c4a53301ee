#pragma once
#include <QJsonObject>
#include <QString>
#include <QVector>

#include "app/missingvalue.h"
#include "compute/analysisfailure.h"
#include "compute/studytable.h"
#include "stats/grranova.h"
#include "stats/grrstudy.h"

// What a gauge R&R study is computed from: readings[tester][sample][trial], the coefficient of
// the average-and-range method, the method whose figures are shown (both are always computed), a
// tolerance (> 0) for the ANOVA's % tolerance, and the decimals of the study's number texts.
// A type-3 study (an automated gauge: one appraiser, or none) is the ANOVA of parts and
// repeatability alone.
struct GRRRequest {
  GRRData data;
  double coefficient = 5.15;
  bool useAnova = false;
  double tolerance = MissingValue;
  int decimals = 3;
  bool type3 = false;
};

// Both methods' figures for one request.
struct GRRStudyResult {
  GRRData data;
  int testers = 0, samples = 0, trials = 0;
  double coefficient = 5.15;
  bool useAnova = false;
  int decimals = 3;
  bool type3 = false;
  GRRResult range;
  GRRAnovaResult anova;

  // A type-3 study stands on its ANOVA (the factor tables of the average-and-range method end at
  // 15 parts, a type-3 study often has more).
  bool ok() const { return failure() == AnalysisFailure::None; }
  AnalysisFailure failure() const;
  // The ANOVA chosen and computable: its figures replace the average-and-range ones.
  bool anovaShown() const { return useAnova && anova.ok; }
  QString numberFormat() const;  // "0." + decimals zeros
};

GRRStudyResult ComputeGRRStudy(const GRRRequest &request);

// By result name ("R__", "X_diff", "Rp", "EV", "AV", "R&R", "PV", "TV", "EVp", ..., "NDC");
// MissingValue for any other name or when not computed.
double GRRResultValue(const GRRStudyResult &r, const QString &name);
// Empty when not computed, "0" for exactly 0, percentages "0.00 %", others in the study's
// number format. A percentage left undefined because TV is 0 reads "N/A".
QString GRRResultText(const GRRStudyResult &r, const QString &name);
// The three tables of the chosen method: variations, percentages of TV and study parameters; for
// the ANOVA its table, the variance components' percentages and the study parameters with its NDC.
QVector<MSAResultTable> GRRResultTables(const GRRStudyResult &r);
QVector<MSAResultTable> GRRRangeResultTables(const GRRStudyResult &r);
QVector<MSAResultTable> GRRAnovaResultTables(const GRRStudyResult &r);
// The language key naming an ANOVA source ("AnovaPart", ...).
const char *AnovaSourceKey(AnovaSource source);
// Why the ANOVA could not be computed; empty when it was.
QString GRRAnovaFailureText(const GRRStudyResult &r);
// The chosen method's figures. Average and range: every named result, NDC, counts, coefficient,
// K1-K3 and the Xbar and R limits. ANOVA (only when computed): the table, pooling, the variance
// components and their shares, NDC, and % tolerance with a tolerance.
QJsonObject GRRResultJson(const GRRStudyResult &r);
