#include "compute/histogramclasses.h"

#include <algorithm>
#include <cmath>

namespace {
bool Valid(double v) { return std::isfinite(v) && IsValidValue(v); }

// Round half to even, whatever rounding mode the process runs in.
double RoundHalfEven(double x) {
  const double f = std::floor(x);
  const double d = x - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

double FirstValid(std::initializer_list<double> list) {
  for (double v : list)
    if (Valid(v)) return v;
  return MissingValue;
}
}  // namespace

int HistogramClasses::tallest() const {
  int t = 0;
  for (const HistogramBin &b : bins) t = std::max(t, b.count);
  return t;
}

int SturgesClassCount(long long n) {
  if (n < 1) return 0;
  return int(RoundHalfEven(3.32 * std::log10(double(n)) + 1 + 0.5));
}

HistogramClasses ComputeHistogramClasses(SeriesView values, double mean, double sigma, double lsl,
                                         double target, double usl) {
  HistogramClasses h;
  long long n = 0;
  double lo = 0, hi = 0;
  for (double v : values) {
    if (!Valid(v)) continue;
    lo = n == 0 ? v : std::min(lo, v);
    hi = n == 0 ? v : std::max(hi, v);
    ++n;
  }
  if (n < 2 || !(hi > lo) || !Valid(mean) || !Valid(sigma)) return h;
  h.classCount = SturgesClassCount(n);
  h.width = (hi - lo) / h.classCount;

  // Plot range: mean +- 4 sigma, reaching out to the first valid of USL, target, LSL at the top
  // (LSL, target, USL at the bottom), and always to the data.
  double top = mean + 4 * sigma, bottom = mean - 4 * sigma;
  const double up = FirstValid({usl, target, lsl});
  const double down = FirstValid({lsl, target, usl});
  if (Valid(up)) top = std::max(top, up);
  if (Valid(down)) bottom = std::min(bottom, down);
  top = std::max(top, hi);
  bottom = std::min(bottom, lo);
  h.top = top;
  h.bottom = bottom;

  double bins = RoundHalfEven((top - bottom) / h.width);
  if (bins > HistogramClasses::MaxBins) {
    h.width = (top - bottom) / HistogramClasses::MaxBins;
    bins = HistogramClasses::MaxBins;
    h.widened = true;
  }
  const int w = std::max(1, int(bins));
  h.bins.resize(std::size_t(w));
  double edge = bottom;
  for (HistogramBin &b : h.bins) {
    b.lower = edge;
    b.upper = edge + h.width;
    b.mid = edge + h.width / 2;
    edge = b.upper;
  }

  // Each value goes to the first bin with lower <= value < upper; the last bin reaches further by
  // the tolerance, and at least to the data maximum (rounding the bin count down can end the
  // bins short of it by up to half a bin, which the fixed tolerance does not always cover).
  const double lastUpper = std::max(h.bins.back().upper + HistogramClasses::LastBinTolerance, hi);
  for (double v : values) {
    if (!Valid(v) || v < h.bins.front().lower) continue;
    // Start from the computed index and settle against the stored edges (they were summed).
    long long i = (long long)std::floor((v - bottom) / h.width);
    i = std::clamp(i, 0LL, (long long)w - 1);
    while (i > 0 && v < h.bins[std::size_t(i)].lower) --i;
    while (i < w - 1 && v >= h.bins[std::size_t(i)].upper) ++i;
    const HistogramBin &b = h.bins[std::size_t(i)];
    if (v < b.upper || (i == w - 1 && (v < lastUpper || v == hi))) ++h.bins[std::size_t(i)].count;
  }
  return h;
}

QVector<QPointF> QuadraticBSpline(const QVector<QPointF> &control, int steps) {
  QVector<QPointF> out;
  if (control.size() < 3 || steps < 1) return out;
  out.reserve(int(control.size() - 2) * steps + 1);
  for (int i = 0; i + 2 < control.size(); ++i) {
    const QPointF &a = control[i], &b = control[i + 1], &c = control[i + 2];
    for (int s = (i == 0 ? 0 : 1); s <= steps; ++s) {
      const double t = double(s) / steps;
      const double wa = (1 - 2 * t + t * t) / 2, wb = t - t * t + 0.5, wc = t * t / 2;
      out << QPointF(wa * a.x() + wb * b.x() + wc * c.x(), wa * a.y() + wb * b.y() + wc * c.y());
    }
  }
  return out;
}
