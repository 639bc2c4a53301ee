/*
 * Holds the inputs of a GRR study (the counts, the decimals and a grid of readings indexed by
 * appraiser, then sample, then trial) and the cached result computed from them. The count setters
 * clamp to zero and reshape the grid through resize, but they do not recompute. SetData takes a
 * whole grid, derives the counts from it and computes at once. study() writes the current UseAnova
 * and Actuals onto the cached result before handing it out, so every result accessor follows those
 * choices without a new computation.
 */
#include "analysis/tmsa.h"

#include "app/numbertext.h"
#include "charts/seriescolours.h"

// Sizes the grid to the default counts (3 appraisers, 5 samples, 3 trials), with every reading
// MissingValue.
TMSA::TMSA(QObject *parent) : Analysis(parent) { resize(); }

TMSA::~TMSA() {
  // Each hook is connected by Draw; dropping them here stops them from calling back into a
  // destroyed object.
  for (const auto &c : m_hooks) disconnect(c);
}

void TMSA::SetActuals(int decimals) { m_actuals = decimals; }
void TMSA::SetTesters(int n) {
  m_testers = qMax(0, n);
  resize();
}
void TMSA::SetSamples(int n) {
  m_samples = qMax(0, n);
  resize();
}
void TMSA::SetTestTimes(int n) {
  m_testTimes = qMax(0, n);
  resize();
}

void TMSA::resize() {
  m_data.resize(m_testers);
  for (auto &t : m_data) {
    t.resize(m_samples);
    // Shrinking cuts readings off the end; growing fills the new trials, samples and appraisers
    // with MissingValue and keeps the readings that still fit.
    for (auto &s : t) s.resize(m_testTimes, MissingValue);
  }
}

void TMSA::SetData(const GRRData &data) {
  m_data = data;
  m_testers = int(data.size());
  // The counts come from the first appraiser and its first sample; data[0][0] is reached only when
  // there is at least one sample, which also needs at least one appraiser.
  m_samples = data.empty() ? 0 : int(data[0].size());
  m_testTimes = m_samples == 0 ? 0 : int(data[0][0].size());
  ComputeGRR();
}

GRRRequest TMSA::request() const {
  GRRRequest r;
  r.data = m_data;
  r.coefficient = GRRCoefficient;
  r.useAnova = UseAnova;
  r.tolerance = Tolerance;
  r.decimals = m_actuals;
  r.type3 = Type3;
  return r;
}

// Replaces the whole cached result. Only SetData calls this here, so after the count setters
// m_study still describes the previous grid until ComputeGRR runs again.
void TMSA::ComputeGRR() { m_study = ComputeGRRStudy(request()); }

const GRRStudyResult &TMSA::study() const {
  // A type-3 study is always reported with the ANOVA method, whatever UseAnova says.
  m_study.useAnova = UseAnova || m_study.type3;
  m_study.decimals = m_actuals;
  return m_study;
}

QColor TMSA::TesterColour(int tester) const { return SeriesColour(tester); }

QString TMSA::NumberFormat() const { return DecimalPattern(m_actuals); }

double TMSA::ResultValue(const QString &name) const { return GRRResultValue(study(), name); }
QString TMSA::ResultText(const QString &name) const { return GRRResultText(study(), name); }
QVector<MSAResultTable> TMSA::ResultTables() const { return GRRResultTables(study()); }
QVector<MSAResultTable> TMSA::AnovaResultTables() const { return GRRAnovaResultTables(study()); }

// The study reads its own sheet (the study commands); a settings-dialog item holds none.
BuildResult TMSA::buildItem(const AnalysisItems &, int, TChartPage *) { return BuildResult(); }
