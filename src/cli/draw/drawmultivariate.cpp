// varomet-cli chart and report for the multivariate charts.
#include "analysis/tchartt2.h"
#include "charts/tchartpage.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "cli/draw/chartoutput.h"
#include "cli/draw/drawcommands.h"
#include "cli/multivariateinput.h"

int CmdChartMultivariate(QStringList args) {
  ChartOutput output;
  if (!TakeChartOutput(args, output)) return 1;
  MultivariateCliRequest req;
  QString error;
  if (output.out.isEmpty()) error = QStringLiteral("--out FILE is required");
  if (!error.isEmpty() || !ParseMultivariateRequest(args, req, error)) {
    PrintError(error);
    PrintError(ChartUsage(QString::fromLatin1(MultivariateKindsUsage())));
    return 1;
  }
  if (output.title.isEmpty())
    output.title = QString::fromUtf8(KindFactsOf(req.request.kind).caption) + QStringLiteral(" - ") +
                   req.request.names.join(QStringLiteral(" , "));
  TChartPage page;
  page.setSize(QSizeF(output.width, output.height));
  TChartT2 chart;
  chart.setRequest(std::move(req.request));
  const QString key = QString::fromLatin1(KindFactsOf(chart.request().kind).drawKey);
  if (!chart.drawKey(&page, key, output.title)) {
    PrintJson({{"error", chart.failureText()}});
    return 1;
  }
  return ExportChart(page, output, [&chart] { return HotellingChartTable(chart.result()); });
}
