#include "compute/attributeexplain.h"

#include <cmath>

#include "compute/attributelocked.h"
#include "compute/attributeresult.h"

namespace {
QString R(double v) { return QString::number(v, 'g', 7); }

bool Ok(double v) { return IsValidValue(v) && std::isfinite(v); }

QString Line(double result, const QString &text, const QString &note = {}) {
  return Ok(result) ? text + QStringLiteral(" = ") + R(result) + note : QString();
}

QString BarName(const AttributeResult &r) {
  if (r.proportion()) return QStringLiteral("p\u0305");
  if (r.perPointLimits()) return QStringLiteral("u\u0305");
  if (r.is(AnalysisKind::NP)) return QStringLiteral("np\u0305");
  return QStringLiteral("c\u0305");
}

// The centre line sample i is judged by (i < 0: the chart's own): from every sample, from its
// stage's samples, from the locked range, typed, or the typed limits' centre.
QString CentreText(const AttributeResult &r, int i = -1) {
  using S = LockedLimits::Source;
  const QString name = BarName(r);
  const bool perPoint = r.perPointLimits();
  const QString sumName =
      r.proportion() || r.is(AnalysisKind::NP) ? QStringLiteral("d") : QStringLiteral("c");
  double counts = 0, units = 0;
  int samples = 0;
  QString over;
  switch (r.locked.source) {
    case S::Centre:
      return Line(r.cl, name + QStringLiteral(" (entered)"));
    case S::Limits:
      return Line(r.cl, QStringLiteral("CL (entered)"));
    case S::Subgroups: {
      const AttributeLockSums s = AttributeLockRangeSums(r);
      counts = s.counts, units = s.units, samples = s.samples;
      over = QStringLiteral(" (limits locked on samples %1\u2013%2)").arg(r.locked.first).arg(r.locked.last);
      break;
    }
    default: {
      int from = 0, to = r.k() - 1;
      if (const int stage = r.stageAt(i); stage >= 0) {
        const StageSpan &span = r.stageCut.spans[std::size_t(stage)];
        from = span.first, to = span.last;
        over = QStringLiteral(" (stage %1, samples %2\u2013%3)").arg(span.name).arg(from + 1).arg(to + 1);
      }
      for (int j = from; j <= to && j < r.k(); ++j) {
        if (!IsValidValue(r.points[std::size_t(j)])) continue;
        counts += r.counts[std::size_t(j)];
        if (perPoint) units += r.quantities[std::size_t(j)];
        ++samples;
      }
    }
  }
  const double bar = i >= 0 ? r.clAt(i) : r.cl;
  if (perPoint)
    return Line(bar,
                QStringLiteral("%1 = \u03a3%2 / \u03a3n = %3 / %4").arg(name, sumName, R(counts), R(units)),
                over);
  return Line(bar, QStringLiteral("%1 = \u03a3%2 / k = %3 / %4").arg(name, sumName, R(counts), R(samples)),
              over);
}

// UCL and LCL of sample i with the formula, the centre line and the sample's size.
QStringList LimitTexts(const AttributeResult &r, int i) {
  const std::size_t at = std::size_t(i);
  if (!Ok(r.ucl[at])) return {};
  if (r.locked.source == LockedLimits::Source::Limits)
    return {Line(r.ucl[at], QStringLiteral("UCL (entered)")),
            Line(r.lcl[at], QStringLiteral("LCL (entered)"))};
  const double bar = r.clAt(i);
  const QString name = BarName(r);
  const QString minus = QStringLiteral(" \u2212 ");
  QString root, numbers, note;
  if (r.perPointLimits()) {
    const bool p = r.proportion();
    const double n = r.quantities[at];
    root = p ? QStringLiteral("3\u221a(%1(1 \u2212 %1) / n)").arg(name)
             : QStringLiteral("3\u221a(%1 / n)").arg(name);
    numbers = p ? QStringLiteral("3 \u00d7 \u221a(%1 \u00d7 %2 / %3)").arg(R(bar), R(1 - bar), R(n))
                : QStringLiteral("3 \u00d7 \u221a(%1 / %2)").arg(R(bar), R(n));
    if (r.laney()) {
      root.replace(0, 1, QStringLiteral("3\u03c3z"));
      numbers.replace(0, 1, QStringLiteral("3 \u00d7 %1").arg(R(r.sigmaZAt(i))));
    }
    note = QStringLiteral(" (sample %1 of size %2)").arg(i + 1).arg(R(n));
  } else if (r.is(AnalysisKind::NP)) {
    root = QStringLiteral("3\u221a(np\u0305(1 \u2212 np\u0305 / n))");
    numbers = QStringLiteral("3 \u00d7 \u221a(%1 \u00d7 (1 \u2212 %1 / %2))").arg(R(bar), R(r.sampleSize));
  } else {
    root = QStringLiteral("3\u221ac\u0305");
    numbers = QStringLiteral("3 \u00d7 \u221a%1").arg(R(bar));
  }
  if (r.is(AnalysisKind::LaneyP))
    return {
        Line(r.ucl[at],
             QStringLiteral("UCL = min(1, %1 + %2) = min(1, %3 + %4)").arg(name, root, R(bar), numbers),
             note),
        Line(r.lcl[at],
             QStringLiteral("LCL = max(0, %1%5%2) = max(0, %3%5%4)").arg(name, root, R(bar), numbers, minus),
             note)};
  return {
      Line(r.ucl[at], QStringLiteral("UCL = %1 + %2 = %3 + %4").arg(name, root, R(bar), numbers), note),
      Line(r.lcl[at],
           QStringLiteral("LCL = max(0, %1%5%2) = max(0, %3%5%4)").arg(name, root, R(bar), numbers, minus),
           note)};
}

// Laney: sigma_z from the moving ranges of the z-scores the chart (or sample i's stage) judged.
QString SigmaZText(const AttributeResult &r, int i = -1) {
  if (!r.laney()) return QString();
  const double sz = i >= 0 ? r.sigmaZAt(i) : r.sigmaZ;
  const QString model = r.proportion() ? QStringLiteral("\u221a(p\u0305(1 \u2212 p\u0305) / n\u1d62)")
                                       : QStringLiteral("\u221a(u\u0305 / n\u1d62)");
  return Line(
      sz,
      QStringLiteral("\u03c3z = MR\u0305 / 1.128 = %1 / 1.128, z\u1d62 = (%2\u1d62 \u2212 %3) / %4")
          .arg(R(sz * 1.128), r.proportion() ? QStringLiteral("p") : QStringLiteral("u"), BarName(r), model));
}

int FirstWithRate(const AttributeResult &r) {
  int first = 0;
  while (first < r.k() && !IsValidValue(r.points[std::size_t(first)])) ++first;
  return first;
}
// The capability figures, keyed as in the "capability" object: each from the totals over the
// samples with its exact interval.
void ExplainCapability(const AttributeResult &r, QJsonObject &o) {
  const AttributeCapability &c = r.capability;
  if (!Ok(c.rate)) return;
  const QString level = R(100 * c.level) + QStringLiteral(" %");
  const QString d = QString::number(c.defects), n = QString::number(c.units);
  if (c.binomial) {
    o.insert("capability.pct_defective",
             Line(100 * c.rate, QStringLiteral("100 × Σd / Σn = 100 × %1 / %2").arg(d, n)));
    o.insert(
        "capability.pct_defective_lower",
        Line(100 * c.lower, QStringLiteral("100 × B⁻¹(α/2; %1, %2 − %1 + 1), exact (Clopper-Pearson) %3, "
                                           "α = %4")
                                .arg(d, n, level, R(1 - c.level))));
    o.insert("capability.pct_defective_upper",
             Line(100 * c.upper, QStringLiteral("100 × B⁻¹(1 − α/2; %1 + 1, %2 − %1)").arg(d, n)));
    o.insert("capability.ppm_defective", Line(c.ppm, QStringLiteral("10⁶ × p̄ = 10⁶ × %1").arg(R(c.rate))));
    o.insert("capability.process_z", Line(c.z, QStringLiteral("Φ⁻¹(1 − p̄) = Φ⁻¹(1 − %1)").arg(R(c.rate))));
    if (Ok(c.zLower))
      o.insert("capability.process_z_lower",
               Line(c.zLower, QStringLiteral("Φ⁻¹(1 − p upper) = Φ⁻¹(1 − %1)").arg(R(c.upper))));
    if (Ok(c.zUpper))
      o.insert("capability.process_z_upper",
               Line(c.zUpper, QStringLiteral("Φ⁻¹(1 − p lower) = Φ⁻¹(1 − %1)").arg(R(c.lower))));
    return;
  }
  o.insert("capability.dpu", Line(c.rate, QStringLiteral("Σc / Σn = %1 / %2").arg(d, n)));
  o.insert(
      "capability.dpu_lower",
      Line(c.lower,
           QStringLiteral("χ²(α/2; 2 × %1) / (2 × %2), exact %3, α = %4").arg(d, n, level, R(1 - c.level))));
  o.insert("capability.dpu_upper",
           Line(c.upper, QStringLiteral("χ²(1 − α/2; 2 × %1 + 2) / (2 × %2)").arg(d, n)));
  if (Ok(c.dpmo))
    o.insert(
        "capability.dpmo",
        Line(c.dpmo,
             QStringLiteral("10⁶ × DPU / opportunities = 10⁶ × %1 / %2").arg(R(c.rate), R(c.opportunities))));
}
}  // namespace

