#include "analysis/tmsa_lb.h"

TMSA_LB::TMSA_LB(QObject *parent) : Analysis(parent) {}

TMSA_LB::~TMSA_LB() {
  for (const auto &c : m_hooks) disconnect(c);
}

LinearityInput TMSA_LB::request() const {
  LinearityInput in;
  in.references = References;
  in.measurements = Measurements;
  in.alpha = Significancelevel;
  in.processVariation = ProcessVariation;
  return in;
}

bool TMSA_LB::Compute() {
  m_study = ComputeLinearityStudy(request(), Actuals);
  return m_study.ok();
}

// The study reads its own sheet (the study commands); a settings-dialog item holds none.
BuildResult TMSA_LB::buildItem(const AnalysisItems &, int, TChartPage *) { return BuildResult(); }
