#include "stats/capability.h"

#include <gtest/gtest.h>

#include "../common/referencedata.h"
#include "stats/ppm.h"
#include "stats/processsigma.h"
#include "stats/variablesstatistics.h"

namespace {
std::vector<double> PistonRingsPhaseOne() {
  return ReadReferenceColumn("qcc-pistonrings.csv", "diameter", "trial", "TRUE");
}
}  // namespace

// qcc processCapability() on the piston rings, sigma = R-bar / d2(5) (the program's range
// method with d2x(5) = 2.326): printed to 2 and 3 decimals.
TEST(Capability, PistonRingsWithinIndices) {
  const std::vector<double> v = PistonRingsPhaseOne();
  struct Case {
    double lsl, usl, cp, cpl, cpu, cpk, tol;
  } cases[] = {
      {73.95, 74.05, 1.703, 1.743, 1.663, 1.663, 5.1e-4},
      {73.99, 74.01, 0.341, 0.381, 0.301, 0.301, 5.1e-4},
      {73.99, 74.1, 1.874, 0.381, 3.367, 0.381, 5.1e-4},
  };
  for (const Case &c : cases) {
    const CapabilityResult r = CapabilityFromSubgroups(v, 5, smRange, c.lsl, c.usl);
    EXPECT_NEAR(r.within.cp, c.cp, c.tol);
    EXPECT_NEAR(r.within.cpl, c.cpl, c.tol);
    EXPECT_NEAR(r.within.cpu, c.cpu, c.tol);
    EXPECT_NEAR(r.within.cpk, c.cpk, c.tol);
  }
  // Overall indices (sample sd of all 125 values), computed independently with mpmath.
  const CapabilityResult r = CapabilityFromSubgroups(v, 5, smRange, 73.95, 74.05);
  EXPECT_NEAR(r.overall.cp, 1.655086337676962, 1e-12);
  EXPECT_NEAR(r.overall.cpu, 1.6161587070148, 1e-12);
  EXPECT_NEAR(r.overall.cpl, 1.694013968339124, 1e-12);
  EXPECT_NEAR(r.overall.cpk, 1.6161587070148, 1e-12);
}

// qcc's own regression values (tests/testthat/test-capability.R): 3 subgroups of 4, specs
// 9.9 / 10.1, sigma R-bar / d2(4) with d2 = 2.059; printed to 7 significant digits.
TEST(Capability, QccGroupedExample) {
  std::vector<double> v;
  for (const char *col : {"x1", "x2", "x3", "x4"}) {
    const std::vector<double> c = ReadReferenceColumn("qcc-test-capability-grouped.csv", col);
    v.insert(v.end(), c.begin(), c.end());
  }
  ASSERT_EQ(v.size(), 12u);
  // Back into subgroup order: row i of the file is subgroup i.
  std::vector<double> rows(12);
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 3; ++row) rows[row * 4 + col] = v[col * 3 + row];
  const CapabilityResult r = CapabilityFromSubgroups(rows, 4, smRange, 9.9, 10.1);
  EXPECT_NEAR(r.within.cp, 1.372667, 5e-7);
  EXPECT_NEAR(r.within.cpl, 1.4413, 5e-7);
  EXPECT_NEAR(r.within.cpu, 1.304033, 5e-7);
  EXPECT_NEAR(r.within.cpk, 1.304033, 5e-7);
  EXPECT_NEAR(r.overall.cp, 1.612598, 5e-7);
  EXPECT_NEAR(r.overall.cpl, 1.693228, 5e-7);
  EXPECT_NEAR(r.overall.cpu, 1.531968, 5e-7);
  EXPECT_NEAR(r.overall.cpk, 1.531968, 5e-7);
}

