// varomet-draw: the drawing commands of varomet-cli (chart, report), which varomet-cli hands over
// with the same arguments. The only part of the command line that links the chart libraries.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "cli/clicommands.h"
#include "cli/clisession.h"
#include "cli/draw/chartoutput.h"
#include "cli/draw/drawcommands.h"

namespace {
// varomet-cli's folder: this one in the build tree, <prefix>/bin when installed in
// <prefix>/libexec/varomet. Its files and settings are the command line's.
QString CliFolder() {
  const QString here = QCoreApplication::applicationDirPath();
  const QString bin = QDir::cleanPath(here + QStringLiteral("/../../bin"));
  if (!QFileInfo::exists(here + QStringLiteral("/varomet-cli")) &&
      QFileInfo::exists(bin + QStringLiteral("/varomet-cli")))
    return bin;
  return here;
}
}  // namespace

int main(int argc, char **argv) {
  PrepareHeadlessDrawing();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("varomet-cli"));
  CliSession session(CliFolder());
  QStringList args = app.arguments().mid(1);
  const QString cmd = args.isEmpty() ? QString() : args.takeFirst();
  if (!CommandDraws(cmd)) {
    PrintError(QStringLiteral("varomet-draw runs the chart and report commands of varomet-cli"));
    return 1;
  }
  const QString kind = PeekOption(args, "--kind");
  // Pareto, correlation, arrow-target and basic graphs share chart with the control charts.
  if (cmd == "chart") {
    if (IsOtherKind(kind)) return CmdChartOther(args);
    if (IsStudyKind(kind)) return CmdChartStudy(args);
    return CmdChart(args);
  }
  if (IsStudyKind(kind)) return CmdReportStudy(args);
  // Every other kind: its chart command writes the chart window's report instead of a picture.
  SetReportMode(true);
  return IsOtherKind(kind) ? CmdChartOther(args) : CmdChart(args);
}