QJsonObject AttributeExplainJson(const AttributeResult &r) {
  QJsonObject o;
  if (!r.ok() || r.points.empty()) return o;
  // Staged: the first sample of each stage, whose centre line and limits are its stage's.
  std::vector<int> samples;
  if (r.staged()) {
    for (const StageSpan &span : r.stageCut.spans) {
      int i = span.first;
      while (i <= span.last && i < r.k() && !IsValidValue(r.points[std::size_t(i)])) ++i;
      if (i <= span.last && i < r.k()) samples.push_back(i);
    }
  } else {
    const QString cl = CentreText(r);
    if (!cl.isEmpty()) o.insert("cl", cl);
    if (const QString sz = SigmaZText(r); !sz.isEmpty()) o.insert("sigma_z", sz);
    const int first = FirstWithRate(r);
    if (first < r.k()) samples.push_back(first);
  }
  if (r.capabilityKind()) ExplainCapability(r, o);
  for (int i : samples) {
    const QStringList limits = LimitTexts(r, i);
    if (limits.size() != 2) continue;
    const QString suffix =
        r.perPointLimits() || r.staged() ? QStringLiteral(".") + QString::number(i) : QString();
    if (r.staged()) {
      const QString cl = CentreText(r, i);
      if (!cl.isEmpty()) o.insert("cl" + suffix, cl);
      if (const QString sz = SigmaZText(r, i); !sz.isEmpty()) o.insert("sigma_z" + suffix, sz);
    }
    if (!limits[0].isEmpty()) o.insert("ucl" + suffix, limits[0]);
    if (!limits[1].isEmpty()) o.insert("lcl" + suffix, limits[1]);
  }
  return o;
}

