#pragma once
#include <QObject>
#include <QString>
#include <memory>

#include "analysis/analysiskind.h"
#include "analysis/builders.h"
#include "compute/resultview.h"

class ReportSheet;
class TChartPage;

// What every analysis object offers the chart window, the reports and the command line, whatever
// its kind: build one item of the settings dialog (read, compute, draw), compute and draw from
// inputs already set, say why it failed and how much of the data it left out, and its last
// result through the one result interface. The kinds' own classes add their inputs and results.
class Analysis : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~Analysis() override = default;

  virtual AnalysisFamily family() const = 0;
  // Reads item `row` of `items`, computes and draws on `page` (null: computes only). The studies
  // read their own sheets and build nothing here.
  virtual BuildResult buildItem(const AnalysisItems &items, int row, TChartPage *page) = 0;
  // Reads every item into one chart (subgroups across rows or columns, a merged chart) and draws
  // it; not drawn for a family without such a chart.
  virtual BuildResult buildMerged(const AnalysisItems &, TChartPage *) { return BuildResult(); }
  // Computes from the inputs already set and draws under the draw key `key` (page null: computes
  // only); false when the data admit no result (failureText says why).
  virtual bool drawKey(TChartPage *page, const QString &key, const QString &caption) = 0;
  // Empty after a success.
  virtual QString failureText() const = 0;
  // The last result as the window, the reports and the command line show it; valid while this
  // object lives and computes nothing new.
  virtual std::unique_ptr<ResultView> resultView() const = 0;
  // A family with a report form of its own (the GRR study) writes it; the others are reported as
  // their chart with its result table.
  virtual bool hasOwnReport() const { return false; }
  virtual void writeOwnReport(ReportSheet &) const {}
  // The user's grading levels of the capability index; families without the index ignore them.
  virtual void setCpkLevels(const QString &) {}
  // Subgroups, points or pairs left out for a missing reading.
  virtual int leftOutCount() const { return 0; }
};

// The analysis object of a kind's family, owned by `parent`; null for an unknown kind.
Analysis *CreateAnalysis(int kind, QObject *parent);
