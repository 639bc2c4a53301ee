// Validate: the one check of a variables request's settings that the settings dialog and the
// command line share. Each range's boundary on and off, and the first fault reported first.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "../common/englishtexts.h"
#include "compute/analysiskind.h"
#include "compute/analysisrequest.h"

TEST(ValidateRequest, EverySettingOnAndOffItsBoundary) {
  using F = AnalysisFailure;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char *name;
    std::function<void(AnalysisRequest &)> set;
    F expected;
  } cases[] = {
      {"defaults", [](AnalysisRequest &) {}, F::None},
      {"level 0", [](AnalysisRequest &r) { r.confidenceLevel = 0; }, F::ConfidenceLevelRange},
      {"level just above 0", [](AnalysisRequest &r) { r.confidenceLevel = 1e-9; }, F::None},
      {"level 100 %", [](AnalysisRequest &r) { r.confidenceLevel = 1; }, F::ConfidenceLevelRange},
      {"level NaN", [&](AnalysisRequest &r) { r.confidenceLevel = nan; }, F::ConfidenceLevelRange},
      {"lambda 0", [](AnalysisRequest &r) { r.ewma.lambda = 0; }, F::EwmaLambdaRange},
      {"lambda 1", [](AnalysisRequest &r) { r.ewma.lambda = 1; }, F::None},
      {"lambda above 1", [](AnalysisRequest &r) { r.ewma.lambda = 1.000001; }, F::EwmaLambdaRange},
      {"L 0", [](AnalysisRequest &r) { r.ewma.width = 0; }, F::EwmaWidthRange},
      {"L the missing marker", [](AnalysisRequest &r) { r.ewma.width = MissingValue; }, F::EwmaWidthRange},
      {"h 0", [](AnalysisRequest &r) { r.cusum.h = 0; }, F::CusumHRange},
      {"k 0", [](AnalysisRequest &r) { r.cusum.k = 0; }, F::None},
      {"k below 0", [](AnalysisRequest &r) { r.cusum.k = -0.01; }, F::CusumKRange},
      {"known sigma 0", [](AnalysisRequest &r) { r.processSigma = 0; }, F::ProcessSigmaRange},
      {"known sigma small", [](AnalysisRequest &r) { r.processSigma = 1e-12; }, F::None},
      {"USL equal to LSL",
       [](AnalysisRequest &r) {
         r.usl = 5;
         r.lsl = 5;
       },
       F::SpecLimitsOrder},
      {"USL just above LSL",
       [](AnalysisRequest &r) {
         r.usl = 5.000001;
         r.lsl = 5;
       },
       F::None},
      {"USL alone", [](AnalysisRequest &r) { r.usl = -5; }, F::None},
      {"n 0", [](AnalysisRequest &r) { r.subgroupSize = 0; }, F::SubgroupSize},
      {"Xbar-R of individuals", [](AnalysisRequest &r) { r.subgroupSize = 1; }, F::SubgroupSizeOne},
      {"I-MR of individuals",
       [](AnalysisRequest &r) {
         r.kind = int(AnalysisKind::IMR);
         r.subgroupSize = 1;
       },
       F::None},
      {"run chart of individuals",
       [](AnalysisRequest &r) {
         r.kind = int(AnalysisKind::RunChart);
         r.subgroupSize = 1;
       },
       F::None},
      {"two faults: the first in order",
       [](AnalysisRequest &r) {
         r.cusum.h = 0;
         r.confidenceLevel = 2;
       },
       F::ConfidenceLevelRange},
  };
  for (const auto &c : cases) {
    AnalysisRequest r;
    r.kind = int(AnalysisKind::XR);
    r.subgroupSize = 5;
    c.set(r);
    EXPECT_EQ(Validate(r), c.expected) << c.name;
  }
}

// Each refusal has a text of its own in the language in use.
TEST(ValidateRequest, RefusalsAreWorded) {
  EnglishTexts english;
  for (AnalysisFailure f : {AnalysisFailure::ConfidenceLevelRange, AnalysisFailure::ProcessSigmaRange,
                            AnalysisFailure::SpecLimitsOrder, AnalysisFailure::EwmaLambdaRange})
    EXPECT_FALSE(FailureText(f).isEmpty()) << int(f);
  EXPECT_EQ(FailureText(AnalysisFailure::SpecLimitsOrder), QStringLiteral("USL must be greater than LSL."));
}
