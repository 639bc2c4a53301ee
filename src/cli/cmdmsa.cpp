// varomet-cli grr / linearity: a GRR or linearity study from a study sheet or a CSV file, every
// result printed as JSON.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include "analysis/msasheets.h"
#include "analysis/tmsa.h"
#include "analysis/tmsa_lb.h"
#include "analysis/agreementdraw.h"
#include "analysis/type1draw.h"
#include "analysis/studyanalyses.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "analysis/grrreport.h"
#include "charts/chartreport.h"
#include "charts/tchartpage.h"
#include "reports/reporthelpers.h"
#include "reports/reportpaint.h"
#include "reports/reportxlsx.h"
#include "compute/studyexplain.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "cli/msainput.h"
#include "compute/analysiskind.h"
#include "compute/grrresult.h"
#include "compute/studyresult.h"
#include "workbook/sheet.h"

namespace {
// Counts a study may have on the command line (the factor tables of GRR end at 15).
constexpr int MaxLabels = 10000;

// Labels in order of first appearance.
struct Labels {
  QStringList names;
  QHash<QString, int> index;
  int add(const QString &name) {
    auto it = index.constFind(name);
    if (it != index.constEnd()) return *it;
    names << name;
    index.insert(name, int(names.size()) - 1);
    return int(names.size()) - 1;
  }
};

QStringList Header(const Sheet &s) {
  QStringList h;
  for (int c = 0; c < s.usedColCount(); ++c) h << s.text(c, 0).trimmed().toLower();
  return h;
}

bool Value(const Sheet &s, int col, int row, double &v, QString &error) {
  const QString t = s.text(col, row).trimmed();
  if (t.isEmpty()) return false;
  if (!IsNumericText(t) || !IsValidValue(TextToFloatOrMissing(t))) {
    error = QStringLiteral("row %1: \"%2\" is not a number").arg(row + 1).arg(t);
    return false;
  }
  v = TextToFloatOrMissing(t);
  return true;
}

bool NumberOption(QStringList &args, const QString &name, double &value, bool &given) {
  QString text;
  given = false;
  if (!TakeOption(args, name, text)) {
    PrintError(QStringLiteral("%1 is missing its value").arg(name));
    return false;
  }
  if (text.isEmpty()) return true;
  if (!IsNumericText(text.trimmed())) {
    PrintError(QStringLiteral("%1 must be a number").arg(name));
    return false;
  }
  value = TextToFloatOrMissing(text.trimmed());
  given = true;
  return true;
}

bool TakeInput(QStringList &args, CliInput &in) {
  QString csv, project, sheetText, error;
  if (!TakeOption(args, "--csv", csv) || !TakeOption(args, "--project", project) ||
      !TakeOption(args, "--sheet", sheetText)) {
    PrintError("an option is missing its value");
    return false;
  }
  if (!args.isEmpty()) {
    PrintError(QStringLiteral("unexpected argument \"%1\"").arg(args.first()));
    return false;
  }
  if (csv.isEmpty() == project.isEmpty() || (!project.isEmpty() && sheetText.isEmpty())) {
    PrintError("give either --csv FILE or --project FILE --sheet S");
    return false;
  }
  if (!LoadCliInput(csv, project, sheetText, in, error)) {
    PrintError(error);
    return false;
  }
  return true;
}

// GRR from CSV: long "tester,sample,trial,value" or wide "tester,trial,<one column per sample>".
bool GRRFromCsv(const Sheet &s, GRRData &data, QString &error) {
  const QStringList h = Header(s);
  const bool lng = h.size() == 4 && h == QStringList{"tester", "sample", "trial", "value"};
  const bool wide = h.size() >= 3 && h[0] == "tester" && h[1] == "trial";
  if (!lng && !wide) {
    error = "the header must be tester,sample,trial,value (long) or tester,trial,SAMPLE... (wide)";
    return false;
  }
  Labels testers, samples, trials;
  QHash<QString, double> readings;  // "t|s|k"
  auto put = [&](int t, int p, int k, double v, int row) {
    const QString key = QStringLiteral("%1|%2|%3").arg(t).arg(p).arg(k);
    if (readings.contains(key)) {
      error = QStringLiteral("row %1: tester %2, sample %3, trial %4 is given twice")
                  .arg(row + 1)
                  .arg(testers.names[t], samples.names[p], trials.names[k]);
      return false;
    }
    readings.insert(key, v);
    return true;
  };
  if (wide)
    for (int c = 2; c < h.size(); ++c) samples.add(s.text(c, 0).trimmed());
  for (int row = 1; row < s.usedRowCount(); ++row) {
    bool blank = true;
    for (int c = 0; c < h.size(); ++c) blank = blank && s.text(c, row).trimmed().isEmpty();
    if (blank) continue;
    const int t = testers.add(s.text(0, row).trimmed());
    if (lng) {
      const int p = samples.add(s.text(1, row).trimmed()), k = trials.add(s.text(2, row).trimmed());
      double v = 0;
      if (!Value(s, 3, row, v, error)) {
        if (error.isEmpty())
          error = QStringLiteral("row %1: tester %2, sample %3, trial %4 has no reading")
                      .arg(row + 1)
                      .arg(testers.names[t], samples.names[p], trials.names[k]);
        return false;
      }
      if (!put(t, p, k, v, row)) return false;
    } else {
      const int k = trials.add(s.text(1, row).trimmed());
      for (int c = 2; c < h.size(); ++c) {
        double v = 0;
        if (!Value(s, c, row, v, error)) {
          if (error.isEmpty())
            error = QStringLiteral("row %1: tester %2, sample %3, trial %4 has no reading")
                        .arg(row + 1)
                        .arg(testers.names[t], samples.names[c - 2], trials.names[k]);
          return false;
        }
        if (!put(t, c - 2, k, v, row)) return false;
      }
    }
    if (testers.names.size() > MaxLabels || samples.names.size() > MaxLabels || trials.names.size() > MaxLabels) {
      error = "too many testers, samples or trials";
      return false;
    }
  }
  if (readings.isEmpty()) {
    error = "the file holds no readings";
    return false;
  }
  const int nt = int(testers.names.size()), np = int(samples.names.size()), nk = int(trials.names.size());
  data.assign(nt, std::vector<std::vector<double>>(np, std::vector<double>(nk)));
  for (int t = 0; t < nt; ++t)
    for (int p = 0; p < np; ++p)
      for (int k = 0; k < nk; ++k) {
        auto it = readings.constFind(QStringLiteral("%1|%2|%3").arg(t).arg(p).arg(k));
        if (it == readings.constEnd()) {
          error = QStringLiteral("missing reading: tester %1, sample %2, trial %3")
                      .arg(testers.names[t], samples.names[p], trials.names[k]);
          return false;
        }
        data[t][p][k] = *it;
      }
  return true;
}

// Linearity from CSV: long "reference,trial,value" or wide "reference,<one column per trial>".
bool LinearityFromCsv(const Sheet &s, std::vector<double> &refs, std::vector<std::vector<double>> &meas,
                      QString &error) {
  const QStringList h = Header(s);
  const bool lng = h == QStringList{"reference", "trial", "value"};
  const bool wide = !lng && h.size() >= 2 && h[0] == "reference";
  if (!lng && !wide) {
    error = "the header must be reference,trial,value (long) or reference,TRIAL... (wide)";
    return false;
  }
  Labels parts, trials;
  QHash<QString, double> readings;
  if (wide)
    for (int c = 1; c < h.size(); ++c) trials.add(s.text(c, 0).trimmed());
  for (int row = 1; row < s.usedRowCount(); ++row) {
    bool blank = true;
    for (int c = 0; c < h.size(); ++c) blank = blank && s.text(c, row).trimmed().isEmpty();
    if (blank) continue;
    double ref = 0;
    if (!Value(s, 0, row, ref, error)) {
      if (error.isEmpty()) error = QStringLiteral("row %1 has no reference value").arg(row + 1);
      return false;
    }
    // Wide: every row is a part of its own; long: rows of one reference text are one part.
    const int before = int(parts.names.size());
    const int p = parts.add(lng ? s.text(0, row).trimmed() : QStringLiteral("%1 (row %2)").arg(s.text(0, row).trimmed()).arg(row + 1));
    if (int(parts.names.size()) > before) refs.push_back(ref);
    for (int c = lng ? 2 : 1; c < (lng ? 3 : h.size()); ++c) {
      const int k = lng ? trials.add(s.text(1, row).trimmed()) : c - 1;
      double v = 0;
      if (!Value(s, c, row, v, error)) {
        if (error.isEmpty())
          error = QStringLiteral("row %1: reference %2, trial %3 has no reading")
                      .arg(row + 1)
                      .arg(parts.names[p], trials.names[k]);
        return false;
      }
      const QString key = QStringLiteral("%1|%2").arg(p).arg(k);
      if (readings.contains(key)) {
        error = QStringLiteral("row %1: reference %2, trial %3 is given twice")
                    .arg(row + 1)
                    .arg(parts.names[p], trials.names[k]);
        return false;
      }
      readings.insert(key, v);
    }
    if (parts.names.size() > MaxLabels || trials.names.size() > MaxLabels) {
      error = "too many references or trials";
      return false;
    }
  }
  if (readings.isEmpty()) {
    error = "the file holds no readings";
    return false;
  }
  meas.assign(parts.names.size(), std::vector<double>(trials.names.size()));
  for (int p = 0; p < parts.names.size(); ++p)
    for (int k = 0; k < trials.names.size(); ++k) {
      auto it = readings.constFind(QStringLiteral("%1|%2").arg(p).arg(k));
      if (it == readings.constEnd()) {
        error = QStringLiteral("missing reading: reference %1, trial %2").arg(parts.names[p], trials.names[k]);
        return false;
      }
      meas[p][k] = *it;
    }
  return true;
}
}  // namespace

