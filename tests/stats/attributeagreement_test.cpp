#include "stats/attributeagreement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "publishedstudies.h"

// Fleiss (1971) as worked in the common textbook example: 10 subjects, 14 raters, 5 categories;
// printed P-bar 0.378, Pe-bar 0.213, kappa 0.210.
TEST(AttributeAgreement, FleissAndCohenKappaOfPublishedExamples) {
  const std::vector<std::vector<int>> counts = {
      {0, 0, 0, 0, 14}, {0, 2, 6, 4, 2}, {0, 0, 3, 5, 6}, {0, 3, 9, 2, 0}, {2, 2, 8, 1, 1},
      {7, 7, 0, 0, 0},  {3, 2, 6, 3, 0}, {2, 5, 3, 2, 2}, {6, 5, 2, 1, 0}, {0, 2, 2, 3, 7}};
  EXPECT_NEAR(FleissKappa(counts), 0.210, 5e-4);
  // Cohen (1960) in the usual 2 x 2 example: 20 yes/yes, 5 yes/no, 10 no/yes, 15 no/no: po 0.7,
  // pe 0.5, kappa 0.4.
  std::vector<int> a, b;
  auto add = [&](int n, int x, int y) {
    for (int i = 0; i < n; ++i) a.push_back(x), b.push_back(y);
  };
  add(20, 1, 1);
  add(5, 1, 0);
  add(10, 0, 1);
  add(15, 0, 0);
  EXPECT_NEAR(CohenKappa(a, b, 2), 0.4, 1e-12);
}

TEST(AttributeAgreement, ExactIntervalsMatchTheirClosedForms) {
  double lo = 0, hi = 0;
  // x = 0 and x = n have closed forms: upper 1 - (a/2)^(1/n), lower (a/2)^(1/n).
  ClopperPearson(0, 10, 0.95, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_NEAR(hi, 1 - std::pow(0.025, 0.1), 1e-6);
  ClopperPearson(15, 15, 0.95, lo, hi);
  EXPECT_NEAR(lo, std::pow(0.025, 1.0 / 15), 1e-6);
  EXPECT_EQ(hi, 1);
  // x = 1, n = 2 is symmetric about one half.
  ClopperPearson(1, 2, 0.95, lo, hi);
  EXPECT_NEAR(lo + hi, 1, 1e-6);
  EXPECT_NEAR(lo, 0.0126, 5e-5);  // printed in binomial tables as 0.0126 - 0.9874
}

TEST(AttributeAgreement, SharesOfAStudyAndBadRatings) {
  // Two appraisers, four parts, two trials, pass (0) / fail (1); standard 0 0 1 1.
  const AgreementData d = {{{0, 0}, {0, 1}, {1, 1}, {1, 1}}, {{0, 0}, {0, 0}, {1, 1}, {0, 0}}};
  const std::vector<int> standard = {0, 0, 1, 1};
  const AgreementResult r = ComputeAgreement(d, standard, 2);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.withinAppraiser[0].matched, 3);  // part 2 disagrees
  EXPECT_EQ(r.withinAppraiser[1].matched, 4);
  EXPECT_EQ(r.vsStandard[0].matched, 3);
  EXPECT_EQ(r.vsStandard[1].matched, 3);      // part 4 called pass
  EXPECT_EQ(r.betweenAppraisers.matched, 2);  // parts 1 and 3
  EXPECT_EQ(r.allVsStandard.matched, 2);
  EXPECT_EQ(r.withinAppraiser[1].percent, 100);
  EXPECT_EQ(r.withinAppraiser[1].upper, 100);
  EXPECT_LT(r.withinAppraiser[1].lower, 100);
  EXPECT_NEAR(r.cohenVsStandard[1], 0.5, 1e-12);  // 6 of 8 agree, pe 0.5

  EXPECT_FALSE(ComputeAgreement({{{0, 2}}}, {}, 2).ok);         // rating outside the categories
  EXPECT_FALSE(ComputeAgreement(d, {0, 0, 1}, 2).ok);           // standard for 3 of 4 parts
  EXPECT_FALSE(ComputeAgreement({{{0, 0}}, {{0}}}, {}, 2).ok);  // unbalanced
  EXPECT_FALSE(ComputeAgreement({}, {}, 2).ok);
}

