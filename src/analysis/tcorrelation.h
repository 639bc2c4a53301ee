#pragma once
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <vector>

#include "analysis/analysis.h"
#include "app/missingvalue.h"
#include "compute/analysisfailure.h"
#include "compute/correlationresult.h"

class ChartSeries;
class TChartPage;

// The correlation chart: the scatter of Y against X with the least-squares line of Y on X and a
// statistics box (samples, regression formula, R-squared, the two means).
//
// Pairs are taken by position over the X values. Y values beyond the X count are left out of
// everything, the Y mean included, so the line passes through the centre of the plotted points.
// Fewer Y than X values: Draw refuses (YShorterThanX) and the plot stays empty. No spread in X
// (Sxx = 0): the points are drawn without a line, formula and R-squared read "N/A". No spread
// in Y only: the line is level (slope 0) and R-squared reads "N/A".
class TCorrelation : public Analysis {
  Q_OBJECT
 public:
  explicit TCorrelation(QObject *parent = nullptr);
  ~TCorrelation() override;

  // The analysis interface.
  AnalysisFamily family() const override { return AnalysisFamily::Correlation; }
  BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) override;
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override {
    return Draw(page, key, caption);
  }

  QString XName, YName;
  std::vector<double> XValues, YValues;
  void SetXDecimals(int d);
  void SetYDecimals(int d);
  QString XFormat() const { return m_xFormat; }
  QString YFormat() const { return m_yFormat; }
  // All inputs at once, as the dialog's and the command line's builders make them.
  void setRequest(CorrelationRequest request);
  const CorrelationResult &result() const { return m_r; }

  // Key "Correlation" also installs the title double-click.
  bool Draw(TChartPage *chart, const QString &key, const QString &caption);

  AnalysisFailure failure() const { return m_r.failure; }
  QString failureText() const override { return FailureText(m_r.failure); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_r, XName, YName); }
  int n() const { return m_r.n; }
  int leftOutCount() const override { return m_r.leftOut; }  // rows missing X or Y
  double XMean = MissingValue, YMean = MissingValue, R = MissingValue;
  double slope() const { return m_r.slope; }
  double intercept() const { return m_r.intercept; }
  double rSquared() const { return m_r.rSquared(); }
  // The statistics box: caption, names and values as shown.
  QString statisticsCaption() const { return m_caption; }
  const QStringList &statisticsNames() const { return m_names; }
  const QStringList &statisticsValues() const { return m_values; }
  QString formula() const { return m_r.formula(); }
  // "%.2f * x" followed by " + a", " - |a|" or nothing for a = 0.
  static QString FormulaText(double slope, double intercept) { return CorrelationFormula(slope, intercept); }

 private:
  void drawChart(const QString &caption);

  TChartPage *m_page = nullptr;
  QString m_xFormat = QStringLiteral("0.00"), m_yFormat = QStringLiteral("0.00");
  CorrelationResult m_r;
  QString m_caption;
  QStringList m_names, m_values;
  QList<QMetaObject::Connection> m_hooks;
};

// The report's table: "Seq", X name, Y name; one row per pair in the column formats.
inline QVector<QStringList> BuildResultTable(const TCorrelation &chart) {
  return CorrelationResultTable(chart.result(), chart.XName, chart.YName);
}
