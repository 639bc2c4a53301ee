#include "analysis/studyanalyses.h"

#include "analysis/agreementdraw.h"
#include "analysis/analysispage.h"
#include "analysis/type1draw.h"
#include "workbook/studyinputs.h"

TType1Study::~TType1Study() {
  for (const auto &c : m_hooks) disconnect(c);
}

bool TType1Study::Compute() {
  m_study = ComputeType1Study(request());
  return m_study.ok();
}

bool TType1Study::Draw(TChartPage *chart, const QString &key, const QString &title) {
  DropHooks(m_hooks);
  const bool ok = key == QLatin1String("Type1") && Compute();
  if (!chart) return ok;
  const bool drawn = DrawType1(*chart, m_study, title) && ok;
  if (drawn) m_hooks << PromptForTitleOnDoubleClick(chart, this);
  return drawn;
}

TAgreementStudy::~TAgreementStudy() {
  for (const auto &c : m_hooks) disconnect(c);
}

bool TAgreementStudy::Compute() {
  m_study = ComputeAgreementStudy(request());
  return m_study.ok();
}

bool TAgreementStudy::Draw(TChartPage *chart, const QString &key, const QString &title) {
  DropHooks(m_hooks);
  const bool ok = key == QLatin1String("Agreement") && Compute();
  if (!chart) return ok;
  const bool drawn = DrawAgreement(*chart, m_study, title) && ok;
  if (drawn) m_hooks << PromptForTitleOnDoubleClick(chart, this);
  return drawn;
}

bool ReadType1Sheet(const Sheet &s, TType1Study &study, QString &error) {
  Type1Request r;
  if (!ReadType1Form(s, r, error)) return false;
  study.Settings = r.settings;
  study.Readings = std::move(r.readings);
  return true;
}

bool ReadAgreementSheet(const Sheet &s, TAgreementStudy &study, QString &error) {
  AgreementRequest r;
  if (!ReadAgreementForm(s, r, error)) return false;
  study.Categories = std::move(r.categories);
  study.Standard = std::move(r.standard);
  study.Ratings = std::move(r.ratings);
  study.Appraisers = std::move(r.appraisers);
  return true;
}
