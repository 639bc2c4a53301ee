#pragma once
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <vector>

#include "analysis/analysis.h"
#include "compute/analysisfailure.h"
#include "compute/paretoresult.h"

class ChartSeries;
class TChartPage;

// The Pareto chart: rows of item names with frequencies are grouped by exact name, the groups
// sorted by total (equal totals keep their first-appearance order), the tail after the group
// that reaches ThresholdPercent merged into "Others" when at least two groups follow it, and
// drawn as bars of the totals with the cumulative percentage line on a 0-100 % axis.
//
// All frequencies 0 leave the percentages undefined: Draw refuses with AllFrequenciesZero and
// the page keeps its title over an empty plot. No rows at all draw the empty axes.
class TPareto : public Analysis {
  Q_OBJECT
 public:
  using Group = ParetoGroup;

  explicit TPareto(QObject *parent = nullptr);
  ~TPareto() override;

  // The analysis interface.
  AnalysisFamily family() const override { return AnalysisFamily::Pareto; }
  BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) override;
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override {
    return Draw(page, key, false, caption);
  }

  // Inputs.
  QStringList ItemNames;
  std::vector<int> ItemFrequencies;  // one per name
  // Both inputs from two columns read by row: the longer column's extra rows lack their other
  // half, so Draw leaves them out with the blank rows.
  void SetRows(QStringList names, std::vector<int> frequencies);
  double ThresholdPercent = 95;
  // All inputs at once, as the dialog's and the command line's builders make them.
  void setRequest(ParetoRequest request);

  // Key "Pareto" draws; forReport is not used. False when the inputs cannot make a chart.
  bool Draw(TChartPage *chart, const QString &key, bool forReport, const QString &caption);

  const ParetoResult &result() const { return m_r; }
  AnalysisFailure failure() const { return m_r.failure; }
  QString failureText() const override { return FailureText(m_r.failure); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_r, ThresholdPercent); }
  long long FrequencyTotal = 0;
  int leftOutCount() const override { return m_r.leftOut; }  // rows missing a label or its frequency
  const std::vector<Group> &groups() const { return m_r.groups; }
  ChartSeries *bars() const { return m_bars; }
  ChartSeries *cumulativeLine() const { return m_line; }

 private:
  void drawChart(const QString &caption);

  TChartPage *m_page = nullptr;
  ParetoResult m_r;
  ChartSeries *m_bars = nullptr, *m_line = nullptr;
  QList<QMetaObject::Connection> m_hooks;
};

// The report's table, laid transposed: rows "Items", "Frequencies", "Percent(%)",
// "FrequenciesAddUp", "PercentAddUp(%)"; column j + 1 holds group j.
inline QVector<QStringList> BuildResultTable(const TPareto &chart) {
  return ParetoResultTable(chart.result());
}
