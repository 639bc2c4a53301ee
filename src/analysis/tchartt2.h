#pragma once
#include <QList>
#include <QMetaObject>

#include "analysis/analysis.h"
#include "compute/hotellingresult.h"

class ChartSeries;
class TChartPage;

// Hotelling's T² chart: one point per subgroup (or row) of two or more characteristics judged
// jointly, against the phase I limit, or the phase II limit of a locked reference; a point above it
// is starred and its read-out names each variable's share of its T². A second panel holds the
// generalized variance |S| when the subgroups are larger than the number of variables.
class TChartT2 : public Analysis {
  Q_OBJECT
 public:
  explicit TChartT2(QObject *parent = nullptr);
  ~TChartT2() override;

  AnalysisFamily family() const override { return AnalysisFamily::Multivariate; }
  // Every item row of the settings dialog is one variable (the row asked for names none of them):
  // the columns are read by row, the subgroup size from the first row.
  BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) override;
  // The settings dialog opens one window of all the items: the same chart.
  BuildResult buildMerged(const AnalysisItems &items, TChartPage *page) override;
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override;
  QString failureText() const override { return FailureText(m_r.failure); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_r); }

  void setRequest(MultivariateRequest request) { m_request = std::move(request); }
  const MultivariateRequest &request() const { return m_request; }
  const HotellingChartResult &result() const { return m_r; }

 private:
  void draw(const QString &caption);
  void unhook();

  MultivariateRequest m_request;
  HotellingChartResult m_r;
  TChartPage *m_page = nullptr;
  QList<QMetaObject::Connection> m_hooks;
};
