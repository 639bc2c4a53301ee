#include "stats/ppm.h"

#include "stats/normaldistribution.h"

PPMPair ExpectedPPM(double sigma, double mean, double lsl, double usl) {
  PPMPair out;
  if (!IsValidValue(sigma) || !(sigma > 0) || !IsValidValue(mean)) return out;
  out.below = IsValidValue(lsl) ? NormalCdf((lsl - mean) / sigma) * 1e6 : 0.0;
  out.above = IsValidValue(usl) ? (1 - NormalCdf((usl - mean) / sigma)) * 1e6 : 0.0;
  return out;
}

PPMPair ObservedPPM(SeriesView values, double lsl, double usl) {
  PPMPair out;
  if (values.empty()) return out;
  const bool hasLsl = IsValidValue(lsl), hasUsl = IsValidValue(usl);
  std::size_t below = 0, above = 0;
  for (double x : values) {
    if (hasLsl && x < lsl) ++below;
    if (hasUsl && x > usl) ++above;
  }
  out.below = double(below) * 1e6 / double(values.size());
  out.above = double(above) * 1e6 / double(values.size());
  return out;
}
