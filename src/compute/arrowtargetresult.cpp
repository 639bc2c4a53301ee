/*
 * Turns arrow-target hits into ring counts and the boxes, table and JSON that show them.
 * ComputeArrowTarget checks each item's Y length and drops incomplete pairs. It then checks the
 * kind, the hits and the ring distance, and only a result that passes all of these reaches
 * CountRings, which sets maxDistance, ringCount and each item's inside and outside counts.
 * ComputeArrowTargetCentre separately proposes a centre and ring distance from raw columns.
 */
#include "compute/arrowtargetresult.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/language.h"
#include "app/numbertext.h"
#include "compute/analysiskind.h"
#include "compute/completerows.h"
#include "compute/resulttext.h"

namespace {
bool Finite(double v) { return std::isfinite(v) && IsValidValue(v); }

// Each y has already been cut to its x length, so y[j] exists; no items or no hits count as
// finite.
bool FiniteHits(const std::vector<ArrowTargetResult::Item> &items) {
  for (const ArrowTargetResult::Item &item : items)
    for (std::size_t j = 0; j < item.x.size(); ++j)
      if (!Finite(item.x[j]) || !Finite(item.y[j])) return false;
  return true;
}

// Rings and hit counts of items that passed every check.
void CountRings(ArrowTargetResult &r) {
  // Runs only when some item has a hit, so these start values are always replaced.
  double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
  for (const ArrowTargetResult::Item &item : r.items)
    for (std::size_t j = 0; j < item.x.size(); ++j) {
      xmin = std::min(xmin, item.x[j]);
      xmax = std::max(xmax, item.x[j]);
      ymin = std::min(ymin, item.y[j]);
      ymax = std::max(ymax, item.y[j]);
    }
  // This is the largest reach along either axis, not the radial distance: with centre (0, 0), X
  // from -2 to 3 and Y from -1 to 1, it is 3. It is never negative, because the two reaches of one
  // axis sum to that axis's span.
  r.maxDistance = std::max({r.x0 - xmin, xmax - r.x0, r.y0 - ymin, ymax - r.y0});
  // Rounded in doubles: a tiny ring distance must not overflow an integer.
  const double rings = std::nearbyint(r.maxDistance / r.ring);
  // maxDistance 3 with ring 0.7 gives 4.29, so 4 rings; with ring 0.25 it gives 12, which is cut
  // to MaxRings.
  r.ringCount = int(std::clamp(rings, 0.0, double(ArrowTargetResult::MaxRings)));
  for (ArrowTargetResult::Item &item : r.items) {
    item.inside.assign(std::size_t(r.ringCount), 0);
    item.outside = 0;
    for (std::size_t j = 0; j < item.x.size(); ++j) {
      const double d = std::hypot(item.x[j] - r.x0, item.y[j] - r.y0);
      const double w = std::nearbyint(d / r.ring);  // halves to even
      // A hit beyond the last ring counts outside; with ringCount 0, every hit is outside.
      if (!(w <= r.ringCount - 1)) {
        ++item.outside;
        continue;
      }
      // The counts are cumulative: with 4 rings, a hit at w = 1 raises inside[1] to inside[3]. So
      // the last ring's count plus outside equals the item's hits.
      for (int k = int(w); k < r.ringCount; ++k) ++item.inside[std::size_t(k)];
    }
  }
}

// No readings give MissingValue instead of a division by zero.
double MeanOf(const std::vector<double> &v) {
  return v.empty() ? MissingValue : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}
}  // namespace

int ArrowTargetResult::leftOut() const {
  int all = 0;
  for (const Item &item : items) all += item.leftOut;
  return all;
}

// X and Y are not paired here: blanks are dropped from each copy on its own.
ArrowTargetCentre ComputeArrowTargetCentre(const std::vector<double> &xsIn, const std::vector<double> &ysIn) {
  ArrowTargetCentre c;
  std::vector<double> xs = xsIn, ys = ysIn;
  KeepPresent(xs);
  KeepPresent(ys);
  // If either axis is empty, ok stays false and every value stays missing.
  if (xs.empty() || ys.empty()) return c;
  const int dx = DecimalPlaces(xs), dy = DecimalPlaces(ys);
  const double mx = std::accumulate(xs.begin(), xs.end(), 0.0) / double(xs.size());
  const double my = std::accumulate(ys.begin(), ys.end(), 0.0) / double(ys.size());
  // X 1, 2, 6 (mean 3, reach 3) and Y 0, 4 (mean 2, reach 2) give a ring distance of 3 / 3 = 1.
  const double ring =
      std::max(*std::max_element(xs.begin(), xs.end()) - mx, *std::max_element(ys.begin(), ys.end()) - my) /
      3;
  c.x0 = FormatFloat(DecimalPattern(dx), mx);
  c.y0 = FormatFloat(DecimalPattern(dy), my);
  c.ring = FormatFloat(DecimalPattern(std::max(dx, dy)), ring);
  // Read back from the rounded texts, so the numbers equal what the dialog shows.
  c.x0Value = TextToFloatOrMissing(c.x0);
  c.y0Value = TextToFloatOrMissing(c.y0);
  c.ringValue = TextToFloatOrMissing(c.ring);
  c.ok = true;
  return c;
}

