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

// The point, line and area graphs of one column's numbers in sheet order, labelled 1 ... n: the
// result comes from ComputeValueGraph, this class only draws it.
// No numbers: Draw refuses (NoValues) and the page keeps its title over an empty plot.
class TChartN : public Analysis {
  Q_OBJECT
 public:
  explicit TChartN(QObject *parent = nullptr);
  ~TChartN() override;

  // The analysis interface.
  AnalysisFamily family() const override { return AnalysisFamily::ValueGraph; }
  BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) override;
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override {
    return Draw(page, key, caption);
  }

  int Decimals = 0;  // set before SetValues
  void SetValues(const std::vector<double> &values);
  // Both inputs at once, as the dialog's and the command line's builders make them.
  void setRequest(ValueGraphRequest request);
  const std::vector<double> &Values() const { return m_request.values; }
  QString ValueFormat() const { return m_format; }
  const ValueGraphResult &result() const { return m_r; }

  // Key "Point", "Line" or "Area".
  bool Draw(TChartPage *chart, const QString &key, const QString &caption);
  AnalysisFailure failure() const { return m_r.failure; }
  QString failureText() const override { return FailureText(m_r.failure); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_r); }
  ChartSeries *series() const { return m_series; }

 private:
  TChartPage *m_page = nullptr;
  ValueGraphRequest m_request;
  ValueGraphResult m_r;
  QString m_format = QStringLiteral("0");
  ChartSeries *m_series = nullptr;
  QList<QMetaObject::Connection> m_hooks;
};

// The report's table: "Seq", "Value"; one row per value in the value format.
QVector<QStringList> BuildResultTable(const TChartN &chart);
