#include "analysis/msasheets.h"

#include "analysis/tmsa.h"
#include "analysis/tmsa_lb.h"
#include "workbook/studyinputs.h"

void ApplyGRRInput(TMSA &msa, const GRRStudyInput &in) {
  const GRRRequest &r = in.request;
  msa.MSANo = in.header.number;
  msa.InstrumentID = in.header.instrumentId;
  msa.InstrumentName = in.header.instrumentName;
  msa.Analyst = in.header.analyst;
  msa.AnalysisTime = in.header.analysisTime;
  msa.Description = in.header.description;
  msa.GRRCoefficient = r.coefficient;
  msa.UseAnova = r.useAnova;
  msa.Type3 = r.type3;
  msa.Tolerance = r.tolerance;
  msa.SetActuals(r.decimals);
  msa.SetData(r.data);
}

void ApplyLinearityInput(TMSA_LB &lb, const LinearityStudyInput &in) {
  lb.MSANo = in.header.number;
  lb.InstrumentID = in.header.instrumentId;
  lb.InstrumentName = in.header.instrumentName;
  lb.Analyst = in.header.analyst;
  lb.AnalysisTime = in.header.analysisTime;
  lb.Description = in.header.description;
  lb.Actuals = in.header.decimals;
  lb.Significancelevel = in.request.alpha;
  lb.ProcessVariation = in.request.processVariation;
  lb.References = in.request.references;
  lb.Measurements = in.request.measurements;
  lb.Compute();
}

bool ReadGRRSheet(const Sheet &s, TMSA &msa, QString &error) {
  GRRStudyInput in;
  if (!ReadGRRForm(s, in, error)) return false;
  ApplyGRRInput(msa, in);
  return true;
}

bool ReadLBSheet(const Sheet &s, TMSA_LB &lb, QString &error) {
  LinearityStudyInput in;
  if (!ReadLinearityForm(s, in, error)) return false;
  ApplyLinearityInput(lb, in);
  return true;
}