bool LoadGRRInput(QStringList &args, TMSA &msa) {
  double k = 5.15, tolerance = MissingValue;
  bool kGiven = false, toleranceGiven = false;
  QString method;
  if (!TakeOption(args, "--method", method)) {
    PrintError("--method is missing its value");
    return false;
  }
  CliInput in;
  if (!NumberOption(args, "--coefficient", k, kGiven) || !NumberOption(args, "--tolerance", tolerance, toleranceGiven))
    return false;
  method = method.toLower();
  if (!method.isEmpty() && method != "anova" && method != "range") {
    PrintError("--method must be anova or range");
    return false;
  }
  if (kGiven && !(k > 0)) {
    PrintError("--coefficient must be greater than 0");
    return false;
  }
  if (toleranceGiven && !(tolerance > 0)) {
    PrintError("--tolerance must be greater than 0");
    return false;
  }
  if (!TakeInput(args, in)) return false;
  // A study sheet brings its own method and tolerance; the options override them.
  auto override = [&] {
    if (!method.isEmpty()) msa.UseAnova = method == "anova";
    if (toleranceGiven) msa.Tolerance = tolerance;
  };
  QString error;
  if (in.letters) {
    if (in.sheet->dataFormat() != SheetKinds::MSAForm) {
      PrintError(QStringLiteral("sheet \"%1\" is not a GRR study sheet").arg(in.sheet->caption()));
      return false;
    }
    if (!ReadGRRSheet(*in.sheet, msa, error)) {
      PrintError(QStringLiteral("the study is incomplete: %1 is not a number").arg(error));
      return false;
    }
    if (kGiven) msa.GRRCoefficient = k;
    override();
    msa.ComputeGRR();
  } else {
    GRRData data;
    if (!GRRFromCsv(*in.sheet, data, error)) {
      PrintError(error);
      return false;
    }
    msa.GRRCoefficient = k;
    override();
    msa.SetData(data);
  }
  if (!msa.result().ok) {
    PrintError(LangText("GRRTooLarge"));
    return false;
  }
  return true;
}

