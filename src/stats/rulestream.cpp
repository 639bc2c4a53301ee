#include "stats/rulestream.h"

#include <algorithm>
#include <cstring>

#include "stats/rulechecks.h"

namespace {
// What one point contributes to the counts: its zone and side (point window), and the step that
// ends at it (pair window) with whether it repeats the step before.
enum : std::uint8_t {
  Above = 1,     // above the upper zone bound
  Below = 2,     // below the lower one (and not above)
  Inside = 4,    // lower <= x <= upper
  OverCl = 8,    // above the centre line
  UnderCl = 16,  // below it
  Tie = 32,      // equal to the point before
  Rise = 64,     // greater than the point before
  Repeat = 128,  // a step in the same direction as the step before
};
}  // namespace

RuleStream::RuleStream(const RuleCode &rule, Limits kind)
    : m_rule(rule.rule), m_perPoint(kind == Limits::PerPoint) {
  m_window = rule.n;
  switch (rule.rule) {
    case 1:
      m_kind = Kind::Zone;
      m_minCount = rule.n;
      m_width = rule.m;
      break;
    case 2:
      m_kind = Kind::Zone;
      m_minCount = rule.n;
      m_width = 0;
      break;
    case 3:
    case 4:
      m_kind = Kind::Trend;
      break;
    case 5:
    case 6:
      m_kind = Kind::Zone;
      m_minCount = rule.m;
      m_width = rule.k;
      break;
    case 7:
    case 8:
      m_kind = Kind::Stratification;
      m_width = rule.m;
      break;
    default:
      m_kind = Kind::None;
  }
}

void RuleStream::reset() { resetAt(0); }

void RuleStream::resetAt(std::size_t index) {
  m_count = index;
  m_base = index;
  m_previous = 0;
  m_previousSign = 0;
  m_ring.clear();
  m_above = m_below = m_inside = m_overCl = m_underCl = 0;
  m_ties = m_rises = m_falls = m_repeats = 0;
}

std::uint8_t RuleStream::lookup(std::size_t j, std::size_t i, std::uint8_t newest) const {
  return j == i ? newest : m_ring[(j - m_base) % std::size_t(m_window)];
}

int RuleStream::push(double x, const ChartLimits &limits) {
  const std::size_t i = m_count++;
  if (m_kind == Kind::None) return RuleNotFired;
  if (m_kind == Kind::Trend) return pushTrend(i, x);

  // The zone bounds of this point; R2 on constant limits compares with the centre line itself.
  double upper = limits.centre, lower = limits.centre;
  if (!(m_rule == 2 && !m_perPoint)) {
    const ZoneBounds b = ZoneBoundsFor(limits, m_width);
    upper = b.upper;
    lower = b.lower;
  }
  if (m_kind == Kind::Zone) return pushZone(i, x, upper, lower);
  // Stratification: the points inside the zone and on either side of the centre line.
  std::uint8_t code = 0;
  if (lower <= x && x <= upper) code |= Inside;
  if (x > limits.centre) code |= OverCl;
  if (x < limits.centre) code |= UnderCl;
  const bool windowed = m_window >= 1;
  if (!windowed) return RuleNotFired;
  auto addPoint = [&](std::uint8_t c, long long d) {
    m_inside += d * ((c & Inside) != 0);
    m_overCl += d * ((c & OverCl) != 0);
    m_underCl += d * ((c & UnderCl) != 0);
  };
  addPoint(code, 1);
  // The window of N points ends at i; what leaves was added only when pushed after the start.
  const long long n = m_window, base = (long long)m_base, at = (long long)i;
  const long long out = at - n;
  if (out >= base) addPoint(lookup(std::size_t(out), i, code), -1);
  const std::size_t slot = i - m_base;
  if ((long long)slot < n && m_ring.size() == slot)
    m_ring.push_back(code);
  else
    m_ring[slot % std::size_t(n)] = code;
  if ((long long)m_count < n) return RuleNotFired;  // a window longer than the series never fires
  if (m_overCl == 0 || m_underCl == 0) return RuleNotFired;
  int r = RuleNotFired;
  if (m_inside == m_window) r = 1;
  if (m_inside == 0) r = -1;
  if (m_rule == 7) return r == 1 ? 1 : RuleNotFired;
  return r == -1 ? -1 : RuleNotFired;
}

// A zone rule counts only the points above and below its bounds: the other codes and the steps
// between points are left out of its window.
int RuleStream::pushZone(std::size_t i, double x, double upper, double lower) {
  const bool above = x > upper;
  const bool below = !above && x < lower;
  const bool windowed = m_window >= 1;
  if (windowed) {
    const std::uint8_t code = above ? Above : below ? Below : 0;
    m_above += above;
    m_below += below;
    const long long n = m_window, base = (long long)m_base, at = (long long)i;
    const long long out = at - n;
    if (out >= base) {
      const std::uint8_t c = lookup(std::size_t(out), i, code);
      m_above -= (c & Above) != 0;
      m_below -= (c & Below) != 0;
    }
    const std::size_t slot = i - m_base;
    if ((long long)slot < n && m_ring.size() == slot)
      m_ring.push_back(code);
    else
      m_ring[slot % std::size_t(n)] = code;
    if ((long long)m_count < n) return RuleNotFired;  // a window longer than the series never fires
  }
  const long long a = windowed ? m_above : 0, b = windowed ? m_below : 0;
  // Over an empty window the last point is looked at on its own.
  const bool lastBelow = m_perPoint && windowed ? below : x < lower;
  if (a >= m_minCount && above) return 1;
  if (b >= m_minCount && lastBelow) return -1;
  return RuleNotFired;
}

