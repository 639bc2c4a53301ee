#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stats/seriesview.h"

// The points of a growing series in order of their values, so that the points lying between two
// values are found without a pass over all of them (a chart that grows by readings asks this
// after every append). Points not a number are kept apart: they lie in every range asked for, as
// a comparison with them never tells them out. The newest points wait unsorted until there are
// enough of them to merge in.
class ValueOrder {
 public:
  // Takes in the points of `series` past those already held (the series only grows).
  void extend(SeriesView series);
  std::size_t count() const { return m_count; }
  // Appends to `out`, in no particular order, the index of every point held whose value v
  // satisfies lo <= v <= hi, or that is not a number.
  void between(SeriesView series, double lo, double hi, std::vector<std::size_t> &out) const;
  // Series longer than this are not indexed (the caller scans them instead).
  static constexpr std::size_t MaxPoints = 0xFFFFFFFFu;

 private:
  std::vector<std::uint32_t> m_sorted;  // by value
  std::vector<std::uint32_t> m_recent;  // not yet merged in
  std::vector<std::uint32_t> m_nan;
  std::size_t m_count = 0;
};
