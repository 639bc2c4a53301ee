#include "stats/subgroupstatistics.h"

#include <algorithm>
#include <cmath>

#include "app/missingvalue.h"

std::vector<double> SubgroupMaxima(const SubgroupTable &table) {
  std::vector<double> out(table.count());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const SeriesView g = table.subgroup(i);
    out[i] = *std::max_element(g.begin(), g.end());
  }
  return out;
}

std::vector<double> SubgroupMinima(const SubgroupTable &table) {
  std::vector<double> out(table.count());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const SeriesView g = table.subgroup(i);
    out[i] = *std::min_element(g.begin(), g.end());
  }
  return out;
}

std::vector<double> SubgroupMeans(const SubgroupTable &table) {
  std::vector<double> out(table.count());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = MeanOf(table.subgroup(i));
  return out;
}

std::vector<double> SubgroupRanges(const SubgroupTable &table) {
  std::vector<double> out(table.count());
  if (table.subgroupSize() == 1) {
    const std::vector<double> &x = table.values();
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = i == 0 ? MissingValue : std::fabs(x[i] - x[i - 1]);
    return out;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const SeriesView g = table.subgroup(i);
    const auto mm = std::minmax_element(g.begin(), g.end());
    out[i] = *mm.second - *mm.first;
  }
  return out;
}

std::vector<double> SubgroupStdDevs(const SubgroupTable &table) {
  std::vector<double> out(table.count(), 0.0);
  if (table.subgroupSize() == 1) return out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = SampleStdDev(table.subgroup(i));
  return out;
}

double PooledStdDev(const std::vector<double> &stdDevs, int n) {
  const double k = double(stdDevs.size());
  if (n < 2 || stdDevs.empty()) return 0;
  double sum = 0;
  for (double s : stdDevs) sum += (n - 1) * s * s;
  return std::sqrt(sum / (k * n - k));
}

double MeanOf(SeriesView values) {
  if (values.empty()) return MissingValue;
  double sum = 0;
  for (double x : values) sum += x;
  return sum / double(values.size());
}

double SampleStdDev(SeriesView values) {
  if (values.size() < 2) return MissingValue;
  const auto mm = std::minmax_element(values.begin(), values.end());
  if (*mm.first == *mm.second) return 0;
  // Two passes: the mean first keeps the sum of squares free of cancellation.
  const double mean = MeanOf(values);
  double ss = 0;
  for (double x : values) ss += (x - mean) * (x - mean);
  return std::sqrt(ss / double(values.size() - 1));
}

double SpreadCentre(const std::vector<double> &spreads, int n) {
  if (n == 1) {
    if (spreads.size() < 2) return MissingValue;
    double sum = 0;
    for (std::size_t i = 1; i < spreads.size(); ++i) sum += spreads[i];
    return sum / double(spreads.size() - 1);
  }
  return MeanOf(spreads);
}
