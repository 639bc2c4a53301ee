#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "compute/analysiskind.h"

namespace {
// Later commands (statistics, charts, reports) are added to this table.
const CliCommand Commands[] = {
    {"info", "FILE.vnx", "list each sheet: index, kind, caption, used columns, used rows", CmdInfo},
    {"convert", "IN OUT [--sheet N] [--kind SingleTitle|MultiTitle]",
     "convert between a project file (.vnx), comma-separated text (.csv) and Excel workbooks "
     "(read .xlsx .xlsm .xls .ods .xml, write .xlsx)",
     CmdConvert},
    {"sample", "OUT.vnx", "write the sample workbook", CmdSample},
    {"stats", "--kind KIND (the input flags of the kind, listed below) [--explain]",
     "statistics, limits and rule results of a chart of any kind as JSON", CmdStats},
    {"chart",
     "--kind KIND (the input flags of the kind) --out FILE.png|.jpg|.bmp|.svg|.pdf [--width W --height H "
     "--title T]",
     "draw a chart of any kind into a picture file", CmdChart},
    {"grr",
     "[--method range|anova] [--tolerance T] [--coefficient K] [--appraiser-column H --part-column H "
     "--trial-column H --value-column H] [--explain] (--csv FILE | --project FILE.vnx --sheet S)",
     "gauge R&R study (average and range, or ANOVA with %tolerance) as JSON; CSV long with appraiser (or "
     "operator, "
     "tester), part (or sample), trial and value (or measurement, reading) columns in any order and case, or "
     "wide "
     "appraiser,trial,PART...; the --...-column options name other headers",
     CmdGRR},
    {"linearity",
     "[--alpha A --process-variation PV] [--reference-column H --trial-column H --value-column H] "
     "[--explain] (--csv FILE | --project FILE.vnx --sheet S)",
     "gage linearity and bias study as JSON; CSV long with reference, trial and value (or measurement) "
     "columns, or "
     "wide reference,TRIAL...; PV must be greater than 0",
     CmdLinearity},
    {"type1",
     "--reference R --tolerance T [--percent K --spread L --column C] [--explain] (--csv FILE | --project "
     "FILE.vnx --sheet S)",
     "type-1 gauge study of one reference part measured repeatedly (Cg, Cgk, bias and its t test) as JSON",
     CmdType1},
    {"agreement",
     "[--categories A,B,...] [--appraiser-column H --part-column H --trial-column H --value-column H "
     "--standard-column H] [--explain] (--csv FILE | --project FILE.vnx --sheet S)",
     "attribute agreement of appraisers' ratings, with 95 % intervals and kappas, as JSON; CSV long with "
     "appraiser "
     "(or operator, tester), part (or sample), trial and rating (or result) columns and an optional standard "
     "column, "
     "in any order and case",
     CmdAgreement},
    {"arl", "--rules \"R1-1-3,R5-3-2-2,...\" [--n 5] [--shift 0,0.5,1,1.5,2] [--points 1000000] [--seed S]",
     "average run length of a rule set on the chart of means, in control and after shifts of the mean (in "
     "process sigmas), by seeded simulation (exact for single-point rules), as JSON",
     CmdArl},
    {"report",
     "--kind KIND (the stats, grr, linearity, type1 or agreement options) --out FILE.xlsx|FILE.pdf [--title "
     "T] [--explain]",
     "write the report of an analysis (chart, result table) as an Excel workbook or a PDF file; --explain "
     "adds "
     "a last column to a control chart's result table with how each row's figures were obtained",
     CmdReportStudy},
    {"import",
     "((--rule NAME | --importer KIND) FILES... | --db-rule NAME) --out FILE.vnx [--settings FILE.ini]",
     "import data files by a data-file rule or an instrument reader (delcam, ogp, mitutoyo, nikon, "
     "microvu, wx, specific-excel, multimeter), or a table or statement by a database rule (password "
     "from the keychain or VAROMET_DB_PASSWORD), into a project file",
     CmdImport},
    {"collect", "--port PATH [--settings FILE.ini] (--count N | --seconds S) --out FILE.vnx",
     "collect readings from a serial port into the first sheet's first column (Ctrl-C ends)", CmdCollect},
    {"excel-report",
     "--template NAME --project FILE.vnx [--sheet S] --out DIR|FILE.xlsx [--settings FILE.ini]",
     "fill copies of a stored Excel report template's form with a sheet's items and samples", CmdExcelReport},
    {"selftest", "[--data DIR]",
     "run every published reference set shipped with the program and print each figure against its published "
     "value; exit status 1 on any disagreement",
     CmdSelftest},
};

// Kinds of stats, chart and report, each group with its input flags; one "name text" line each,
// as the manual page is made from this text.
void PrintKinds(FILE *to) {
  std::fprintf(
      to,
      "  variables  %s\n"
      "  attribute  %s\n"
      "  other      %s\n"
      "  studies    --kind %s (chart, report) with the grr, linearity, type1 or agreement\n"
      "             options\n"
      "  pictures   chart adds --out FILE.png|.jpg|.bmp|.svg|.pdf [--width W --height H --title T]; an "
      "ArrowTarget chart takes several --column/--y-column pairs\n",
      VariablesKindsUsage(), AttributeKindsUsage(), OtherKindsUsage(),
      CliNames(AnalysisFamily::Study).toLatin1().constData());
}

bool TakesKinds(const CliCommand &c) {
  return qstrcmp(c.name, "stats") == 0 || qstrcmp(c.name, "chart") == 0 || qstrcmp(c.name, "report") == 0;
}

void PrintUsage(FILE *to) {
  std::fprintf(to, "usage: varomet-cli --version\n");
  std::fprintf(to, "       varomet-cli COMMAND --help\n");
  for (const CliCommand &c : Commands) std::fprintf(to, "       varomet-cli %s %s\n", c.name, c.usage);
  std::fprintf(to, "\n");
  for (const CliCommand &c : Commands) std::fprintf(to, "  %-10s %s\n", c.name, c.summary);
  PrintKinds(to);
}

void PrintCommandHelp(const CliCommand &c) {
  std::printf("usage: varomet-cli %s %s\n\n%s\n", c.name, c.usage, c.summary);
  if (TakesKinds(c)) {
    std::printf("\nKinds (--kind) and their input flags:\n");
    PrintKinds(stdout);
  }
}

bool AsksForHelp(const QStringList &args) {
  return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}
}  // namespace