TEST(Capability, OneSidedEqualSidesAndNoSpread) {
  // USL only: Cpu = Cpk, Cp and Cpl missing, nothing expected below, Ca missing.
  const CapabilitySet usl = CapabilityIndices(MissingValue, 13, 1, 10);
  EXPECT_DOUBLE_EQ(usl.cpu, 1.0);
  EXPECT_DOUBLE_EQ(usl.cpk, 1.0);
  EXPECT_EQ(usl.cp, MissingValue);
  EXPECT_EQ(usl.cpl, MissingValue);
  const PPMPair ppm = ExpectedPPM(1, 10, MissingValue, 13);
  EXPECT_EQ(ppm.below, 0);
  EXPECT_NEAR(ppm.above, 1349.8980316301, 1e-3);  // 1e6 (1 - Phi(3)), mpmath
  EXPECT_EQ(CapabilityCa(10, MissingValue, 13), MissingValue);
  // LSL only mirrors it.
  const CapabilitySet lsl = CapabilityIndices(7, MissingValue, 1, 10);
  EXPECT_DOUBLE_EQ(lsl.cpk, 1.0);
  EXPECT_EQ(lsl.cpu, MissingValue);
  // Centred process: Cpu = Cpl = Cpk = Cp.
  const CapabilitySet mid = CapabilityIndices(7, 13, 1, 10);
  EXPECT_DOUBLE_EQ(mid.cpk, mid.cpu);
  EXPECT_DOUBLE_EQ(mid.cpk, mid.cpl);
  EXPECT_DOUBLE_EQ(mid.cp, 1.0);
  EXPECT_DOUBLE_EQ(CapabilityCa(10, 7, 13), 0.0);
  EXPECT_DOUBLE_EQ(CapabilityCa(11.5, 7, 13), 0.5);
  // No sigma, no indices.
  EXPECT_EQ(CapabilityIndices(7, 13, 0, 10).cp, MissingValue);
  EXPECT_EQ(ExpectedPPM(0, 10, 7, 13).below, MissingValue);
  // All values equal: both sigmas 0, both sets missing.
  const std::vector<double> same(10, 2.5);
  const CapabilityResult r = CapabilityFromSubgroups(same, 5, smPooled, 2, 3);
  EXPECT_EQ(r.within.cpk, MissingValue);
  EXPECT_EQ(r.overall.cpk, MissingValue);
  EXPECT_EQ(CapabilityFromSubgroups(std::vector<double>{1}, 1, smRange, 0, 2).within.cp, MissingValue);
}

// Out-of-specification rates for the piston rings, specs 73.99 / 74.01: qcc prints 13 % / 18 %
// expected and 12 % / 16 % observed; the exact tail areas (mpmath) are the sharper check.
TEST(Capability, PistonRingsPPM) {
  const std::vector<double> v = PistonRingsPhaseOne();
  const PPMPair obs = ObservedPPM(v, 73.99, 74.01);
  EXPECT_DOUBLE_EQ(obs.below, 120000);
  EXPECT_DOUBLE_EQ(obs.above, 160000);
  const double mean = 74.001176;
  const PPMPair within = ExpectedPPM(0.02276 / 2.326, mean, 73.99, 74.01);
  EXPECT_NEAR(within.below, 126695.45410807, 0.05);
  EXPECT_NEAR(within.above, 183585.57508430, 0.05);
  const PPMPair overall = ExpectedPPM(0.010069968126290973, mean, 73.99, 74.01);
  EXPECT_NEAR(overall.below, 133535.13290959, 0.05);
  EXPECT_NEAR(overall.above, 190441.93104229, 0.05);
  // A side without a limit counts nothing.
  const PPMPair upperOnly = ObservedPPM(v, MissingValue, 74.01);
  EXPECT_EQ(upperOnly.below, 0);
  EXPECT_EQ(ObservedPPM(std::vector<double>{}, 1, 2).below, MissingValue);
}

// The whole statistics step on the piston rings against the figures above.
TEST(VariablesStatistics, PistonRingsStep) {
  const VariablesStatistics st = ComputeVariablesStatistics(PistonRingsPhaseOne(), 5, 73.99, 74.01, smRange);
  ASSERT_TRUE(st.ok);
  EXPECT_EQ(st.count, 125u);
  EXPECT_EQ(st.subgroups, 25u);
  EXPECT_NEAR(st.grandMean, 74.00118, 5e-6);
  EXPECT_NEAR(st.rBar, 0.02276, 5e-6);
  EXPECT_NEAR(st.sBar, 0.009240037, 5e-10);
  EXPECT_NEAR(st.sigmaWithin, 0.009785039, 5e-10);
  EXPECT_NEAR(st.sigmaOverall, 0.010069968126290973, 1e-15);
  EXPECT_NEAR(st.within.cp, 0.341, 5.1e-4);
  EXPECT_NEAR(st.xr.chart1.lower, 74.00118 - 0.577 * 0.02276, 5e-6);
  EXPECT_NEAR(st.xs.chart2.centre, 0.009240037, 5e-10);
  EXPECT_NEAR(st.expectedWithinPPM.below, 126695.45410807, 0.05);
  EXPECT_DOUBLE_EQ(st.observedPPM.above, 160000);
  EXPECT_TRUE(st.normality.computed);
  EXPECT_NEAR(st.normality.a2, 0.19101938332656696, 1e-9);
  EXPECT_NEAR(st.ca, (74.001176 - 74.0) / 0.01, 1e-9);
  EXPECT_EQ(&st.limitsFor("S"), &st.xs);
  EXPECT_EQ(&st.limitsFor("R"), &st.xr);
  EXPECT_EQ(&st.limitsFor("IMR"), &st.imr);
}

