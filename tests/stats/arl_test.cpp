#include <gtest/gtest.h>

#include <cmath>

#include "stats/arlsimulation.h"

namespace {
ArlFigure Arl0(const QString &rules, long long points = 1000000) {
  return ArlForShift(ParseRuleList(rules), 1, 0, points, 12345);
}
}  // namespace

// The single 3-sigma rule has the geometric run length 1 / 0.0026998 = 370.4 (every SPC text);
// after a 1-sigma shift on subgroups of 5 the chart of means sees 2.236 of its sigmas:
// 1 / (P(Z > 0.764) + P(Z < -5.236)) = 4.4953 (independent evaluation).
TEST(Arl, SingleRuleExact) {
  const ArlFigure f = Arl0("R0,R1-1-3");
  EXPECT_TRUE(f.exact);
  EXPECT_NEAR(f.arl, 370.398, 0.001);
  const ArlFigure shifted = ArlForShift(ParseRuleList("R1-1-3"), 5, 1, 1000000, 1);
  EXPECT_NEAR(shifted.arl, 4.49531, 1e-4);
}

// The simulation against published figures: the single 3-sigma rule run through the simulation
// (written as "R1-1-3" plus a rule that can never fire, so the closed form is not used) and the
// Western Electric set (one point beyond 3 sigma, 2 of 3 beyond 2, 4 of 5 beyond 1, 8 on one
// side), whose in-control ARL is 91.75 (Champ and Woodall 1987). Tolerance: four standard errors.
TEST(Arl, SimulationMatchesPublishedFigures) {
  const ArlFigure shewhart = Arl0("R1-1-3,R2-400");
  ASSERT_FALSE(shewhart.exact);
  EXPECT_EQ(shewhart.points, 1000000);
  EXPECT_NEAR(shewhart.arl, 370.4, 4 * shewhart.standardError);
  EXPECT_LT(shewhart.standardError, 10);
  const ArlFigure we = Arl0("R1-1-3,R5-3-2-2,R6-5-4-1,R2-8");
  EXPECT_NEAR(we.arl, 91.75, 4 * we.standardError);
  EXPECT_LT(we.standardError, 2.5);
  // The same seed gives the same figure.
  EXPECT_DOUBLE_EQ(Arl0("R1-1-3,R5-3-2-2,R6-5-4-1,R2-8").arl, we.arl);
}

// A shift shortens the run length; a rule that never fires in the points gives a stated lower
// bound instead of a figure; requests that would run for minutes are refused or cut.
TEST(Arl, ShiftsBoundsAndBadRequests) {
  ArlRequest req;
  req.rules = "R1-1-3,R2-9";
  req.points = 200000;
  const std::vector<ArlFigure> figs = ComputeArl(req);
  ASSERT_EQ(figs.size(), 5u);
  for (std::size_t i = 1; i < figs.size(); ++i) EXPECT_LT(figs[i].arl, figs[i - 1].arl);
  const ArlFigure never = Arl0("R2-5000", 100000);
  EXPECT_TRUE(never.lowerBound);
  EXPECT_EQ(never.arl, 100000);
  // A window as long as the points is allowed; it fires at most at the last point.
  ArlRequest full;
  full.rules = "R2-1000";
  full.points = 1000;
  EXPECT_EQ(ArlRequestProblem(full), QString());
  // Called directly with a huge window, the simulation still runs in the memory of its points.
  const ArlFigure huge = Arl0("R1-1-3,R2-2000000000", 5000);
  EXPECT_FALSE(huge.exact);
  EXPECT_EQ(huge.points, 1000);  // cut to the least the budget allows
  const ArlFigure cut = Arl0("R4-30000,R3-30000", 1000000);
  EXPECT_TRUE(cut.reduced);
  EXPECT_LT(cut.points, 1000000);

  struct {
    const char *rules;
    int n;
    long long points;
    double shift;
    const char *problem;
  } bad[] = {{"R1-1-3", 0, 1000000, 0, "ArlSubgroupSize"},
             {"R1-1-3", 5, 10, 0, "ArlPointsRange"},
             {"R1-1-3", 5, kArlMaxPoints + 1, 0, "ArlPointsRange"},
             {"R9-2", 5, 1000000, 0, "ArlBadRules"},
             {"R0", 5, 1000000, 0, "ArlNoRules"},
             {"R1-1-3", 5, 1000000, 1e6, "ArlShiftRange"},
             // Windows no run of the simulation could fill: refused before anything is sized.
             {"R1-1-3,R2-2000000000", 5, 1000000, 0, "ArlRuleWindow"},
             {"R5-2147483647-2-2", 5, kArlMaxPoints, 0, "ArlRuleWindow"},
             {"R2-1001", 5, 1000, 0, "ArlRuleWindow"}};
  for (const auto &b : bad) {
    ArlRequest r;
    r.rules = b.rules;
    r.subgroupSize = b.n;
    r.points = b.points;
    r.shifts = {b.shift};
    EXPECT_EQ(ArlRequestProblem(r), QString::fromLatin1(b.problem)) << b.rules;
    EXPECT_TRUE(ComputeArl(r).empty());
  }
}