bool LoadLinearityInput(QStringList &args, TMSA_LB &lb) {
  double alpha = 0.05, pv = -999;
  bool alphaGiven = false, pvGiven = false;
  CliInput in;
  if (!NumberOption(args, "--alpha", alpha, alphaGiven) ||
      !NumberOption(args, "--process-variation", pv, pvGiven) || !TakeInput(args, in))
    return false;
  QString error;
  if (in.letters) {
    if (in.sheet->dataFormat() != SheetKinds::MSA_LBForm) {
      PrintError(QStringLiteral("sheet \"%1\" is not a linearity and bias study sheet").arg(in.sheet->caption()));
      return false;
    }
    if (!ReadLBSheet(*in.sheet, lb, error)) {
      PrintError(QStringLiteral("the study is incomplete: %1 is not a number").arg(error));
      return false;
    }
  } else {
    if (!LinearityFromCsv(*in.sheet, lb.References, lb.Measurements, error)) {
      PrintError(error);
      return false;
    }
  }
  if (alphaGiven) lb.Significancelevel = alpha;
  if (pvGiven) lb.ProcessVariation = pv;
  if (!lb.Compute()) {
    PrintError(lb.failureText());
    return false;
  }
  return true;
}

int CmdGRR(QStringList args) {
  const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
  TMSA msa;
  if (!LoadGRRInput(args, msa)) return 1;
  const GRRStudyResult &study = msa.study();
  if (study.useAnova && !study.anova.ok) {
    PrintError(GRRAnovaFailureText(study));
    return 1;
  }
  QJsonObject json = GRRResultJson(study);
  if (explain)
    json.insert("explain", study.anovaShown()
                               ? GRRAnovaExplainJson(study.anova, study.testers, study.samples, study.trials)
                               : GRRExplainJson(study.range, study.coefficient, study.testers, study.samples, study.trials));
  PrintJson(json);
  return 0;
}

