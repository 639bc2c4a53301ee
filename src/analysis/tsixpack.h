#pragma once
#include <QList>
#include <QMetaObject>

#include "analysis/analysis.h"
#include "compute/sixpackresult.h"

class TChartPage;

// The capability sixpack: one page of six views of an item's readings, each drawn from the
// result of its own kind (sixpackresult.h) — the control chart pair, the last 25 subgroups, the
// capability histogram with its within and overall curves, the normal probability plot and the
// capability plot of the within and overall intervals against the specification limits — with
// Cp, Cpk, Pp and Ppk below.
class TSixpack : public Analysis {
  Q_OBJECT
 public:
  explicit TSixpack(QObject *parent = nullptr);
  ~TSixpack() override;

  AnalysisFamily family() const override { return AnalysisFamily::Variables; }
  BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) override;
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override;
  QString failureText() const override;
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_r); }
  void setCpkLevels(const QString &text) override;
  int leftOutCount() const override { return m_r.ok() ? m_r.control.leftOutCount() : 0; }

  void setRequest(AnalysisRequest request) { m_request = std::move(request); }
  const SixpackResult &result() const { return m_r; }

 private:
  void draw(const QString &caption);
  void drawControl(int panel, bool first);
  void drawLastSubgroups(int panel);
  void drawHistogram(int panel);
  void drawProbability(int panel);
  void drawCapability(int panel);

  AnalysisRequest m_request;
  CpkLevels m_levels;
  SixpackResult m_r;
  TChartPage *m_page = nullptr;
  QList<QMetaObject::Connection> m_hooks;
};
