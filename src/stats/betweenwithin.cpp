#include "stats/betweenwithin.h"

#include <cmath>

#include "stats/chartconstant.h"

BetweenWithin ComputeBetweenWithin(SeriesView means, SeriesView ranges, SeriesView sds, int n, bool bySd) {
  BetweenWithin out;
  out.subgroupSize = n;
  out.bySd = bySd;
  const std::size_t k = means.size();
  if (n < 2 || k < 2 || ranges.size() != k || sds.size() != k) return out;
  out.movingRanges.assign(k, MissingValue);
  double meanSum = means[0], mrSum = 0, spreadSum = bySd ? sds[0] : ranges[0];
  for (std::size_t i = 1; i < k; ++i) {
    out.movingRanges[i] = std::fabs(means[i] - means[i - 1]);
    mrSum += out.movingRanges[i];
    meanSum += means[i];
    spreadSum += bySd ? sds[i] : ranges[i];
  }
  out.grandMean = meanSum / double(k);
  out.mrBar = mrSum / double(k - 1);
  out.spreadBar = spreadSum / double(k);
  out.individuals = {out.grandMean + 2.659 * out.mrBar, out.grandMean, out.grandMean - 2.659 * out.mrBar};
  out.movingRange = {3.267 * out.mrBar, out.mrBar, 0.0};
  if (bySd)
    out.within = {ChartConstant("B4", n) * out.spreadBar, out.spreadBar,
                  ChartConstant("B3", n) * out.spreadBar};
  else
    out.within = {ChartConstant("D4", n) * out.spreadBar, out.spreadBar,
                  ChartConstant("D3", n) * out.spreadBar};
  out.sigmaMeans = out.mrBar / 1.128;
  out.sigmaWithin = out.spreadBar / ChartConstant(bySd ? "C4" : "d2x", n);
  const double between2 = out.sigmaMeans * out.sigmaMeans - out.sigmaWithin * out.sigmaWithin / n;
  out.betweenFloored = between2 < 0;
  out.sigmaBetween = between2 > 0 ? std::sqrt(between2) : 0.0;
  out.sigmaTotal = std::sqrt(out.sigmaBetween * out.sigmaBetween + out.sigmaWithin * out.sigmaWithin);
  out.ok = true;
  return out;
}
