// chart / report of the Pareto, correlation, arrow-target and basic graphs: the family's request
// from the flags, drawn by the chart window's analysis object.
#include <QSize>
#include <memory>

#include "analysis/tarrowtarget.h"
#include "analysis/tchartg.h"
#include "analysis/tchartn.h"
#include "analysis/tcorrelation.h"
#include "analysis/tpareto.h"
#include "charts/tchartpage.h"
#include "cli/clicommands.h"
#include "cli/clirequests.h"
#include "cli/draw/chartoutput.h"
#include "cli/draw/drawcommands.h"
#include "compute/analysiskind.h"

namespace {
// The analysis object drawn (pages paint through it until exported), its result table, and the
// analysis' refusal when it drew nothing.
struct Drawn {
  std::unique_ptr<QObject> analysis;
  std::function<QVector<QStringList>()> table;
  bool ok = false;
  QString refused;
};

template <class A, class R>
Drawn DrawWith(R request, const QString &key, TChartPage &page, const QString &title) {
  Drawn d;
  auto *c = new A;
  d.analysis.reset(c);
  c->setRequest(std::move(request));
  if (!(d.ok = c->drawKey(&page, key, title))) d.refused = c->failureText();
  d.table = [c] { return BuildResultTable(*c); };
  return d;
}

Drawn Draw(const OtherCliRequest &req, OtherRequests &r, TChartPage &page, const QString &title) {
  switch (req.facts->family) {
    case AnalysisFamily::Pareto:
      return DrawWith<TPareto>(std::move(r.pareto), req.kind, page, title);
    case AnalysisFamily::Correlation:
      return DrawWith<TCorrelation>(std::move(r.correlation), req.kind, page, title);
    case AnalysisFamily::ArrowTarget:
      return DrawWith<TArrowTarget>(std::move(r.arrowTarget), req.kind, page, title);
    case AnalysisFamily::ValueGraph:
      return DrawWith<TChartN>(std::move(r.valueGraph), req.kind, page, title);
    default:
      return DrawWith<TChartG>(std::move(r.textGraph), req.kind, page, title);
  }
}
}  // namespace

int CmdChartOther(QStringList args) {
  ChartOutput output;
  if (!TakeChartOutput(args, output)) return 1;
  OtherCliRequest req;
  CliInput in;
  QString error;
  if (output.out.isEmpty()) error = QStringLiteral("--out FILE is required");
  if (!error.isEmpty() || !ParseOtherRequest(args, req, in, true, error)) {
    PrintError(error);
    PrintError(
        ChartUsage(QString::fromLatin1(OtherKindsUsage()),
                   QStringLiteral("(ArrowTarget: several --column/--y-column pairs make one merged chart)")));
    return 1;
  }
  if (output.title.isEmpty()) output.title = OtherKindCaption(req);
  TChartPage page;
  page.setSize(QSizeF(output.width, output.height));
  OtherRequests requests;
  if (!BuildOtherRequest(req, in, requests, error)) {
    PrintError(error);
    return 1;
  }
  const Drawn drawn = Draw(req, requests, page, output.title);
  if (!drawn.ok) {
    PrintJson({{"error", drawn.refused}});
    return 1;
  }
  return ExportChart(page, output, drawn.table);
}
