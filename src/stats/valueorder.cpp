#include "stats/valueorder.h"

#include <algorithm>
#include <cmath>

void ValueOrder::extend(SeriesView series) {
  if (series.size() <= m_count || series.size() > MaxPoints) return;
  for (std::size_t i = m_count; i < series.size(); ++i)
    (std::isnan(series[i]) ? m_nan : m_recent).push_back(std::uint32_t(i));
  m_count = series.size();
  // Merged in once they cost about as much to scan as the sorted part to search.
  if (m_recent.size() < 4096 && m_recent.size() * m_recent.size() < m_sorted.size()) return;
  auto byValue = [&](std::uint32_t a, std::uint32_t b) { return series[a] < series[b]; };
  std::sort(m_recent.begin(), m_recent.end(), byValue);
  const std::size_t middle = m_sorted.size();
  m_sorted.insert(m_sorted.end(), m_recent.begin(), m_recent.end());
  std::inplace_merge(m_sorted.begin(), m_sorted.begin() + std::ptrdiff_t(middle), m_sorted.end(), byValue);
  m_recent.clear();
}

void ValueOrder::between(SeriesView series, double lo, double hi, std::vector<std::size_t> &out) const {
  auto first = std::lower_bound(m_sorted.begin(), m_sorted.end(), lo,
                                [&](std::uint32_t i, double v) { return series[i] < v; });
  for (; first != m_sorted.end() && series[*first] <= hi; ++first) out.push_back(*first);
  for (std::uint32_t i : m_recent)
    if (lo <= series[i] && series[i] <= hi) out.push_back(i);
  out.insert(out.end(), m_nan.begin(), m_nan.end());
}
