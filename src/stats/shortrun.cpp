#include "stats/shortrun.h"

#include <QStringView>
#include <cmath>
#include <unordered_map>

#include "app/vectorstate.h"

namespace {
constexpr double kD2 = 1.128;  // d2 of two readings
constexpr double kD4 = 3.267;  // D4 of two readings

// FNV-1a over the UTF-16 units: part numbers are short, and a million rows look their part up
// once each.
struct ViewHash {
  std::size_t operator()(QStringView v) const {
    std::size_t h = 1469598103934665603ull;
    for (QChar c : v) h = (h ^ c.unicode()) * 1099511628211ull;
    return h;
  }
};

struct PartSums {
  double sum = 0, rangeSum = 0, last = MissingValue, target = MissingValue;
};

ShortRun Failed(ShortRun out, ShortRun::Error error, long long row, const QString &part = QString()) {
  out.error = error;
  out.row = row;
  out.part = part;
  out.z.clear();
  out.partOf.clear();
  return out;
}
}  // namespace

ShortRun StandardiseShortRun(const std::vector<double> &values, const QStringList &parts,
                             const std::vector<double> &targets, ShortRunSettings settings) {
  ShortRun out;
  out.settings = settings;
  const std::size_t rows = values.size();
  ClearVectorUpperState();
  out.partOf.assign(rows, -1);
  // No part column at all is not a blank part in row 1.
  if (parts.isEmpty()) return Failed(std::move(out), ShortRun::Error::NoParts, -1);
  std::unordered_map<QStringView, int, ViewHash> index;
  std::vector<PartSums> sums;
  double pooledSum = 0;
  // One pass for each part's count, mean, moving ranges and target.
  for (std::size_t i = 0; i < rows; ++i) {
    const double x = values[i];
    if (!IsValidValue(x)) continue;
    const QStringView name =
        i < std::size_t(parts.size()) ? QStringView(parts[qsizetype(i)]).trimmed() : QStringView();
    if (name.isEmpty()) return Failed(std::move(out), ShortRun::Error::BlankPart, (long long)i);
    auto it = index.find(name);
    if (it == index.end()) {
      it = index.emplace(name, int(out.parts.size())).first;
      out.parts.push_back(ShortRunPart{});
      out.parts.back().name = name.toString();
      sums.emplace_back();
    }
    const int p = it->second;
    out.partOf[i] = p;
    ShortRunPart &part = out.parts[std::size_t(p)];
    PartSums &s = sums[std::size_t(p)];
    ++part.count;
    s.sum += x;
    if (IsValidValue(s.last)) {
      const double mr = std::fabs(x - s.last);
      s.rangeSum += mr;
      pooledSum += mr;
      ++part.movingRanges;
      ++out.pooledRanges;
    }
    s.last = x;
    const double t = i < targets.size() ? targets[i] : MissingValue;
    if (IsValidValue(t)) {
      if (IsValidValue(s.target) && t != s.target)
        return Failed(std::move(out), ShortRun::Error::TargetDiffers, (long long)i, name.toString());
      s.target = t;
    }
  }
  if (out.parts.empty()) return Failed(std::move(out), ShortRun::Error::NoParts, -1);
  if (out.pooledRanges > 0) {
    out.pooledMrBar = pooledSum / double(out.pooledRanges);
    out.pooledSigma = out.pooledMrBar / kD2;
  }
  const bool pooledUsable = IsValidValue(out.pooledSigma) && out.pooledSigma > 0;
  for (std::size_t p = 0; p < out.parts.size(); ++p) {
    ShortRunPart &part = out.parts[p];
    const PartSums &s = sums[p];
    part.mean = s.sum / double(part.count);
    part.target = s.target;
    if (part.movingRanges > 0) part.mrBar = s.rangeSum / double(part.movingRanges);
    if (settings.byTarget && !IsValidValue(part.target))
      return Failed(std::move(out), ShortRun::Error::NoTarget, -1, part.name);
    part.centre = settings.byTarget ? part.target : part.mean;
    const bool own = !settings.pooled && IsValidValue(part.mrBar) && part.mrBar > 0;
    if (!own && !pooledUsable) return Failed(std::move(out), ShortRun::Error::NoSigma, -1, part.name);
    part.sigma = own ? part.mrBar / kD2 : out.pooledSigma;
    part.pooledInstead = !settings.pooled && !own;
    if (part.pooledInstead) ++out.pooledInstead;
  }
  out.z.assign(rows, MissingValue);
  for (std::size_t i = 0; i < rows; ++i) {
    const int p = out.partOf[i];
    if (p < 0) continue;
    const ShortRunPart &part = out.parts[std::size_t(p)];
    out.z[i] = (values[i] - part.centre) / part.sigma;
  }
  return out;
}

ShortRunLimits ShortRunChartLimits() {
  ShortRunLimits l;
  l.individuals = {3.0, 0.0, -3.0};
  l.movingRange = {kD4 * kD2, kD2, 0.0};
  return l;
}
