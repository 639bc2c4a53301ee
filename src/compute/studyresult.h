#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

#include "compute/analysisfailure.h"
#include "compute/studytable.h"
#include "stats/attributeagreement.h"
#include "stats/linearitystudy.h"
#include "stats/type1study.h"

// Linearity and bias: the inputs kept beside the result, as the tables, the JSON and the chart
// name the references. `decimals` is the study's number format for the bias axis.
struct LinearityStudyResult {
  LinearityInput input;
  int decimals = 3;
  LinearityResult result;
  bool ok() const { return result.ok(); }
  AnalysisFailure failure() const { return FailureOf(result.failure); }
};
LinearityStudyResult ComputeLinearityStudy(const LinearityInput &input, int decimals = 3);
// "Gage linearity", "Gage bias" and, with a process variation, "% of process variation"; none
// when the inputs admit no fit.
QVector<MSAResultTable> LinearityResultTables(const LinearityStudyResult &r);
// Counts, alpha, the fit with its standard errors, mean bias overall and per reference, and the
// shares of the process variation (null without one).
QJsonObject LinearityResultJson(const LinearityStudyResult &r);

// Type-1 gauge study: the readings in order and the settings beside the result.
struct Type1Request {
  std::vector<double> readings;
  Type1Settings settings;
};
struct Type1StudyResult {
  std::vector<double> readings;
  Type1Settings settings;
  Type1Result result;
  bool ok() const { return result.ok; }
  AnalysisFailure failure() const { return FailureOf(result.failure); }
};
Type1StudyResult ComputeType1Study(const Type1Request &request);
// The results as one table (what the chart box and the reports list).
MSAResultTable Type1ResultTable(const Type1Settings &settings, const Type1Result &result);
QVector<MSAResultTable> Type1ResultTables(const Type1StudyResult &r);
// n, the settings, mean, sd, bias with its t test, Cg, Cgk, the shares of the tolerance, the run
// chart's lines and whether fewer readings than recommended were given.
QJsonObject Type1ResultJson(const Type1StudyResult &r);

// Attribute agreement: ratings as category numbers, the optional standard (empty: none), and the
// names of the categories and appraisers.
struct AgreementRequest {
  AgreementData ratings;
  std::vector<int> standard;
  QStringList categories, appraisers;
};
struct AgreementStudyResult {
  QStringList categories, appraisers;
  AgreementResult result;
  bool ok() const { return result.ok; }
  AnalysisFailure failure() const {
    return result.ok ? AnalysisFailure::None : AnalysisFailure::AgreementIncomplete;
  }
};
AgreementStudyResult ComputeAgreementStudy(const AgreementRequest &request);
// Within appraiser, against the standard (with a standard), between appraisers and all against
// the standard, each share with its interval and kappas, and the kappas per category when there
// are more than two categories.
QVector<MSAResultTable> AgreementResultTables(const AgreementResult &result, const QStringList &appraisers,
                                              const QStringList &categories);
QVector<MSAResultTable> AgreementResultTables(const AgreementStudyResult &r);
// The categories, each appraiser's shares (and Cohen's kappa against the standard), between
// appraisers and all against the standard.
QJsonObject AgreementResultJson(const AgreementStudyResult &r);