void PrintError(const QString &text) {
  std::fprintf(stderr, "varomet-cli: %s\n", text.toLocal8Bit().constData());
}
void PrintOut(const QString &text) { std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData()); }

bool TakeOption(QStringList &args, const QString &name, QString &value) {
  const int i = args.indexOf(name);
  if (i < 0) return true;
  if (i + 1 >= args.size()) return false;
  value = args[i + 1];
  args.remove(i, 2);
  return true;
}

bool SettingsFileUsable(const QString &settings, bool mustExist) {
  switch (CheckIniFile(settings)) {
    case IniFileState::Ok:
      return true;
    case IniFileState::Missing:
      if (!mustExist) return true;
      PrintError(QStringLiteral("settings file \"%1\" not found").arg(settings));
      return false;
    case IniFileState::NotRegular:
      PrintError(
          QStringLiteral("settings file \"%1\" is not a regular file (a folder, device, pipe or broken link)")
              .arg(settings));
      return false;
    case IniFileState::TooLarge:
      PrintError(QStringLiteral("settings file \"%1\" is larger than %2 MB")
                     .arg(settings)
                     .arg(MaxIniFileBytes >> 20));
      return false;
  }
  return false;
}

bool OptionNumber(const QString &text, double &value) {
  const QString t = text.trimmed();
  if (IsNumericText(t)) {
    value = TextToFloatOrMissing(t);
    return true;
  }
  static const QRegularExpression exponent(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)[eE][+-]?\\d+$"));
  if (!exponent.match(t).hasMatch()) return false;
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

QString PeekOption(const QStringList &args, const QString &name) {
  const int i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

int main(int argc, char **argv) {
  const bool draws = argc > 1 && CommandDraws(QString::fromLocal8Bit(argv[1]));
  if (draws) PrepareHeadlessDrawing();
  std::unique_ptr<QCoreApplication> application(draws ? new QApplication(argc, argv)
                                                      : new QCoreApplication(argc, argv));
  QCoreApplication &app = *application;
  InitProgramFolders(QCoreApplication::applicationDirPath());
  const QString lng = ProgramFolder() + "English.lng";
  if (QFileInfo::exists(lng)) LoadLanguageStrings(lng);
  RecordingMessageService messages;
  messages.echoToStderr = true;
  SetMessageService(&messages);

  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    PrintUsage(stderr);
    return 1;
  }
  const QString cmd = args.takeFirst();
  if (cmd == "--version" || cmd == "-v") {
    std::printf("varomet-cli %s\n", VAROMET_VERSION);
    return 0;
  }
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    // "help COMMAND" is the command's own help.
    for (const CliCommand &c : Commands)
      if (!args.isEmpty() && args.first() == c.name) return PrintCommandHelp(c), 0;
    PrintUsage(stdout);
    return 0;
  }
  for (const CliCommand &c : Commands)
    if (cmd == c.name && AsksForHelp(args)) return PrintCommandHelp(c), 0;
  // Pareto, correlation, arrow-target and basic graphs share stats and chart with the control charts.
  if ((cmd == "stats" || cmd == "chart") && IsOtherKind(PeekOption(args, "--kind")))
    return cmd == "stats" ? CmdStatsOther(args) : CmdChartOther(args);
  if (cmd == "chart" && IsStudyKind(PeekOption(args, "--kind"))) return CmdChartStudy(args);
  if (cmd == "report" && IsStudyKind(PeekOption(args, "--kind"))) return CmdReportStudy(args);
  // Every other kind: its chart command writes the chart window's report instead of a picture.
  if (cmd == "report") {
    SetReportMode(true);
    if (IsOtherKind(PeekOption(args, "--kind"))) return CmdChartOther(args);
    return CmdChart(args);
  }
  for (const CliCommand &c : Commands)
    if (cmd == c.name) return c.run(args);
  PrintError(QStringLiteral("unknown command \"%1\"").arg(cmd));
  PrintUsage(stderr);
  return 1;
}