ArrowTargetResult ComputeArrowTarget(const QString &key, ArrowTargetRequest request) {
  ArrowTargetResult r;
  r.x0 = request.x0;
  r.y0 = request.y0;
  r.ring = request.ring;
  r.xFormat = DecimalPattern(request.xDecimals);
  r.yFormat = DecimalPattern(request.yDecimals);
  const int items = request.itemCount();
  // Every item gets a Y list, so a missing Y column counts as shorter than X.
  request.y.resize(std::size_t(items));
  for (int i = 0; i < items && r.ok(); ++i)
    if (request.y[std::size_t(i)].size() < request.x[std::size_t(i)].size())
      r.failure = AnalysisFailure::YShorterThanX;
  bool anyHit = false;
  r.items.resize(std::size_t(items));
  for (int i = 0; i < items; ++i) {
    ArrowTargetResult::Item &item = r.items[std::size_t(i)];
    item.xName = request.xNames.value(i);
    item.yName = request.yNames.value(i);
    // A failed result still names every item but keeps no hits.
    if (!r.ok()) continue;
    // Rows read by position: a hit missing X or Y is left out; Y values past the last X are
    // left out of everything.
    std::vector<double> &x = request.x[std::size_t(i)], &y = request.y[std::size_t(i)];
    item.leftOut = KeepCompletePairs(x, y);
    y.resize(x.size());
    item.x = std::move(x);
    item.y = std::move(y);
    anyHit = anyHit || !item.x.empty();
  }
  // The kind check overrides any earlier failure. The later checks run only while nothing has
  // failed: no hits, then a centre or hit that is not finite, then a bad ring distance.
  const KindFacts *facts = FindKindByDrawKey(key);
  if (!facts || facts->family != AnalysisFamily::ArrowTarget)
    r.failure = AnalysisFailure::UnknownKind;
  else if (r.ok() && !anyHit)
    r.failure = AnalysisFailure::NoValues;
  else if (r.ok() && !(Finite(r.x0) && Finite(r.y0) && FiniteHits(r.items)))
    r.failure = AnalysisFailure::InvalidValue;
  else if (r.ok() && !(Finite(r.ring) && r.ring > 0))
    r.failure = AnalysisFailure::InvalidRingDistance;
  if (r.ok()) CountRings(r);
  return r;
}

QStringList ArrowTargetNormNames() { return {QStringLiteral("(X0, Y0)"), LangText("RingDistance")}; }

QStringList ArrowTargetNormValues(const ArrowTargetResult &r) {
  return {QStringLiteral("(%1, %2)").arg(ShortestText(r.x0), ShortestText(r.y0)), ShortestText(r.ring)};
}

QString ArrowTargetItemCaption(const ArrowTargetResult::Item &item) {
  return LangText("Statistics") + QStringLiteral(": ") + item.xName + QStringLiteral(" - ") + item.yName;
}

QStringList ArrowTargetItemNames(const ArrowTargetResult &r, int i) {
  const ArrowTargetResult::Item &item = r.items[std::size_t(i)];
  QStringList names{LangText("Samples"), QStringLiteral("X ") + LangText("MeanValue"),
                    QStringLiteral("Y ") + LangText("MeanValue")};
  for (int k = 0; k < r.ringCount; ++k)
    names << LangText("InsideRing").replace(QStringLiteral("%1"), QString::number(k));
  names << LangText("OutsideRing").replace(QStringLiteral("%1"), QString::number(r.ringCount - 1));
  if (item.leftOut > 0) names << LangText("LeftOutRows");
  return names;
}

// Lines up one for one with ArrowTargetItemNames; 3 hits of 8 give "3 (37.50%)", and an item
// without hits shows N/A.
QStringList ArrowTargetItemValues(const ArrowTargetResult &r, int i) {
  const ArrowTargetResult::Item &item = r.items[std::size_t(i)];
  const int n = item.count();
  auto share = [n](int count) {
    return QStringLiteral("%1 (%2%)").arg(count).arg(n > 0 ? FormatFloat("0.00", count * 100.0 / n) : "N/A");
  };
  QStringList values{QString::number(n), FormatValue(r.xFormat, MeanOf(item.x)),
                     FormatValue(r.yFormat, MeanOf(item.y))};
  for (int k = 0; k < r.ringCount; ++k) values << share(item.inside[std::size_t(k)]);
  values << share(item.outside);
  if (item.leftOut > 0) values << QString::number(item.leftOut);
  return values;
}

// Rows run to the longest item, and shorter items get blank cells.
QVector<QStringList> ArrowTargetResultTable(const ArrowTargetResult &r) {
  QVector<QStringList> t;
  if (!r.ok() || r.items.empty()) return t;
  QStringList header{LangText("Seq")};
  int rows = 0;
  for (const ArrowTargetResult::Item &item : r.items) {
    header << item.xName << item.yName;
    rows = std::max(rows, item.count());
  }
  t << header;
  for (int k = 0; k < rows; ++k) {
    QStringList row{QString::number(k + 1)};
    for (const ArrowTargetResult::Item &item : r.items) {
      if (k < item.count())
        row << FormatValue(r.xFormat, item.x[std::size_t(k)])
            << FormatValue(r.yFormat, item.y[std::size_t(k)]);
      else
        row << QString() << QString();
    }
    t << row;
  }
  AppendLeftOutRow(t, r.leftOut());
  return t;
}

// The counts describe only the first item; a failed result gives zero counts and an empty inside
// array.
QJsonObject ArrowTargetResultJson(const ArrowTargetResult &r) {
  const bool any = r.ok() && !r.items.empty();
  QJsonArray inside;
  if (any)
    for (int n : r.items.front().inside) inside.append(n);
  return {{"x0", JsonNumberOrNull(r.x0)},
          {"y0", JsonNumberOrNull(r.y0)},
          {"ring", JsonNumberOrNull(r.ring)},
          {"max_distance", JsonNumberOrNull(r.maxDistance)},
          {"ring_count", r.ringCount},
          {"count", any ? r.items.front().count() : 0},
          {"inside", inside},
          {"outside", any ? r.items.front().outside : 0},
          {"left_out", r.leftOut()}};
}
