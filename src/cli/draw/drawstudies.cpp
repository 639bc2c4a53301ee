// chart / report of the studies: the study's input read and computed as varomet-cli reads it, drawn
// by the study windows' drawing code.
#include <QSize>

#include "analysis/agreementdraw.h"
#include "analysis/grrreport.h"
#include "analysis/msasheets.h"
#include "analysis/tmsa.h"
#include "analysis/tmsa_lb.h"
#include "analysis/type1draw.h"
#include "app/language.h"
#include "charts/chartreport.h"
#include "charts/tchartpage.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "cli/draw/chartoutput.h"
#include "cli/draw/drawcommands.h"
#include "cli/msainput.h"
#include "compute/analysiskind.h"
#include "reports/reporthelpers.h"
#include "reports/reportpaint.h"
#include "reports/reportxlsx.h"

namespace {
// The GRR and linearity studies drawn by their analysis objects, which take the input read.
bool LoadGRR(QStringList &args, TMSA &msa) {
  GRRStudyInput input;
  GRRStudyResult study;
  if (!LoadGRRInput(args, input, study)) return false;
  ApplyGRRInput(msa, input);
  return true;
}

bool LoadType3(QStringList &args, TMSA &msa) {
  GRRStudyInput input;
  GRRStudyResult study;
  if (!LoadType3Input(args, input, study)) return false;
  ApplyGRRInput(msa, input);
  return true;
}

bool LoadLinearity(QStringList &args, TMSA_LB &lb) {
  LinearityStudyInput input;
  LinearityStudyResult study;
  if (!LoadLinearityInput(args, input, study)) return false;
  ApplyLinearityInput(lb, input);
  return true;
}

// Draws the type-1 run chart from the options on the page; false after saying why.
bool Type1Chart(QStringList &args, TChartPage &page, const QString &title, Type1StudyResult &study) {
  return LoadType1Input(args, study) &&
         DrawType1(page, study, title.isEmpty() ? LangText("Type1Chart") : title);
}
}  // namespace

int CmdChartStudy(QStringList args) {
  ChartOutput output;
  QString kind;
  if (!TakeOption(args, "--kind", kind) || !TakeChartOutput(args, output)) return 1;
  if (output.out.isEmpty()) {
    PrintError("--out FILE is required");
    return 1;
  }
  const KindFacts *facts = StudyKind(kind);
  if (!facts) {
    PrintError(QStringLiteral("--kind must be one of %1").arg(CliNames(AnalysisFamily::Study)));
    return 1;
  }
  TChartPage page;
  page.setSize(QSizeF(output.width, output.height));
  switch (facts->kind) {
    case AnalysisKind::GRR: {
      TMSA msa;
      if (!LoadGRR(args, msa)) return 1;
      msa.Draw(&page, "GRR", output.title.isEmpty() ? LangText("GRRChart") : output.title);
      return ExportChart(page, output);
    }
    case AnalysisKind::Type1: {
      Type1StudyResult study;
      return Type1Chart(args, page, output.title, study) ? ExportChart(page, output) : 1;
    }
    case AnalysisKind::Type3: {
      TMSA msa;
      if (!LoadType3(args, msa)) return 1;
      msa.Draw(&page, "Type3", output.title.isEmpty() ? LangText("Type3Chart") : output.title);
      return ExportChart(page, output);
    }
    case AnalysisKind::Agreement: {
      AgreementStudyResult study;
      if (!LoadAgreementInput(args, study)) return 1;
      DrawAgreement(page, study, output.title.isEmpty() ? LangText("AgreementChart") : output.title);
      return ExportChart(page, output);
    }
    default:
      break;
  }
  TMSA_LB lb;
  if (!LoadLinearity(args, lb)) return 1;
  if (!lb.Draw(&page, "MAS_LB", output.title.isEmpty() ? LangText("LBChartCaption") : output.title)) {
    PrintError(lb.failureText());
    return 1;
  }
  return ExportChart(page, output);
}

namespace {
int WriteReport(const ReportSheet &sheet, const QString &out) {
  QString error;
  bool ok = false;
  if (out.endsWith(".xlsx", Qt::CaseInsensitive))
    ok = ExportReportToXls(sheet, out, false, &error);
  else if (out.endsWith(".pdf", Qt::CaseInsensitive))
    ok = ExportReportToPdf(sheet, out, &error);
  else
    error = QStringLiteral("--out must name a .xlsx or .pdf file");
  if (!ok) {
    PrintError(QStringLiteral("cannot write %1: %2").arg(out, error));
    return 1;
  }
  PrintOut(out);
  return 0;
}
}  // namespace

int CmdReportStudy(QStringList args) {
  QString kind, out, title;
  if (!TakeOption(args, "--kind", kind) || !TakeOption(args, "--out", out) ||
      !TakeOption(args, "--title", title)) {
    PrintError("an option is missing its value");
    return 1;
  }
  if (out.isEmpty()) {
    PrintError("--out FILE.xlsx|FILE.pdf is required");
    return 1;
  }
  const KindFacts *facts = StudyKind(kind);
  if (!facts) {
    PrintError(QStringLiteral("--kind must be one of %1").arg(CliNames(AnalysisFamily::Study)));
    return 1;
  }
  ReportSheet sheet;
  // The chart-and-table report of the type-1, agreement and linearity studies.
  auto chartReport = [&](TChartPage &page, const QString &caption, const QVector<MSAResultTable> &tables) {
    ChartReportOptions options;
    options.title = title.isEmpty() ? caption : title;
    options.mode = 3;
    options.addInfo = false;
    LayoutChartReport(sheet, options, ChartPicture(page), ChartVector(page), 1, 0,
                      ResultTablesAsRows(tables));
    return WriteReport(sheet, out);
  };
  TChartPage page;
  page.setSize(QSizeF(750, 530));
  switch (facts->kind) {
    case AnalysisKind::GRR: {
      TMSA msa;
      if (!LoadGRR(args, msa)) return 1;
      BuildGRRReport(sheet, msa, title.isEmpty() ? LangText("GRRReport") : title);
      return WriteReport(sheet, out);
    }
    case AnalysisKind::Agreement: {
      AgreementStudyResult study;
      if (!LoadAgreementInput(args, study)) return 1;
      DrawAgreement(page, study, LangText("AgreementChart"));
      return chartReport(page, LangText("AgreementChart"), AgreementResultTables(study));
    }
    case AnalysisKind::Type1: {
      Type1StudyResult study;
      if (!Type1Chart(args, page, LangText("Type1Chart"), study)) return 1;
      return chartReport(page, LangText("Type1Chart"), Type1ResultTables(study));
    }
    case AnalysisKind::Type3: {
      TMSA msa;
      if (!LoadType3(args, msa)) return 1;
      msa.Draw(&page, "Type3", LangText("Type3Chart"));
      return chartReport(page, LangText("Type3Chart"), msa.ResultTables());
    }
    default:
      break;
  }
  TMSA_LB lb;
  if (!LoadLinearity(args, lb)) return 1;
  lb.Draw(&page, "MAS_LB", LangText("LBChartCaption"));
  return chartReport(page, LangText("LBChartCaption"), lb.ResultTables());
}
