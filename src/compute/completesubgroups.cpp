#include "compute/completesubgroups.h"

#include <cmath>

#include "app/missingvalue.h"

namespace {
bool Complete(const double *first, std::size_t size) {
  for (std::size_t j = 0; j < size; ++j)
    if (!std::isfinite(first[j]) || !IsValidValue(first[j])) return false;
  return true;
}
}  // namespace

CompleteSubgroups KeepCompleteSubgroups(SeriesView values, int n, bool copyWhenAllComplete) {
  CompleteSubgroups out;
  out.subgroupSize = n;
  if (n < 1) return out;
  const std::size_t size = std::size_t(n);
  out.formed = values.size() / size;
  out.positions.reserve(out.formed);
  if (!copyWhenAllComplete && Complete(values.data(), out.formed * size)) {
    for (std::size_t i = 0; i < out.formed; ++i) out.positions.push_back(i);
    return out;
  }
  out.values.reserve(out.formed * size);
  for (std::size_t i = 0; i < out.formed; ++i) {
    const double *first = values.data() + i * size;
    if (!Complete(first, size)) continue;
    out.values.insert(out.values.end(), first, first + size);
    out.positions.push_back(i);
  }
  return out;
}