int CmdLinearity(QStringList args) {
  const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
  TMSA_LB lb;
  if (!LoadLinearityInput(args, lb)) return 1;
  QJsonObject json = lb.resultJson();
  if (explain) json.insert("explain", LinearityExplainJson(lb.result(), lb.References, lb.ProcessVariation));
  PrintJson(json);
  return 0;
}

namespace {
// The study kind named by --kind, in any case; null for a kind of another family.
const KindFacts *StudyKind(const QString &name) {
  const KindFacts *facts = FindKindByCliName(name, Qt::CaseInsensitive);
  return facts && facts->family == AnalysisFamily::Study ? facts : nullptr;
}
}  // namespace

bool IsStudyKind(const QString &kind) { return StudyKind(kind) != nullptr; }

namespace {
bool LoadType1Input(QStringList &args, Type1StudyResult &study);
bool LoadAgreementInput(QStringList &args, AgreementStudyResult &study, AgreementRequest *requestOut = nullptr);

// Draws the type-1 run chart from the options on the page; false after saying why.
bool Type1Chart(QStringList &args, TChartPage &page, const QString &title, Type1StudyResult &study) {
  return LoadType1Input(args, study) && DrawType1(page, study, title.isEmpty() ? LangText("Type1Chart") : title);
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
      if (!LoadGRRInput(args, msa)) return 1;
      msa.Draw(&page, "GRR", output.title.isEmpty() ? LangText("GRRChart") : output.title);
      return ExportChart(page, output);
    }
    case AnalysisKind::Type1: {
      Type1StudyResult study;
      return Type1Chart(args, page, output.title, study) ? ExportChart(page, output) : 1;
    }
    case AnalysisKind::Agreement: {
      AgreementStudyResult study;
      if (!LoadAgreementInput(args, study)) return 1;
      DrawAgreement(page, study, output.title.isEmpty() ? LangText("AgreementChart") : output.title);
      return ExportChart(page, output);
    }
    default: break;
  }
  TMSA_LB lb;
  if (!LoadLinearityInput(args, lb)) return 1;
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
  if (!TakeOption(args, "--kind", kind) || !TakeOption(args, "--out", out) || !TakeOption(args, "--title", title)) {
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
    LayoutChartReport(sheet, options, ChartPicture(page), ChartVector(page), 1, 0, ResultTablesAsRows(tables));
    return WriteReport(sheet, out);
  };
  TChartPage page;
  page.setSize(QSizeF(750, 530));
  switch (facts->kind) {
    case AnalysisKind::GRR: {
      TMSA msa;
      if (!LoadGRRInput(args, msa)) return 1;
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
    default: break;
  }
  TMSA_LB lb;
  if (!LoadLinearityInput(args, lb)) return 1;
  lb.Draw(&page, "MAS_LB", LangText("LBChartCaption"));
  return chartReport(page, LangText("LBChartCaption"), lb.ResultTables());
}

