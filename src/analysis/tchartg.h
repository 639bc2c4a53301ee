#pragma once
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <vector>

#include "analysis/analysis.h"
#include "compute/analysisfailure.h"
#include "compute/graphresult.h"

class ChartSeries;
class TChartPage;

// The bar and pie graphs of one column's texts: distinct texts (letter case ignored, the first
// spelling names the category) in order of first appearance with their counts: the result comes
// from ComputeTextGraph, this class only draws it.
// No texts: Draw refuses (NoValues) and the page keeps its title over an empty plot.
class TChartG : public Analysis {
  Q_OBJECT
 public:
  explicit TChartG(QObject *parent = nullptr);
  ~TChartG() override;

  // The analysis interface.
  AnalysisFamily family() const override { return AnalysisFamily::TextGraph; }
  BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) override;
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override {
    return Draw(page, key, caption);
  }

  void SetTexts(const QStringList &texts);
  void setRequest(TextGraphRequest request) { SetTexts(request.texts); }
  const QStringList &Texts() const { return m_request.texts; }
  const TextGraphResult &result() const { return m_r; }
  const QStringList &Categories() const { return m_r.categories; }
  const std::vector<int> &Counts() const { return m_r.counts; }
  const std::vector<double> &Percents() const { return m_r.percents; }

  // Key "Bar" or "Pie".
  bool Draw(TChartPage *chart, const QString &key, const QString &caption);
  AnalysisFailure failure() const { return m_r.failure; }
  QString failureText() const override { return FailureText(m_r.failure); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_r); }
  ChartSeries *series() const { return m_series; }

 private:
  TChartPage *m_page = nullptr;
  TextGraphRequest m_request;
  TextGraphResult m_r;
  ChartSeries *m_series = nullptr;
  QList<QMetaObject::Connection> m_hooks;
};

// The report's table: "Seq", "Items", "Quantity", "Percent"; percents as "0.##".
QVector<QStringList> BuildResultTable(const TChartG &chart);
