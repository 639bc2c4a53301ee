#include "stats/andersondarling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/vectorstate.h"
#include "stats/normaldistribution.h"
#include "stats/subgroupstatistics.h"

namespace {

// Order-preserving map of a double onto an unsigned key (negative numbers reversed).
std::uint64_t SortKey(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return (u & 0x8000000000000000ULL) ? ~u : (u | 0x8000000000000000ULL);
}

double FromSortKey(std::uint64_t u) {
  u = (u & 0x8000000000000000ULL) ? (u & ~0x8000000000000000ULL) : ~u;
  double x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

}  // namespace

std::vector<double> AscendingCopy(SeriesView values) {
  if (values.size() < 4096) {
    std::vector<double> out(values.begin(), values.end());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The keys live in the storage of the result, so the sort holds two copies of the series, not
  // three (10^7 readings: 160 MB, not 240 MB).
  const auto key = [](const double &slot) {
    std::uint64_t u;
    std::memcpy(&u, &slot, sizeof u);
    return u;
  };
  const auto store = [](double &slot, std::uint64_t u) { std::memcpy(&slot, &u, sizeof u); };
  constexpr int kBits = 11, kPasses = 6, kBuckets = 1 << kBits;
  std::vector<double> keys(values.size()), scratch(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) store(keys[i], SortKey(values[i]));
  // All six digit histograms in one reading of the keys.
  std::vector<std::size_t> counts(std::size_t(kPasses) * kBuckets, 0);
  for (const double &slot : keys) {
    const std::uint64_t k = key(slot);
    for (int pass = 0; pass < kPasses; ++pass)
      ++counts[std::size_t(pass) * kBuckets + ((k >> (pass * kBits)) & (kBuckets - 1))];
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kBits;
    std::size_t *c = counts.data() + std::size_t(pass) * kBuckets;
    if (c[(key(keys[0]) >> shift) & (kBuckets - 1)] == keys.size())
      continue;  // every key has the same digit here
    std::size_t total = 0;
    for (int b = 0; b < kBuckets; ++b) {
      const std::size_t n = c[b];
      c[b] = total;
      total += n;
    }
    for (const double &slot : keys) {
      const std::uint64_t k = key(slot);
      store(scratch[c[(k >> shift) & (kBuckets - 1)]++], k);
    }
    keys.swap(scratch);
  }
  scratch = std::vector<double>();
  for (double &slot : keys) slot = FromSortKey(key(slot));
  return keys;
}

namespace {

// Readings of a gauge repeat a few hundred or thousand distinct values: those values with their
// counts, ascending, found without sorting (or copying) the series. False when there are more
// than `limit` of them.
bool CountDistinct(SeriesView values, std::size_t limit, std::vector<std::pair<double, std::size_t>> &out) {
  // The table starts small and doubles at half full: a gauge's few thousand values take a few
  // hundred kilobytes, not the room for `limit` of them (32 MB at 10^7 readings).
  std::size_t capacity = 4096;
  int shift = 64 - 12;
  std::vector<std::uint64_t> keys(capacity);
  std::vector<std::size_t> counts(capacity, 0);
  const auto slotOf = [&](std::uint64_t key) {
    std::size_t slot = std::size_t((key * 0x9E3779B97F4A7C15ULL) >> shift);
    while (counts[slot] != 0 && keys[slot] != key) slot = (slot + 1) & (capacity - 1);
    return slot;
  };
  std::size_t distinct = 0;
  for (double x : values) {
    const std::uint64_t key = SortKey(x + 0.0);  // -0 and 0 are one value
    std::size_t slot = slotOf(key);
    if (counts[slot] == 0) {
      if (++distinct > limit) return false;
      if (2 * distinct > capacity) {
        std::vector<std::uint64_t> oldKeys(capacity * 2);
        std::vector<std::size_t> oldCounts(capacity * 2, 0);
        oldKeys.swap(keys);
        oldCounts.swap(counts);
        capacity *= 2;
        --shift;
        for (std::size_t s = 0; s < oldKeys.size(); ++s)
          if (oldCounts[s] != 0) {
            const std::size_t to = slotOf(oldKeys[s]);
            keys[to] = oldKeys[s];
            counts[to] = oldCounts[s];
          }
        slot = slotOf(key);
      }
      keys[slot] = key;
    }
    ++counts[slot];
  }
  std::vector<std::pair<std::uint64_t, std::size_t>> found;
  found.reserve(distinct);
  for (std::size_t slot = 0; slot < capacity; ++slot)
    if (counts[slot] != 0) found.emplace_back(keys[slot], counts[slot]);
  std::sort(found.begin(), found.end());
  out.clear();
  out.reserve(found.size());
  for (const auto &[key, count] : found) out.emplace_back(FromSortKey(key), count);
  return true;
}

// Sum over i (0-based) of (2i + 1) [ln F(i) + ln(1 - F(N - 1 - i))] for sorted values in runs of
// equal values: over a run [a, b) the weights of ln F add up to b^2 - a^2, those of ln(1 - F) to
// (N - a)^2 - (N - b)^2, so each run costs one distribution value and two logarithms.
struct RunSum {
  double n, m, s;
  double sum = 0;
  std::size_t a = 0;
  void add(double x, std::size_t count) {
    const std::size_t b = a + count;
    double fi = StandardNormalCdf((x - m) / s), gi = 1 - fi;
    if (fi == 0) fi = 0.000001;
    if (gi == 0) gi = 0.000001;
    const double da = double(a), db = double(b);
    sum += (db * db - da * da) * std::log(fi) + ((n - da) * (n - da) - (n - db) * (n - db)) * std::log(gi);
    a = b;
  }
};

// At most this many distinct values are counted without sorting.
constexpr std::size_t MaxCountedValues = 1 << 20;

}  // namespace

double AndersonDarlingPValue(double a) {
  double p = 0;
  if (a >= 0.6 && a < 13) p = std::max(p, std::exp(1.2937 - 5.709 * a + 0.0186 * a * a));
  if (a >= 0.34 && a < 0.6) p = std::max(p, std::exp(0.9177 - 4.279 * a - 1.38 * a * a));
  if (a >= 0.2 && a < 0.34) p = std::max(p, 1 - std::exp(-8.318 + 42.796 * a - 59.938 * a * a));
  if (a < 0.2) p = std::max(p, 1 - std::exp(-13.436 + 101.14 * a - 223.73 * a * a));
  return p;
}

AndersonDarlingResult AndersonDarling(SeriesView values) {
  if (values.size() < 2) return {};
  return AndersonDarling(values, MeanOf(values), SampleStdDev(values));
}

namespace {
AndersonDarlingResult Finish(AndersonDarlingResult result, double n, double sum) {
  result.a2 = -n - sum / n;
  const double aStar = result.a2 * (1 + 0.75 / n + 2.25 / (n * n));
  result.pValue = AndersonDarlingPValue(aStar);
  result.computed = true;
  return result;
}
}  // namespace

AndersonDarlingResult AndersonDarling(SeriesView values, double m, double s) {
  AndersonDarlingResult result;
  const std::size_t count = values.size();
  if (count < 2 || !(s > 0) || !IsValidValue(s) || !IsValidValue(m)) return result;
  ClearVectorUpperState();
  const double n = double(count);
  // Few distinct values: the runs are summed from their counts, the series neither sorted nor
  // copied.
  std::vector<std::pair<double, std::size_t>> runs;
  double sum = 0;
  if (CountDistinct(values, std::min(count / 4, MaxCountedValues), runs)) {
    RunSum r{n, m, s};
    for (const auto &[x, c] : runs) r.add(x, c);
    sum = r.sum;
    return Finish(result, n, sum);
  }
  std::vector<double> f = AscendingCopy(values);
  std::size_t distinct = 1;
  for (std::size_t i = 1; i < count && distinct <= count / 4; ++i) distinct += f[i] != f[i - 1];
  if (distinct <= count / 4) {
    RunSum r{n, m, s};
    for (std::size_t a = 0; a < count;) {
      std::size_t b = a + 1;
      while (b < count && f[b] == f[a]) ++b;
      r.add(f[a], b - a);
      a = b;
    }
    sum = r.sum;
  } else {
    for (double &x : f) x = StandardNormalCdf((x - m) / s);
    // G(i) = 1 - F(N + 1 - i): the complements sorted ascending.
    for (std::size_t i = 0; i < count; ++i) {
      double fi = f[i];
      double gi = 1 - f[count - 1 - i];
      if (fi == 0) fi = 0.000001;
      if (gi == 0) gi = 0.000001;
      sum += (2.0 * double(i + 1) - 1) * std::log(fi * gi);  // one logarithm: half the cost on long series
    }
  }
  return Finish(result, n, sum);
}
