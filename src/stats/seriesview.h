#pragma once
#include <cstddef>
#include <vector>

// Read-only window onto consecutive doubles. Rule checks take views so that judging every
// prefix of a long series costs nothing beyond the window they look at.
class SeriesView {
 public:
  SeriesView() = default;
  SeriesView(const double *data, std::size_t size) : m_data(data), m_size(size) {}
  SeriesView(const std::vector<double> &values) : m_data(values.data()), m_size(values.size()) {}

  const double *data() const { return m_data; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  double operator[](std::size_t i) const { return m_data[i]; }
  double back() const { return m_data[m_size - 1]; }
  const double *begin() const { return m_data; }
  const double *end() const { return m_data + m_size; }
  // The first count values (all of them when count exceeds the size).
  SeriesView prefix(std::size_t count) const { return {m_data, count < m_size ? count : m_size}; }
  // The values from index first on (empty when first is past the end).
  SeriesView from(std::size_t first) const {
    return first < m_size ? SeriesView(m_data + first, m_size - first) : SeriesView(m_data, 0);
  }

 private:
  const double *m_data = nullptr;
  std::size_t m_size = 0;
};
