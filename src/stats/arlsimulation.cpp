#include "stats/arlsimulation.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "stats/chartlimits.h"
#include "stats/rulechecks.h"
#include "stats/rulestream.h"

namespace {

// The points a rule looks back over.
int WindowOf(const RuleCode &rule) { return std::max(1, rule.n); }

std::vector<RuleCode> ChartRules(const std::vector<RuleCode> &rules) {
  std::vector<RuleCode> out;
  for (const RuleCode &r : rules)
    if (r.rule >= 1 && r.rule <= 8) out.push_back(r);
  return out;
}

// Single-point rules only (R1 with one point): the run length is geometric.
bool SinglePointRules(const std::vector<RuleCode> &rules, double &width) {
  if (rules.empty()) return false;
  width = 1e300;
  for (const RuleCode &r : rules) {
    if (r.rule != 1 || r.n != 1) return false;
    width = std::min(width, double(r.m));
  }
  return true;
}

double UpperTail(double z) { return 0.5 * std::erfc(z / 1.41421356237309504880); }

}  // namespace

QString ArlRequestProblem(const ArlRequest &request) {
  if (request.subgroupSize < 1) return QStringLiteral("ArlSubgroupSize");
  if (request.points < 1000 || request.points > kArlMaxPoints) return QStringLiteral("ArlPointsRange");
  if (!FirstBadRuleCode(request.rules).isEmpty()) return QStringLiteral("ArlBadRules");
  const std::vector<RuleCode> rules = ChartRules(ParseRuleList(request.rules));
  if (rules.empty()) return QStringLiteral("ArlNoRules");
  // A window longer than the points simulated could never fire: refused before anything is sized
  // by it.
  for (const RuleCode &r : rules)
    if (WindowOf(r) > request.points) return QStringLiteral("ArlRuleWindow");
  for (double s : request.shifts)
    if (!std::isfinite(s) || std::fabs(s) > 10) return QStringLiteral("ArlShiftRange");
  return {};
}

ArlFigure ArlForShift(const std::vector<RuleCode> &allRules, int subgroupSize, double shift, long long points,
                      std::uint64_t seed, const std::atomic<bool> *cancel) {
  ArlFigure fig;
  fig.shift = shift;
  const std::vector<RuleCode> rules = ChartRules(allRules);
  if (rules.empty() || subgroupSize < 1 || points < 1) return fig;
  const double delta = shift * std::sqrt(double(subgroupSize));
  double width = 0;
  if (SinglePointRules(rules, width)) {
    const double p = UpperTail(width - delta) + UpperTail(width + delta);
    fig.exact = true;
    fig.arl = p > 0 ? 1 / p : HUGE_VAL;
    return fig;
  }
  long long windows = 0;
  for (const RuleCode &r : rules) windows += WindowOf(r);
  if (points * windows > kArlWorkBudget) {
    points = std::max(1000LL, kArlWorkBudget / windows);
    fig.reduced = true;
  }
  const ChartLimits limits{3.0, 0.0, -3.0};
  std::mt19937_64 engine(seed);
  std::normal_distribution<double> normal(delta, 1.0);
  // Each rule keeps running counts over its own window; a signal starts every rule afresh.
  std::vector<RuleStream> streams;
  streams.reserve(rules.size());
  for (const RuleCode &r : rules) streams.emplace_back(r);
  long long done = 0, runLength = 0, runs = 0, completed = 0;
  double sumSquares = 0;
  for (; done < points; ++done) {
    if ((done & 4095) == 0 && cancel && cancel->load(std::memory_order_relaxed)) break;
    const double x = normal(engine);
    ++runLength;
    bool fired = false;
    for (RuleStream &s : streams) fired = s.push(x, limits) != RuleNotFired || fired;
    if (fired) {
      ++runs;
      completed += runLength;
      sumSquares += double(runLength) * double(runLength);
      runLength = 0;
      for (RuleStream &s : streams) s.reset();
    }
  }
  fig.points = done;
  fig.runs = runs;
  if (runs == 0) {
    fig.lowerBound = true;
    fig.arl = double(done);
    return fig;
  }
  // Completed runs only: the unfinished last run would bias the mean downwards.
  fig.arl = double(completed) / double(runs);
  if (runs > 1) {
    const double var = (sumSquares - runs * fig.arl * fig.arl) / double(runs - 1);
    fig.standardError = std::sqrt(std::max(0.0, var) / double(runs));
  }
  return fig;
}

std::vector<ArlFigure> ComputeArl(const ArlRequest &request, const std::atomic<bool> *cancel) {
  std::vector<ArlFigure> out;
  if (!ArlRequestProblem(request).isEmpty()) return out;
  const std::vector<RuleCode> rules = ParseRuleList(request.rules);
  for (std::size_t i = 0; i < request.shifts.size(); ++i) {
    if (cancel && cancel->load()) break;
    // Each shift its own stream, seeded by its size: a figure does not depend on the other shifts.
    out.push_back(ArlForShift(
        rules, request.subgroupSize, request.shifts[i], request.points,
        request.seed + 7919 * std::uint64_t(std::llround(std::fabs(request.shifts[i]) * 1000) + 1), cancel));
  }
  return out;
}