TEST(VariablesStatistics, FailuresAndEdges) {
  EXPECT_FALSE(ComputeVariablesStatistics(std::vector<double>{1, 2, 3}, 0, 0, 4, smRange).ok);
  EXPECT_FALSE(ComputeVariablesStatistics(std::vector<double>{1, 2, 3}, 4, 0, 4, smRange).ok);
  EXPECT_FALSE(ComputeVariablesStatistics(std::vector<double>{1}, 1, 0, 4, smRange).ok);
  // Ten values with n = 4: two subgroups, the last two values ignored everywhere.
  const std::vector<double> ten = {1, 2, 3, 4, 5, 6, 7, 8, 100, 200};
  const VariablesStatistics st = ComputeVariablesStatistics(ten, 4, MissingValue, MissingValue, 3);
  ASSERT_TRUE(st.ok);
  EXPECT_EQ(st.count, 8u);
  EXPECT_DOUBLE_EQ(st.mean, 4.5);
  EXPECT_DOUBLE_EQ(st.maximum, 8);
  EXPECT_EQ(st.within.cp, MissingValue);
  EXPECT_EQ(st.observedPPM.below, 0);
  // All values equal: overall sigma 0, overall set missing, no normality test, step fails.
  const VariablesStatistics same = ComputeVariablesStatistics(std::vector<double>(10, 3.0), 5, 2, 4, smRange);
  EXPECT_FALSE(same.ok);
  EXPECT_EQ(same.sigmaOverall, 0);
  EXPECT_EQ(same.overall.cpk, MissingValue);
  EXPECT_FALSE(same.normality.computed);
  // Individuals: moving ranges, within sigma MR-bar / 1.128 whatever the method.
  const VariablesStatistics ind =
      ComputeVariablesStatistics(std::vector<double>{5, 7, 4}, 1, MissingValue, 10, smStdDev);
  ASSERT_TRUE(ind.ok);
  EXPECT_DOUBLE_EQ(ind.rBar, 2.5);
  EXPECT_DOUBLE_EQ(ind.sigmaWithin, 2.5 / 1.128);
  EXPECT_DOUBLE_EQ(ind.imr.chart2.upper, 8.1675);
  EXPECT_DOUBLE_EQ(ind.within.cpk, ind.within.cpu);
}

// Rule results of a whole individuals series: MR-bar = 11.6 / 9, limits 11 +- 2.659 MR-bar and
// 3.267 MR-bar. The jump to 20 is above USL 15 and beyond both upper limits; it also pulls the
// mean up to 11, so the nine points before it all lie below the centre line.
TEST(VariablesStatistics, RulesForEverySubgroup) {
  const std::vector<double> v = {10, 10.2, 9.8, 10.1, 9.9, 10, 10.1, 9.9, 10, 20};
  const VariablesStatistics st = ComputeVariablesStatistics(v, 1, 5, 15, smRange);
  ASSERT_TRUE(st.ok);
  EXPECT_NEAR(st.rBar, 11.6 / 9, 1e-12);
  const std::vector<QString> r = CheckRulesForEverySubgroup(st, v, "IMR", "R0,R1-1-3,R2-9", 5, 15);
  ASSERT_EQ(r.size(), 10u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r[i], "") << i;
  EXPECT_EQ(r[8], "IMR,#1,R2-9!-1");
  EXPECT_EQ(r[9], "IMR,R0!1,#1,R1-1-3!1,#2,R1-1-3!1");
}
