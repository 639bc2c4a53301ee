#include "analysis/analysis.h"

#include "analysis/studyanalyses.h"
#include "analysis/tarrowtarget.h"
#include "analysis/tcharta.h"
#include "analysis/tchartg.h"
#include "analysis/tchartn.h"
#include "analysis/tchartt2.h"
#include "analysis/tchartv.h"
#include "analysis/tcorrelation.h"
#include "analysis/tmsa.h"
#include "analysis/tmsa_lb.h"
#include "analysis/tpareto.h"
#include "analysis/tsixpack.h"

Analysis *CreateAnalysis(int kind, QObject *parent) {
  if (IsKind(kind, AnalysisKind::Sixpack)) return new TSixpack(parent);
  switch (FamilyOf(kind)) {
    case AnalysisFamily::Variables:
      return new TChartV(parent);
    case AnalysisFamily::Attribute:
      return new TChartA(parent);
    case AnalysisFamily::Pareto:
      return new TPareto(parent);
    case AnalysisFamily::Correlation:
      return new TCorrelation(parent);
    case AnalysisFamily::ValueGraph:
      return new TChartN(parent);
    case AnalysisFamily::TextGraph:
      return new TChartG(parent);
    case AnalysisFamily::ArrowTarget:
      return new TArrowTarget(parent);
    case AnalysisFamily::Study:
      if (IsKind(kind, AnalysisKind::GRR) || IsKind(kind, AnalysisKind::Type3)) return new TMSA(parent);
      if (IsKind(kind, AnalysisKind::Type1)) return new TType1Study(parent);
      if (IsKind(kind, AnalysisKind::Agreement)) return new TAgreementStudy(parent);
      return new TMSA_LB(parent);
    case AnalysisFamily::Multivariate:
      return new TChartT2(parent);
    case AnalysisFamily::None:
      break;
  }
  return nullptr;
}
