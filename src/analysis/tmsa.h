#pragma once
#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include "analysis/analysis.h"
#include "compute/analysisfailure.h"
#include "compute/grrresult.h"
#include "compute/studytable.h"
#include "stats/grranova.h"
#include "stats/grrstudy.h"

class TChartPage;

// The GRR study (chart kind 14): descriptive fields and counts as read from the study sheet, the
// readings, and the study's result computed from them. Setting Data computes at once.
class TMSA : public Analysis {
  Q_OBJECT
 public:
  explicit TMSA(QObject *parent = nullptr);
  ~TMSA() override;

  // The analysis interface.
  AnalysisFamily family() const override { return AnalysisFamily::Study; }
  BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) override;
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override {
    return Draw(page, key, caption);
  }
  AnalysisFailure failure() const { return m_study.failure(); }
  QString failureText() const override { return FailureText(failure()); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(study()); }
  // A type-3 study reports its chart and ANOVA tables as the other studies do; the form of the
  // average-and-range method does not apply.
  bool hasOwnReport() const override { return !Type3; }
  void writeOwnReport(ReportSheet &sheet) const override;

  QString MSANo, InstrumentID, InstrumentName, Analyst, AnalysisTime, Description;
  double GRRCoefficient = 5.15;
  // The method whose R&R% draws the conclusion; both are always computed. Tolerance > 0 adds
  // % tolerance to the ANOVA figures.
  bool UseAnova = false;
  double Tolerance = MissingValue;
  // A type-3 study: one appraiser (an automated gauge), the ANOVA of parts and repeatability.
  bool Type3 = false;
  QColor ContributionColour{120, 120, 200};
  QColor StudyVarColour{200, 120, 120};

  int Actuals() const { return m_actuals; }
  int Testers() const { return m_testers; }
  int Samples() const { return m_samples; }
  int TestTimes() const { return m_testTimes; }
  void SetActuals(int decimals);
  void SetTesters(int n);  // resizing keeps what fits
  void SetSamples(int n);
  void SetTestTimes(int n);
  const GRRData &Data() const { return m_data; }
  void SetData(const GRRData &data);  // computes
  void ComputeGRR();

  // The inputs as a request, and the result of the last computation. The method shown and the
  // decimals are choices of the view: the result follows UseAnova and Actuals as they are now.
  GRRRequest request() const;
  const GRRStudyResult &study() const;
  QJsonObject resultJson() const { return GRRResultJson(study()); }
  const GRRResult &result() const { return m_study.range; }
  const GRRAnovaResult &anova() const { return m_study.anova; }
  QColor TesterColour(int tester) const;
  QString NumberFormat() const;  // "0." + Actuals zeros

  // By result name ("R__", "X_diff", "Rp", "EV", "AV", "R&R", "PV", "TV", "EVp", ..., "NDC");
  // MissingValue for any other name.
  double ResultValue(const QString &name) const;
  // Empty when not computed, "0" for exactly 0, percentages "0.00 %", others in the study's
  // number format. A percentage left undefined because TV is 0 reads "N/A".
  QString ResultText(const QString &name) const;
  // The three tables: variations, percentages of TV, study parameters; with the ANOVA method
  // chosen (and computable) the ANOVA's: its table, the variance components' percentages, and the
  // study parameters with its NDC.
  QVector<MSAResultTable> ResultTables() const;
  QVector<MSAResultTable> AnovaResultTables() const;

  // Draws the six-panel chart of the result on the page for the key "GRR" (or "Type3"); false when
  // the study is not computed.
  bool Draw(TChartPage *chart, const QString &key, const QString &title);

 private:
  void resize();

  int m_actuals = 3, m_testers = 3, m_samples = 5, m_testTimes = 3;
  GRRData m_data;
  mutable GRRStudyResult m_study;
  QList<QMetaObject::Connection> m_hooks;
  TChartPage *m_page = nullptr;
};