// The published pass/fail study of publishedstudies.h, to its printed precision.
TEST(AttributeAgreement, PublishedPassFailStudy) {
  const AgreementResult r = ComputeAgreement(BearingRatings, BearingStandard, 2);
  ASSERT_TRUE(r.ok);
  const struct {
    int within, vsStandard;
    double cohen, fleissWithin, fleissVsStandard;
  } appraisers[] = {{14, 12, 0.612903225806452, 0.905462184873949, 0.612918660287081},
                    {14, 11, 0.492307692307692, 0.91, 0.48608895977317},
                    {12, 9, 0.264150943396226, 0.543918918918919, 0.220151828847481}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.withinAppraiser[i].matched, appraisers[i].within);
    EXPECT_EQ(r.vsStandard[i].matched, appraisers[i].vsStandard);
    EXPECT_NEAR(r.cohenVsStandard[i], appraisers[i].cohen, 1e-9);
    EXPECT_NEAR(r.withinAppraiser[i].kappa, appraisers[i].fleissWithin, 1e-9);
    EXPECT_NEAR(r.vsStandard[i].kappa, appraisers[i].fleissVsStandard, 1e-9);
    // Two categories: each category's kappa is the overall one.
    ASSERT_EQ(r.vsStandard[i].kappaByCategory.size(), 2u);
    EXPECT_NEAR(r.vsStandard[i].kappaByCategory[0], appraisers[i].fleissVsStandard, 1e-9);
    EXPECT_NEAR(r.withinAppraiser[i].kappaByCategory[1], appraisers[i].fleissWithin, 1e-9);
  }
  // Printed intervals: 14 of 15 is 68.052 - 99.831, 12 of 15 51.911 - 95.669, 11 of 15 44.9 - 92.213.
  EXPECT_NEAR(r.withinAppraiser[0].lower, 68.052, 5e-4);
  EXPECT_NEAR(r.withinAppraiser[0].upper, 99.831, 5e-4);
  EXPECT_NEAR(r.vsStandard[0].lower, 51.911, 5e-4);
  EXPECT_NEAR(r.vsStandard[1].lower, 44.9, 5e-4);
  EXPECT_NEAR(r.vsStandard[1].upper, 92.213, 5e-4);
  EXPECT_EQ(r.betweenAppraisers.matched, 9);
  EXPECT_NEAR(r.betweenAppraisers.percent, 60, 1e-12);
  EXPECT_NEAR(r.betweenAppraisers.lower, 32.287, 5e-4);
  EXPECT_NEAR(r.betweenAppraisers.upper, 83.664, 5e-4);
  EXPECT_NEAR(r.betweenAppraisers.kappa, 0.641666666666666, 1e-9);
  EXPECT_EQ(r.allVsStandard.matched, 7);
  EXPECT_NEAR(r.allVsStandard.lower, 21.267, 5e-4);
  EXPECT_NEAR(r.allVsStandard.upper, 73.414, 5e-4);
  EXPECT_NEAR(r.allVsStandard.kappa, 0.439719816302578, 1e-9);
}

// Per-category kappas of the five-category textbook table above, computed independently:
// 0.201282, 0.079670, 0.171598, 0.030381, 0.507657. Weighted by p(1 - p) they average to the
// overall kappa.
TEST(AttributeAgreement, KappaOfEachCategory) {
  const std::vector<std::vector<int>> counts = {
      {0, 0, 0, 0, 14}, {0, 2, 6, 4, 2}, {0, 0, 3, 5, 6}, {0, 3, 9, 2, 0}, {2, 2, 8, 1, 1},
      {7, 7, 0, 0, 0},  {3, 2, 6, 3, 0}, {2, 5, 3, 2, 2}, {6, 5, 2, 1, 0}, {0, 2, 2, 3, 7}};
  const std::vector<double> k = FleissKappaByCategory(counts);
  const double expected[] = {0.201282, 0.079670, 0.171598, 0.030381, 0.507657};
  ASSERT_EQ(k.size(), 5u);
  double weighted = 0, weights = 0;
  for (int j = 0; j < 5; ++j) {
    EXPECT_NEAR(k[j], expected[j], 5e-7);
    double used = 0;
    for (const auto &row : counts) used += row[j];
    const double p = used / 140;
    weighted += p * (1 - p) * k[j];
    weights += p * (1 - p);
  }
  EXPECT_NEAR(weighted / weights, FleissKappa(counts), 1e-12);
  // A category nobody used has no kappa; the others still do.
  const std::vector<double> unused = FleissKappaByCategory({{2, 0, 1}, {0, 0, 3}, {1, 0, 2}});
  EXPECT_FALSE(IsValidValue(unused[1]));
  EXPECT_TRUE(IsValidValue(unused[0]));

  // Three ordinal grades against a standard: a trial that matches the standard everywhere gives
  // kappa 1 for every grade.
  const AgreementData graded = {{{0, 0}, {1, 1}, {2, 1}, {2, 2}}};
  const AgreementResult r = ComputeAgreement(graded, {0, 1, 2, 2}, 3);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.vsStandard[0].kappaByCategory.size(), 3u);
  EXPECT_NEAR(r.vsStandard[0].kappaByCategory[0], 1, 1e-12);  // grade 0 is never confused
  EXPECT_LT(r.vsStandard[0].kappaByCategory[1], 1);           // part 3 called 1 once instead of 2
}