// A trend rule counts only the steps between points: ties, rises, falls and repeated directions.
// A step needs the point before it, a repeat the step before it: from a later start they are
// unknown for the first points, which then lie outside every window still to be judged.
int RuleStream::pushTrend(std::size_t i, double x) {
  std::uint8_t code = 0;
  const bool stepKnown = i >= m_base + 1, repeatKnown = i >= m_base + 2;
  int sign = 0;
  if (stepKnown) {
    if (x == m_previous) {
      code |= Tie;
    } else {
      sign = x > m_previous ? 1 : -1;
      if (sign > 0) code |= Rise;
      if (repeatKnown && sign == m_previousSign) code |= Repeat;
    }
  }
  m_previous = x;
  m_previousSign = sign;
  const bool windowed = m_window >= 1;
  if (windowed) {
    auto addStep = [&](std::uint8_t c, long long d) {
      m_ties += d * ((c & Tie) != 0);
      m_rises += d * ((c & Rise) != 0);
      m_falls += d * ((c & (Tie | Rise)) == 0);
    };
    if (stepKnown) addStep(code, 1);
    if (repeatKnown) m_repeats += (code & Repeat) != 0;
    // The window of N points ends at i: steps from i-N+2 (a step belongs to the point it ends
    // at), repeated steps from i-N+3; what leaves was added only when known.
    const long long n = m_window, base = (long long)m_base, at = (long long)i;
    const long long out = at - n;
    if (out + 1 >= base + 1 && out + 1 <= at) addStep(lookup(std::size_t(out + 1), i, code), -1);
    if (out + 2 >= base + 2 && out + 2 <= at)
      m_repeats -= (lookup(std::size_t(out + 2), i, code) & Repeat) != 0;
    const std::size_t slot = i - m_base;
    if ((long long)slot < n && m_ring.size() == slot)
      m_ring.push_back(code);
    else
      m_ring[slot % std::size_t(n)] = code;
    if ((long long)m_count < n) return RuleNotFired;  // a window longer than the series never fires
  }
  int r;
  if (!windowed || m_window == 1 || (m_ties == 0 && m_falls == 0))
    r = 1;
  else if (m_ties > 0)
    r = RuleNotFired;
  else if (m_rises == 0)
    r = -1;
  else
    r = m_repeats > 0 ? RuleNotFired : 0;
  if (m_rule == 3) return r == 1 || r == -1 ? r : RuleNotFired;
  return r == 0 ? 0 : RuleNotFired;
}

void RuleSeries::add(const RuleCode &rule, RuleStream::Limits kind) {
  m_streams.emplace_back(rule, kind);
  m_span = std::max(m_span, m_streams.back().span());
  m_results.push_back(RuleNotFired);
  restart();
}

void RuleSeries::restart() {
  for (RuleStream &s : m_streams) s.reset();
  for (int &r : m_results) r = RuleNotFired;
  m_data = m_lower = m_upper = nullptr;
  m_size = 0;
}

template <class LimitsAt>
void RuleSeries::advance(SeriesView series, LimitsAt limitsAt) {
  if (series.size() - m_size > m_span) {
    // The result at the last point needs only the longest window before it: points before that
    // are skipped, whether the series starts afresh or jumps ahead.
    m_size = series.size() - m_span;
    for (RuleStream &s : m_streams) s.resetAt(m_size);
  }
  for (std::size_t j = m_size; j < series.size(); ++j) {
    const ChartLimits l = limitsAt(j);
    for (std::size_t r = 0; r < m_streams.size(); ++r) m_results[r] = m_streams[r].push(series[j], l);
  }
  m_data = series.data();
  m_size = series.size();
}

bool RuleSeries::feed(SeriesView series, const ChartLimits &limits) {
  if (series.empty()) return false;
  const double key[3] = {limits.upper, limits.centre, limits.lower};
  // Compared bit for bit: limits that are not numbers still continue their own series.
  if (series.data() != m_data || series.size() < m_size || m_lower ||
      std::memcmp(key, m_key, sizeof key) != 0) {
    restart();
    std::memcpy(m_key, key, sizeof key);
  }
  advance(series, [&](std::size_t) { return limits; });
  return true;
}

bool RuleSeries::feedPerPoint(SeriesView series, double cl, SeriesView lowerLimits, SeriesView upperLimits) {
  if (series.empty() || lowerLimits.size() < series.size() || upperLimits.size() < series.size()) {
    restart();
    return false;
  }
  const double key[3] = {cl, 0, 0};
  if (series.data() != m_data || series.size() < m_size || lowerLimits.data() != m_lower ||
      upperLimits.data() != m_upper || std::memcmp(key, m_key, sizeof key) != 0) {
    restart();
    std::memcpy(m_key, key, sizeof key);
  }
  advance(series, [&](std::size_t j) { return ChartLimits{upperLimits[j], cl, lowerLimits[j]}; });
  m_lower = lowerLimits.data();
  m_upper = upperLimits.data();
  return true;
}
