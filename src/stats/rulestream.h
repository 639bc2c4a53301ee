#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stats/chartlimits.h"
#include "stats/rulecode.h"
#include "stats/seriesview.h"

// One chart rule (R1-R8) judged point by point along a series, with running counts over its
// window: a point costs the same whatever the window, so judging every point of a series is linear
// in its length. Results are those of the window checks of rulechecks.h at each prefix.
// The buffer grows with the points pushed, never beyond the window, so a window far longer than
// the series costs nothing.
class RuleStream {
 public:
  // PerPoint: zone rules take each point's own limits and, as the attribute charts with varying
  // sample sizes judge them, a last point above its upper bound is never also below the lower.
  enum class Limits { Constant, PerPoint };
  explicit RuleStream(const RuleCode &rule, Limits kind = Limits::Constant);

  // Appends a point with the limits of its chart and returns the rule's result at it (1, -1, 0, or
  // RuleNotFired).
  int push(double x, const ChartLimits &limits);
  void reset();
  // Starts again as if `index` points had come before: the next point pushed is point `index`.
  // Its result is exact once `span()` points have been pushed since.
  void resetAt(std::size_t index);
  std::size_t size() const { return m_count; }
  // Points the result at one point looks back over, that point included.
  std::size_t span() const { return m_window > 1 ? std::size_t(m_window) : 1; }

 private:
  enum class Kind { None, Zone, Trend, Stratification };
  std::uint8_t lookup(std::size_t j, std::size_t i, std::uint8_t newest) const;
  int pushZone(std::size_t i, double x, double upper, double lower);
  int pushTrend(std::size_t i, double x);

  Kind m_kind = Kind::None;
  int m_rule = -1;
  long long m_window = 0;  // the last N points (N <= 0: an empty window)
  long long m_minCount = 0;
  double m_width = 0;
  bool m_perPoint = false;

  std::size_t m_count = 0;  // index of the next point
  std::size_t m_base = 0;   // index of the first point pushed since the last reset
  double m_previous = 0;
  int m_previousSign = 0;
  std::vector<std::uint8_t> m_ring;  // codes of the last points; point j at j % N
  long long m_above = 0, m_below = 0, m_inside = 0, m_overCl = 0, m_underCl = 0;
  long long m_ties = 0, m_rises = 0, m_falls = 0, m_repeats = 0;
};

// Several rules on one series, brought up to the last point of each view they are fed. A view
// that continues the series fed before (same data and limits, longer or as long) costs only its
// new points; any other view starts again from its first point.
class RuleSeries {
 public:
  void add(const RuleCode &rule, RuleStream::Limits kind = RuleStream::Limits::Constant);
  std::size_t count() const { return m_streams.size(); }
  // Constant limits. False when the series is empty (no result).
  bool feed(SeriesView series, const ChartLimits &limits);
  // Every point with its own limits {upper[j], cl, lower[j]}; false when the series is empty or a
  // limit series is shorter than it.
  bool feedPerPoint(SeriesView series, double cl, SeriesView lowerLimits, SeriesView upperLimits);
  // Result of rule i (in the order added) at the last point fed.
  int result(std::size_t i) const { return m_results[i]; }

 private:
  void restart();
  template <class LimitsAt>
  void advance(SeriesView series, LimitsAt limitsAt);

  std::vector<RuleStream> m_streams;
  std::vector<int> m_results;
  const double *m_data = nullptr;
  const double *m_lower = nullptr;
  const double *m_upper = nullptr;
  std::size_t m_size = 0;
  std::size_t m_span = 1;       // the longest window of the rules
  double m_key[3] = {0, 0, 0};  // the constant limits, or the centre line, of the series fed
};