namespace {
// The readings of one column from its first row on; a text in the first row is its title.
bool Type1Readings(const CliInput &in, const QString &column, std::vector<double> &out, QString &error) {
  const int col = FindCliColumn(in, column);
  if (col < 0) {
    error = QStringLiteral("no column \"%1\"").arg(column);
    return false;
  }
  const Sheet &s = *in.sheet;
  for (int row = 0; row < s.usedRowCount(); ++row) {
    const QString t = s.text(col, row).trimmed();
    if (t.isEmpty()) continue;
    double v = 0;
    if (!Value(s, col, row, v, error)) {
      if (row == 0 && out.empty()) {
        error.clear();
        continue;
      }
      return false;
    }
    out.push_back(v);
  }
  return true;
}
}  // namespace

namespace {
// The type-1 options and readings, computed; false after saying why.
bool LoadType1Input(QStringList &args, Type1StudyResult &study) {
  std::vector<double> x;
  Type1Settings st;
  bool refGiven = false, tolGiven = false, pctGiven = false, spreadGiven = false;
  QString column = "1";
  if (!NumberOption(args, "--reference", st.reference, refGiven) ||
      !NumberOption(args, "--tolerance", st.tolerance, tolGiven) ||
      !NumberOption(args, "--percent", st.percent, pctGiven) || !NumberOption(args, "--spread", st.spread, spreadGiven))
    return false;
  if (!TakeOption(args, "--column", column)) {
    PrintError("--column is missing its value");
    return false;
  }
  CliInput in;
  if (!TakeInput(args, in)) return false;
  QString error;
  if (in.sheet->dataFormat() == SheetKinds::Type1Form) {
    // A type-1 study sheet carries its settings; options given still win.
    TType1Study sheetStudy;
    if (!ReadType1Sheet(*in.sheet, sheetStudy, error)) {
      PrintError(error);
      return false;
    }
    x = sheetStudy.Readings;
    const Type1Settings given = st;
    st = sheetStudy.Settings;
    if (refGiven) st.reference = given.reference;
    if (tolGiven) st.tolerance = given.tolerance;
    if (pctGiven) st.percent = given.percent;
    if (spreadGiven) st.spread = given.spread;
  } else {
    if (!refGiven || !tolGiven) {
      PrintError("--reference R and --tolerance T are required");
      return false;
    }
    if (in.letters && column == "1") column = "A";
    if (!Type1Readings(in, column, x, error)) {
      PrintError(error);
      return false;
    }
  }
  study = ComputeType1Study({x, st});
  const Type1Result &r = study.result;
  if (!r.ok) {
    PrintError(FailureText(study.failure()));
    return false;
  }
  if (r.fewReadings) PrintError(LangText("Type1FewReadings").arg(r.n).arg(Type1RecommendedReadings));
  return true;
}
}  // namespace

int CmdType1(QStringList args) {
  const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
  Type1StudyResult study;
  if (!LoadType1Input(args, study)) return 1;
  QJsonObject json = Type1ResultJson(study);
  if (explain) json.insert("explain", Type1ExplainJson(study.result, study.settings));
  PrintJson(json);
  return 0;
}

