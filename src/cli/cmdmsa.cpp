// varomet-cli grr / linearity: a GRR or linearity study from a study sheet or a CSV file, every
// result printed as JSON.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <cmath>

#include "analysis/agreementdraw.h"
#include "analysis/grrreport.h"
#include "analysis/msasheets.h"
#include "analysis/studyanalyses.h"
#include "analysis/tmsa.h"
#include "analysis/tmsa_lb.h"
#include "analysis/type1draw.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "charts/chartreport.h"
#include "charts/tchartpage.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "cli/msainput.h"
#include "cli/studycolumns.h"
#include "compute/analysiskind.h"
#include "compute/grrresult.h"
#include "compute/studyexplain.h"
#include "compute/studyresult.h"
#include "reports/reporthelpers.h"
#include "reports/reportpaint.h"
#include "reports/reportxlsx.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"

namespace {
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
  if (!OptionNumber(text, value)) {
    PrintError(QStringLiteral("%1 must be a number").arg(name));
    return false;
  }
  // Values beyond this stand for "missing" in every calculation: refused here, not taken as absent.
  if (!IsValidValue(value)) {
    PrintError(QStringLiteral("%1 must lie between -999999998 and 999999998").arg(name));
    return false;
  }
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

// Whether a × b × c readings are all there: no reading is given twice, so as many as given means
// complete. Checked before anything of that size is allocated.
bool Complete(long long a, long long b, long long c, qsizetype given) {
  long long ab = 0, abc = 0;
  return InputLimits::ProductWithin(a, b, given, ab) && InputLimits::ProductWithin(ab, c, given, abc) &&
         abc == given;
}

// The accepted header names of a study CSV, for the message of a header that fits no layout.
QString Roles(const StudyColumns &cols, std::initializer_list<StudyRole> roles) {
  QStringList parts;
  for (StudyRole r : roles) parts << cols.describe(r);
  return parts.join(", ");
}

// GRR from CSV: long (appraiser, part, trial and value columns, in any order) or wide (appraiser
// and trial columns, every other column a part).
bool GRRFromCsv(const Sheet &s, const StudyColumns &cols, GRRData &data, QString &error) {
  const QStringList h = Header(s);
  const int ca = cols.find(h, StudyRole::Appraiser), cp = cols.find(h, StudyRole::Part),
            ck = cols.find(h, StudyRole::Trial), cv = cols.find(h, StudyRole::Value);
  const bool lng = ca >= 0 && cp >= 0 && ck >= 0 && cv >= 0 && QSet<int>{ca, cp, ck, cv}.size() == 4;
  const bool wide = !lng && ca >= 0 && ck >= 0 && ca != ck && cp < 0 && cv < 0 && h.size() >= 3;
  if (!lng && !wide) {
    error = QStringLiteral(
                "the header must name the %1 columns (long layout), or the %2 columns and one column per "
                "part (wide layout), in any case; %3 name other headers")
                .arg(Roles(cols, {StudyRole::Appraiser, StudyRole::Part, StudyRole::Trial, StudyRole::Value}),
                     Roles(cols, {StudyRole::Appraiser, StudyRole::Trial}),
                     QStringList{
                         StudyColumns::option(StudyRole::Appraiser), StudyColumns::option(StudyRole::Part),
                         StudyColumns::option(StudyRole::Trial), StudyColumns::option(StudyRole::Value)}
                         .join(", "));
    return false;
  }
  const StudyCounts limit = StudyCountLimits(SheetKinds::MSAForm);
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
  // Wide: the part of each reading column.
  std::vector<std::pair<int, int>> partColumns;
  if (wide)
    for (int c = 0; c < h.size(); ++c)
      if (c != ca && c != ck) partColumns.emplace_back(c, samples.add(s.text(c, 0).trimmed()));
  for (int row = 1; row < s.usedRowCount(); ++row) {
    // The factor tables end at 15: more labels than that are refused as soon as they appear.
    if (samples.names.size() > limit.samples) break;
    bool blank = true;
    for (int c = 0; c < h.size(); ++c) blank = blank && s.text(c, row).trimmed().isEmpty();
    if (blank) continue;
    const int t = testers.add(s.text(ca, row).trimmed());
    const int k = trials.add(s.text(ck, row).trimmed());
    if (testers.names.size() > limit.testers || trials.names.size() > limit.trials) break;
    if (lng) {
      const int p = samples.add(s.text(cp, row).trimmed());
      if (samples.names.size() > limit.samples) break;
      double v = 0;
      if (!Value(s, cv, row, v, error)) {
        if (error.isEmpty())
          error = QStringLiteral("row %1: tester %2, sample %3, trial %4 has no reading")
                      .arg(row + 1)
                      .arg(testers.names[t], samples.names[p], trials.names[k]);
        return false;
      }
      if (!put(t, p, k, v, row)) return false;
    } else {
      for (const auto &[c, p] : partColumns) {
        double v = 0;
        if (!Value(s, c, row, v, error)) {
          if (error.isEmpty())
            error = QStringLiteral("row %1: tester %2, sample %3, trial %4 has no reading")
                        .arg(row + 1)
                        .arg(testers.names[t], samples.names[p], trials.names[k]);
          return false;
        }
        if (!put(t, p, k, v, row)) return false;
      }
    }
  }
  if (testers.names.size() > limit.testers || samples.names.size() > limit.samples ||
      trials.names.size() > limit.trials) {
    error = LangText("GRRTooLarge");
    return false;
  }
  if (readings.isEmpty()) {
    error = "the file holds no readings";
    return false;
  }
  const int nt = int(testers.names.size()), np = int(samples.names.size()), nk = int(trials.names.size());
  if (!Complete(nt, np, nk, readings.size())) {
    // Every reading before the first missing one is there: this walk ends within the readings.
    for (int t = 0; t < nt; ++t)
      for (int p = 0; p < np; ++p)
        for (int k = 0; k < nk; ++k)
          if (!readings.contains(QStringLiteral("%1|%2|%3").arg(t).arg(p).arg(k))) {
            error = QStringLiteral("missing reading: tester %1, sample %2, trial %3")
                        .arg(testers.names[t], samples.names[p], trials.names[k]);
            return false;
          }
  }
  data.assign(nt, std::vector<std::vector<double>>(np, std::vector<double>(nk)));
  for (int t = 0; t < nt; ++t)
    for (int p = 0; p < np; ++p)
      for (int k = 0; k < nk; ++k)
        data[t][p][k] = readings.value(QStringLiteral("%1|%2|%3").arg(t).arg(p).arg(k));
  return true;
}

// Linearity from CSV: long (reference, trial and value columns) or wide (a reference column, every
// other column a trial).
bool LinearityFromCsv(const Sheet &s, const StudyColumns &cols, std::vector<double> &refs,
                      std::vector<std::vector<double>> &meas, QString &error) {
  const QStringList h = Header(s);
  const int cr = cols.find(h, StudyRole::Reference), ck = cols.find(h, StudyRole::Trial),
            cv = cols.find(h, StudyRole::Value);
  const bool lng = cr >= 0 && ck >= 0 && cv >= 0 && QSet<int>{cr, ck, cv}.size() == 3;
  const bool wide = !lng && cr >= 0 && ck < 0 && cv < 0 && h.size() >= 2;
  if (!lng && !wide) {
    error =
        QStringLiteral(
            "the header must name the %1 columns (long layout), or the %2 column and one column per "
            "trial (wide layout), in any case; %3 name other headers")
            .arg(Roles(cols, {StudyRole::Reference, StudyRole::Trial, StudyRole::Value}),
                 Roles(cols, {StudyRole::Reference}),
                 QStringList{StudyColumns::option(StudyRole::Reference),
                             StudyColumns::option(StudyRole::Trial), StudyColumns::option(StudyRole::Value)}
                     .join(", "));
    return false;
  }
  const StudyCounts limit = StudyCountLimits(SheetKinds::MSA_LBForm);
  Labels parts, trials;
  QHash<QString, double> readings;
  std::vector<int> trialColumns;
  if (wide)
    for (int c = 0; c < h.size(); ++c)
      if (c != cr) {
        trials.add(QString::number(trialColumns.size()));
        trialColumns.push_back(c);
      }
  auto tooMany = [&] {
    if (parts.names.size() <= limit.samples && trials.names.size() <= limit.trials) return false;
    error = QStringLiteral(
                "too many references or trials: a linearity study takes up to %1 references and %2 trials")
                .arg(limit.samples)
                .arg(limit.trials);
    return true;
  };
  for (int row = 1; row < s.usedRowCount(); ++row) {
    if (tooMany()) return false;
    bool blank = true;
    for (int c = 0; c < h.size(); ++c) blank = blank && s.text(c, row).trimmed().isEmpty();
    if (blank) continue;
    double ref = 0;
    if (!Value(s, cr, row, ref, error)) {
      if (error.isEmpty()) error = QStringLiteral("row %1 has no reference value").arg(row + 1);
      return false;
    }
    // Wide: every row is a part of its own; long: rows of one reference text are one part.
    const int before = int(parts.names.size());
    const int p = parts.add(lng ? s.text(cr, row).trimmed()
                                : QStringLiteral("%1 (row %2)").arg(s.text(cr, row).trimmed()).arg(row + 1));
    if (int(parts.names.size()) > before) refs.push_back(ref);
    const int readingsInRow = lng ? 1 : int(trialColumns.size());
    for (int i = 0; i < readingsInRow; ++i) {
      const int c = lng ? cv : trialColumns[size_t(i)];
      const int k = lng ? trials.add(s.text(ck, row).trimmed()) : i;
      double v = 0;
      if (!Value(s, c, row, v, error)) {
        if (error.isEmpty())
          error = QStringLiteral("row %1: reference %2, trial %3 has no reading")
                      .arg(row + 1)
                      .arg(parts.names[p], lng ? trials.names[k] : s.text(c, 0).trimmed());
        return false;
      }
      const QString key = QStringLiteral("%1|%2").arg(p).arg(k);
      if (readings.contains(key)) {
        error = QStringLiteral("row %1: reference %2, trial %3 is given twice")
                    .arg(row + 1)
                    .arg(parts.names[p], lng ? trials.names[k] : s.text(c, 0).trimmed());
        return false;
      }
      readings.insert(key, v);
    }
  }
  if (tooMany()) return false;
  if (readings.isEmpty()) {
    error = "the file holds no readings";
    return false;
  }
  const int np = int(parts.names.size()), nk = int(trials.names.size());
  if (!Complete(np, nk, 1, readings.size())) {
    for (int p = 0; p < np; ++p)
      for (int k = 0; k < nk; ++k)
        if (!readings.contains(QStringLiteral("%1|%2").arg(p).arg(k))) {
          error =
              QStringLiteral("missing reading: reference %1, trial %2")
                  .arg(parts.names[p], lng ? trials.names[k] : s.text(trialColumns[size_t(k)], 0).trimmed());
          return false;
        }
  }
  meas.assign(size_t(np), std::vector<double>(size_t(nk)));
  for (int p = 0; p < np; ++p)
    for (int k = 0; k < nk; ++k)
      meas[size_t(p)][size_t(k)] = readings.value(QStringLiteral("%1|%2").arg(p).arg(k));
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
  StudyColumns columns;
  if (!NumberOption(args, "--coefficient", k, kGiven) ||
      !NumberOption(args, "--tolerance", tolerance, toleranceGiven) || !columns.takeOptions(args))
    return false;
  method = method.toLower();
  if (!method.isEmpty() && method != "anova" && method != "range") {
    PrintError("--method must be anova or range");
    return false;
  }
  if (kGiven && !(IsValidValue(k) && std::isfinite(k) && k > 0)) {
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
      PrintError(error);
      return false;
    }
    if (kGiven) msa.GRRCoefficient = k;
    override();
    msa.ComputeGRR();
  } else {
    GRRData data;
    if (!GRRFromCsv(*in.sheet, columns, data, error)) {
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
  StudyColumns columns;
  if (!NumberOption(args, "--alpha", alpha, alphaGiven) ||
      !NumberOption(args, "--process-variation", pv, pvGiven) || !columns.takeOptions(args))
    return false;
  // A process variation given is one: never -999 taken for "none", nor a negative one by its size.
  if (pvGiven && !(IsValidValue(pv) && std::isfinite(pv) && pv > 0)) {
    PrintError("--process-variation must be greater than 0");
    return false;
  }
  if (!TakeInput(args, in)) return false;
  QString error;
  if (in.letters) {
    if (in.sheet->dataFormat() != SheetKinds::MSA_LBForm) {
      PrintError(
          QStringLiteral("sheet \"%1\" is not a linearity and bias study sheet").arg(in.sheet->caption()));
      return false;
    }
    if (!ReadLBSheet(*in.sheet, lb, error)) {
      PrintError(error);
      return false;
    }
  } else {
    if (!LinearityFromCsv(*in.sheet, columns, lb.References, lb.Measurements, error)) {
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
                               : GRRExplainJson(study.range, study.coefficient, study.testers, study.samples,
                                                study.trials));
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
bool LoadAgreementInput(QStringList &args, AgreementStudyResult &study,
                        AgreementRequest *requestOut = nullptr);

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
    default:
      break;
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
    default:
      break;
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
      !NumberOption(args, "--percent", st.percent, pctGiven) ||
      !NumberOption(args, "--spread", st.spread, spreadGiven))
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
// Long layout: appraiser, part, trial and rating columns (any order) and an optional standard
// column; categories as declared, else as first seen.
bool AgreementFromSheet(const Sheet &s, const StudyColumns &cols, const QStringList &declared,
                        AgreementData &data, std::vector<int> &standard, QStringList &categories,
                        QStringList &appraiserNames, QString &error) {
  const QStringList h = Header(s);
  const int ca = cols.find(h, StudyRole::Appraiser), cp = cols.find(h, StudyRole::Part),
            ck = cols.find(h, StudyRole::Trial), cr = cols.find(h, StudyRole::Rating),
            cs = cols.find(h, StudyRole::Standard);
  const bool withStandard = cs >= 0;
  QSet<int> distinct{ca, cp, ck, cr};
  if (withStandard) distinct.insert(cs);
  if (ca < 0 || cp < 0 || ck < 0 || cr < 0 || distinct.size() != (withStandard ? 5 : 4)) {
    error =
        QStringLiteral(
            "the header must name the %1 columns and may name the %2 column, in any case; %3 name "
            "other headers")
            .arg(
                Roles(cols, {StudyRole::Appraiser, StudyRole::Part, StudyRole::Trial, StudyRole::Rating}),
                cols.describe(StudyRole::Standard),
                QStringList{StudyColumns::option(StudyRole::Appraiser), StudyColumns::option(StudyRole::Part),
                            StudyColumns::option(StudyRole::Trial), StudyColumns::option(StudyRole::Rating),
                            StudyColumns::option(StudyRole::Standard)}
                    .join(", "));
    return false;
  }
  const StudyCounts limit = StudyCountLimits(SheetKinds::AgreementForm);
  Labels apps, parts, trials, cats;
  for (const QString &c : declared) cats.add(c);
  auto category = [&](const QString &text, int row, int &out) {
    if (!declared.isEmpty() && !cats.index.contains(text)) {
      error = QStringLiteral("row %1: \"%2\" is not one of the categories %3")
                  .arg(row + 1)
                  .arg(text, declared.join(','));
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
    const QString rating = s.text(cr, row).trimmed();
    if (rating.isEmpty()) {
      error = QStringLiteral("row %1 has no rating").arg(row + 1);
      return false;
    }
    const int a = apps.add(s.text(ca, row).trimmed()), p = parts.add(s.text(cp, row).trimmed()),
              t = trials.add(s.text(ck, row).trimmed());
    if (apps.names.size() > limit.testers || parts.names.size() > limit.samples ||
        trials.names.size() > limit.trials) {
      error = QStringLiteral(
                  "too many appraisers, parts or trials: an agreement study takes up to %1 appraisers, %2 "
                  "parts and %3 trials")
                  .arg(limit.testers)
                  .arg(limit.samples)
                  .arg(limit.trials);
      return false;
    }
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
    if (withStandard && !s.text(cs, row).trimmed().isEmpty()) {
      int sc = 0;
      if (!category(s.text(cs, row).trimmed(), row, sc)) return false;
      if (truth.contains(p) && truth[p] != sc) {
        error =
            QStringLiteral("row %1: part %2 has two different standards").arg(row + 1).arg(parts.names[p]);
        return false;
      }
      truth.insert(p, sc);
    }
    if (cats.names.size() > MaxAgreementCategories) {
      error = QStringLiteral("more than %1 categories").arg(MaxAgreementCategories);
      return false;
    }
  }
  if (ratings.isEmpty()) {
    error = "the file holds no ratings";
    return false;
  }
  const int na = int(apps.names.size()), np = int(parts.names.size()), nt = int(trials.names.size());
  if (!Complete(na, np, nt, ratings.size())) {
    // Every rating before the first missing one is there: this walk ends within the ratings.
    for (int a = 0; a < na; ++a)
      for (int p = 0; p < np; ++p)
        for (int t = 0; t < nt; ++t)
          if (!ratings.contains(QStringLiteral("%1|%2|%3").arg(a).arg(p).arg(t))) {
            error = QStringLiteral("missing rating: appraiser %1, part %2, trial %3")
                        .arg(apps.names[a], parts.names[p], trials.names[t]);
            return false;
          }
  }
  data.assign(na, std::vector<std::vector<int>>(np, std::vector<int>(nt)));
  for (int a = 0; a < na; ++a)
    for (int p = 0; p < np; ++p)
      for (int t = 0; t < nt; ++t)
        data[a][p][t] = ratings.value(QStringLiteral("%1|%2|%3").arg(a).arg(p).arg(t));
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
  if (cats.size() > MaxAgreementCategories) {
    PrintError(QStringLiteral("--categories names more than %1 categories").arg(MaxAgreementCategories));
    return false;
  }
  CliInput in;
  StudyColumns columns;
  if (!columns.takeOptions(args) || !TakeInput(args, in)) return false;
  AgreementRequest request;
  QString error;
  if (in.sheet->dataFormat() == SheetKinds::AgreementForm) {
    TAgreementStudy sheetStudy;
    if (!ReadAgreementSheet(*in.sheet, sheetStudy, error)) {
      PrintError(error);
      return false;
    }
    request = sheetStudy.request();
  } else if (!AgreementFromSheet(*in.sheet, columns, cats, request.ratings, request.standard,
                                 request.categories, request.appraisers, error)) {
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
    json.insert("explain", AgreementExplainJson(study.result, request.ratings, request.standard,
                                                int(study.categories.size())));
  PrintJson(json);
  return 0;
}