namespace {
// Sample i's row of the result table: rate (P, U), UCL, CL and LCL worked out; `centre` is the
// explanation of the centre line it is judged by.
void SampleCells(const AttributeResult &r, int i, const QString &centre, QStringList &cells) {
  const std::size_t at = std::size_t(i);
  if (r.perPointLimits() && Ok(r.points[at]))
    cells[3] = Line(r.points[at], QStringLiteral("%1 = %2 / n = %3 / %4")
                                      .arg(r.proportion() ? QStringLiteral("p") : QStringLiteral("u"),
                                           r.proportion() ? QStringLiteral("d") : QStringLiteral("c"),
                                           R(r.counts[at]), R(r.quantities[at])));
  const QStringList limits = LimitTexts(r, i);
  if (limits.size() == 2) {
    cells[4] = limits[0];
    cells[6] = limits[1];
  }
  if (Ok(r.ucl[at])) cells[5] = centre;
}
}  // namespace

QStringList ExplainAttributeSample(const AttributeResult &r, int i) {
  QStringList out;
  if (!r.ok() || i < 0 || i >= r.k()) return out;
  QStringList cells(7);
  SampleCells(r, i, CentreText(r, r.staged() ? i : -1), cells);
  for (const QString &t : cells)
    if (!t.isEmpty()) out << t;
  if (const QString sz = SigmaZText(r, i); !sz.isEmpty() && IsValidValue(r.points[std::size_t(i)])) out << sz;
  return out;
}

QVector<QStringList> AttributeTableExplain(const AttributeResult &r) {
  const QVector<QStringList> table = AttributeResultTable(r);
  QVector<QStringList> out;
  if (table.isEmpty()) return out;
  out.reserve(table.size());
  out << QStringList();
  // One centre-line text for the chart, or one per stage: worked out once, not for every row.
  const QString cl = r.staged() ? QString() : CentreText(r);
  std::vector<QString> stageCl(r.stageCut.spans.size());
  for (std::size_t s = 0; s < stageCl.size() && r.staged(); ++s)
    stageCl[s] = CentreText(r, r.stageCut.spans[s].first);
  for (int row = 1; row < table.size(); ++row) {
    QStringList cells;
    // The time column stands after the number: the sample's cells are laid out without it.
    const int timeCol = r.timed() ? 1 : 0;
    for (int c = timeCol; c < table[0].size(); ++c) cells << QString();
    const int i = row - 1;
    if (i < r.k() && cells.size() >= 7)
      SampleCells(r, i, r.staged() ? stageCl[std::size_t(r.stageAt(i))] : cl, cells);
    if (timeCol) cells.insert(1, QString());
    out << cells;
  }
  return out;
}