namespace {
// Long layout "appraiser,part,trial,rating[,standard]"; categories as declared, else as first seen.
bool AgreementFromSheet(const Sheet &s, const QStringList &declared, AgreementData &data, std::vector<int> &standard,
                        QStringList &categories, QStringList &appraiserNames, QString &error) {
  const QStringList h = Header(s);
  const bool withStandard = h == QStringList{"appraiser", "part", "trial", "rating", "standard"};
  if (!withStandard && h != QStringList{"appraiser", "part", "trial", "rating"}) {
    error = "the header must be appraiser,part,trial,rating[,standard]";
    return false;
  }
  Labels apps, parts, trials, cats;
  for (const QString &c : declared) cats.add(c);
  auto category = [&](const QString &text, int row, int &out) {
    if (!declared.isEmpty() && !cats.index.contains(text)) {
      error = QStringLiteral("row %1: \"%2\" is not one of the categories %3").arg(row + 1).arg(text, declared.join(','));
      return false;
    }
    out = cats.add(text);
    return true;
  };
  QHash<QString, int> ratings;
  QHash<int, int> truth;
  for (int row = 1; row < s.usedRowCount(); ++row) {
    bool blank = true;
    for (int c = 0; c < h.size(); ++c) blank = blank && s.text(c, row).trimmed().isEmpty();
    if (blank) continue;
    const QString rating = s.text(3, row).trimmed();
    if (rating.isEmpty()) {
      error = QStringLiteral("row %1 has no rating").arg(row + 1);
      return false;
    }
    const int a = apps.add(s.text(0, row).trimmed()), p = parts.add(s.text(1, row).trimmed()),
              t = trials.add(s.text(2, row).trimmed());
    int c = 0;
    if (!category(rating, row, c)) return false;
    const QString key = QStringLiteral("%1|%2|%3").arg(a).arg(p).arg(t);
    if (ratings.contains(key)) {
      error = QStringLiteral("row %1: appraiser %2, part %3, trial %4 is given twice")
                  .arg(row + 1)
                  .arg(apps.names[a], parts.names[p], trials.names[t]);
      return false;
    }
    ratings.insert(key, c);
    if (withStandard && !s.text(4, row).trimmed().isEmpty()) {
      int sc = 0;
      if (!category(s.text(4, row).trimmed(), row, sc)) return false;
      if (truth.contains(p) && truth[p] != sc) {
        error = QStringLiteral("row %1: part %2 has two different standards").arg(row + 1).arg(parts.names[p]);
        return false;
      }
      truth.insert(p, sc);
    }
    if (apps.names.size() > MaxLabels || parts.names.size() > MaxLabels || trials.names.size() > MaxLabels) {
      error = "too many appraisers, parts or trials";
      return false;
    }
  }
  if (ratings.isEmpty()) {
    error = "the file holds no ratings";
    return false;
  }
  const int na = int(apps.names.size()), np = int(parts.names.size()), nt = int(trials.names.size());
  data.assign(na, std::vector<std::vector<int>>(np, std::vector<int>(nt)));
  for (int a = 0; a < na; ++a)
    for (int p = 0; p < np; ++p)
      for (int t = 0; t < nt; ++t) {
        auto it = ratings.constFind(QStringLiteral("%1|%2|%3").arg(a).arg(p).arg(t));
        if (it == ratings.constEnd()) {
          error = QStringLiteral("missing rating: appraiser %1, part %2, trial %3")
                      .arg(apps.names[a], parts.names[p], trials.names[t]);
          return false;
        }
        data[a][p][t] = *it;
      }
  standard.clear();
  if (withStandard) {
    for (int p = 0; p < np; ++p) {
      if (!truth.contains(p)) {
        error = QStringLiteral("part %1 has no standard").arg(parts.names[p]);
        return false;
      }
      standard.push_back(truth[p]);
    }
  }
  categories = cats.names;
  appraiserNames = apps.names;
  return true;
}

}  // namespace

namespace {
bool LoadAgreementInput(QStringList &args, AgreementStudyResult &study, AgreementRequest *requestOut) {
  QString declared;
  if (!TakeOption(args, "--categories", declared)) {
    PrintError("--categories is missing its value");
    return false;
  }
  QStringList cats;
  for (const QString &c : declared.split(',', Qt::SkipEmptyParts)) cats << c.trimmed();
  CliInput in;
  if (!TakeInput(args, in)) return false;
  AgreementRequest request;
  QString error;
  if (in.sheet->dataFormat() == SheetKinds::AgreementForm) {
    TAgreementStudy sheetStudy;
    if (!ReadAgreementSheet(*in.sheet, sheetStudy, error)) {
      PrintError(error);
      return false;
    }
    request = sheetStudy.request();
  } else if (!AgreementFromSheet(*in.sheet, cats, request.ratings, request.standard, request.categories,
                                 request.appraisers, error)) {
    PrintError(error);
    return false;
  }
  study = ComputeAgreementStudy(request);
  if (!study.ok()) {
    PrintError(FailureText(study.failure()));
    return false;
  }
  if (requestOut) *requestOut = std::move(request);
  return true;
}
}  // namespace

int CmdAgreement(QStringList args) {
  const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
  AgreementStudyResult study;
  AgreementRequest request;
  if (!LoadAgreementInput(args, study, &request)) return 1;
  QJsonObject json = AgreementResultJson(study);
  if (explain)
    json.insert("explain",
                AgreementExplainJson(study.result, request.ratings, request.standard, int(study.categories.size())));
  PrintJson(json);
  return 0;
}
