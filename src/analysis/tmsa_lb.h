#pragma once
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVector>
#include <vector>

#include "analysis/analysis.h"
#include "compute/analysisfailure.h"
#include "compute/studyresult.h"
#include "stats/linearitystudy.h"

class TChartPage;

// The gage linearity and bias study (chart kind 21): reference values and readings of each part,
// the regression of bias on reference with its confidence band, and three result tables.
class TMSA_LB : public Analysis {
  Q_OBJECT
 public:
  explicit TMSA_LB(QObject *parent = nullptr);
  ~TMSA_LB() override;

  // The analysis interface.
  AnalysisFamily family() const override { return AnalysisFamily::Study; }
  BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) override;
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override {
    return Draw(page, key, caption);
  }

  QString MSANo, InstrumentID, InstrumentName, Analyst, AnalysisTime, Description;
  int Actuals = 3;
  std::vector<double> References;
  std::vector<std::vector<double>> Measurements;
  double Significancelevel = 0.05;
  double ProcessVariation = -999;  // -999: none given
  bool HasProcessVariation() const { return ::HasProcessVariation(ProcessVariation); }
  int Samples() const { return int(References.size()); }
  int TestTimes() const { return Measurements.empty() ? 0 : int(Measurements[0].size()); }

  // Computes from the inputs; false when they admit no fit (failureText says why).
  bool Compute();
  LinearityInput request() const;
  const LinearityStudyResult &study() const { return m_study; }
  const LinearityResult &result() const { return m_study.result; }
  AnalysisFailure failure() const { return m_study.failure(); }
  QString failureText() const override { return FailureText(failure()); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_study); }
  // "Gage linearity", "Gage bias" and, with a process variation, "% of process variation".
  QVector<MSAResultTable> ResultTables() const { return LinearityResultTables(m_study); }
  QJsonObject resultJson() const { return LinearityResultJson(m_study); }

  // Computes and draws for the key "MAS_LB"; false when the inputs admit no fit.
  bool Draw(TChartPage *chart, const QString &key, const QString &title);

 private:
  LinearityStudyResult m_study;
  QList<QMetaObject::Connection> m_hooks;
  TChartPage *m_page = nullptr;
};
