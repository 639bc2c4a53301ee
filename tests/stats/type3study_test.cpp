#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "aiaggrr.h"
#include "compute/grrresult.h"

// The type-3 study (an automated gauge: parts x repeats, no appraiser) is the ANOVA of parts and
// repeatability. The figures here come from an independent computation written in the tests: each
// part's sample variance pooled for repeatability, the variance of the part means for the parts, no
// sums of squares.
namespace {
GRRRequest Type3(std::vector<std::vector<double>> parts, double tolerance = MissingValue, double k = 6) {
  GRRRequest r;
  r.data = {std::move(parts)};
  r.type3 = true;
  r.tolerance = tolerance;
  r.coefficient = k;
  return r;
}

struct OneWay {
  double msWithin = 0, msBetween = 0, varRepeat = 0, varPart = 0;
};
OneWay ByPartVariances(const std::vector<std::vector<double>> &parts) {
  const double p = double(parts.size()), r = double(parts[0].size());
  double pooled = 0, grand = 0;
  std::vector<double> means;
  for (const auto &x : parts) {
    double m = 0;
    for (double v : x) m += v / r;
    double s2 = 0;
    for (double v : x) s2 += (v - m) * (v - m) / (r - 1);
    pooled += s2 / p;
    means.push_back(m);
    grand += m / p;
  }
  double varMeans = 0;
  for (double m : means) varMeans += (m - grand) * (m - grand) / (p - 1);
  OneWay o;
  o.msWithin = pooled;
  o.msBetween = r * varMeans;
  o.varRepeat = pooled;
  o.varPart = std::max(0.0, varMeans - pooled / r);
  return o;
}
}  // namespace

// Three parts measured twice: (1, 3), (4, 6), (7, 9). By hand: MS within 2 (df 3), MS between
// 2 x 9 = 18 (df 2), F 9, p = (1 + 2F/3)^(-3/2) = 7^(-1.5) (the F(2, d) tail in closed form);
// variances: repeatability 2, part (18 - 2) / 2 = 8, total 10; % study variation of the GRR
// sqrt(0.2); with tolerance 20 and 6 sigma: 600 sqrt(2) / 20 %; ndc floor(1.41 x 2) = 2.
TEST(Type3Study, HandComputedExample) {
  const GRRStudyResult s = ComputeGRRStudy(Type3({{1, 3}, {4, 6}, {7, 9}}, 20));
  ASSERT_TRUE(s.ok()) << int(s.failure());
  const GRRAnovaResult &a = s.anova;
  EXPECT_FALSE(a.hasOperator);
  ASSERT_EQ(a.table.size(), 3u);
  EXPECT_EQ(a.table[0].source, AnovaSource::Part);
  EXPECT_EQ(a.table[0].df, 2);
  EXPECT_DOUBLE_EQ(a.table[0].ms, 18);
  EXPECT_EQ(a.table[1].df, 3);
  EXPECT_DOUBLE_EQ(a.table[1].ms, 2);
  EXPECT_NEAR(a.table[0].f, 9, 1e-12);
  EXPECT_NEAR(a.table[0].p, std::pow(7.0, -1.5), 1e-9);
  EXPECT_DOUBLE_EQ(a.repeatability.variance, 2);
  EXPECT_DOUBLE_EQ(a.grr.variance, 2);
  EXPECT_DOUBLE_EQ(a.reproducibility.variance, 0);
  EXPECT_DOUBLE_EQ(a.part.variance, 8);
  EXPECT_NEAR(a.grr.pctStudyVar, 100 * std::sqrt(0.2), 1e-9);
  EXPECT_NEAR(a.grr.pctContribution, 20, 1e-9);
  EXPECT_NEAR(a.grr.pctTolerance, 600 * std::sqrt(2.0) / 20, 1e-9);
  EXPECT_EQ(a.ndc, 2);

  const QJsonObject j = GRRResultJson(s);
  EXPECT_EQ(j["study"].toString(), "type3");
  EXPECT_EQ(j["method"].toString(), "anova");
  EXPECT_FALSE(j.contains("note"));  // no "one appraiser" remark: a type-3 study has none
  EXPECT_NEAR(j["pct_tolerance"].toObject()["grr"].toDouble(), 600 * std::sqrt(2.0) / 20, 1e-9);
  EXPECT_EQ(j["anova"].toArray().size(), 3);
}

// AIAG, Measurement Systems Analysis Reference Manual, 4th ed., the GRR data sheet: each appraiser's
// 10 parts x 3 trials alone form a type-3 study; and 25 parts (beyond the average-and-range tables)
// still compute. Every figure against the by-part-variances computation above.
TEST(Type3Study, AgreesWithAnIndependentOneWayAnalysis) {
  std::vector<std::vector<std::vector<double>>> cases;
  const GRRData aiag = AiagGRRData();
  for (const auto &appraiser : aiag) cases.push_back(appraiser);
  std::vector<std::vector<double>> many;
  for (int p = 0; p < 25; ++p)
    many.push_back({10 + 0.1 * p + 0.003 * ((p * 7) % 5), 10 + 0.1 * p - 0.002 * ((p * 3) % 4)});
  cases.push_back(many);
  for (const auto &parts : cases) {
    SCOPED_TRACE(parts.size());
    const GRRStudyResult s = ComputeGRRStudy(Type3(parts, 4.0));
    ASSERT_TRUE(s.ok());
    const OneWay o = ByPartVariances(parts);
    const GRRAnovaResult &a = s.anova;
    EXPECT_NEAR(a.table[0].ms, o.msBetween, 1e-9 * o.msBetween);
    EXPECT_NEAR(a.table[1].ms, o.msWithin, 1e-9 * o.msWithin);
    EXPECT_NEAR(a.repeatability.variance, o.varRepeat, 1e-12);
    EXPECT_NEAR(a.part.variance, o.varPart, 1e-9 * o.varPart);
    const double total = o.varRepeat + o.varPart;
    EXPECT_NEAR(a.grr.pctStudyVar, 100 * std::sqrt(o.varRepeat / total), 1e-7);
    EXPECT_NEAR(a.grr.pctTolerance, 100 * 6 * std::sqrt(o.varRepeat) / 4.0, 1e-7);
    EXPECT_EQ(a.ndc, int(std::floor(1.41 * std::sqrt(o.varPart / o.varRepeat))));
    // The study's charts have their data even where the factor tables end.
    ASSERT_EQ(s.range.cellMeans.size(), 1u);
    EXPECT_EQ(s.range.cellMeans[0].size(), parts.size());
    EXPECT_TRUE(IsValidValue(s.range.xLimits.centre));
  }
}

TEST(Type3Study, RefusesWhatIsNotATypeThreeStudy) {
  const struct {
    GRRData data;
    AnalysisFailure failure;
  } cases[] = {
      {AiagGRRData(), AnalysisFailure::Type3OneAppraiser},
      {{{{1.0, 1.1}}}, AnalysisFailure::Type3TooFewParts},
      {{{{1.0}, {2.0}, {3.0}}}, AnalysisFailure::Type3OneReading},
  };
  for (const auto &c : cases) {
    GRRRequest r;
    r.data = c.data;
    r.type3 = true;
    const GRRStudyResult s = ComputeGRRStudy(r);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.failure(), c.failure);
  }
  // The same data as a GRR study stay a GRR study.
  GRRRequest grr;
  grr.data = AiagGRRData();
  EXPECT_TRUE(ComputeGRRStudy(grr).ok());
}
