// varomet-cli grr / linearity / type1 / agreement: a study from a study sheet or a CSV file read
// into its request and computed, every result printed as JSON.
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "app/language.h"
#include "app/numbertext.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "cli/msainput.h"
#include "compute/analysiskind.h"
#include "compute/studyexplain.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"

namespace {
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

// The options naming a study CSV's columns; false after printing which one has no value.
bool TakeStudyColumns(QStringList &args, StudyColumns &columns) {
  for (StudyRole role : StudyColumns::OptionRoles) {
    QString name;
    if (!TakeOption(args, StudyColumns::option(role), name)) {
      PrintError(QStringLiteral("%1 is missing its value").arg(StudyColumns::option(role)));
      return false;
    }
    columns.given[int(role)] = name;
  }
  columns.given[int(StudyRole::Rating)] = columns.given[int(StudyRole::Value)];
  return true;
}
}  // namespace

bool LoadGRRInput(QStringList &args, GRRStudyInput &input, GRRStudyResult &study) {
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
      !NumberOption(args, "--tolerance", tolerance, toleranceGiven) || !TakeStudyColumns(args, columns))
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
  // A study sheet brings its own multiplier, method and tolerance; the options override them.
  GRRRequest &r = input.request;
  QString error;
  if (in.letters) {
    if (in.sheet->dataFormat() != SheetKinds::MSAForm) {
      PrintError(QStringLiteral("sheet \"%1\" is not a GRR study sheet").arg(in.sheet->caption()));
      return false;
    }
    if (!ReadGRRForm(*in.sheet, input, error)) {
      PrintError(error);
      return false;
    }
    if (kGiven) r.coefficient = k;
  } else {
    if (!ReadGRRTable(*in.sheet, columns, r.data, error)) {
      PrintError(error);
      return false;
    }
    r.coefficient = k;
  }
  if (!method.isEmpty()) r.useAnova = method == "anova";
  if (toleranceGiven) r.tolerance = tolerance;
  study = ComputeGRRStudy(r);
  if (!study.range.ok) {
    PrintError(LangText("GRRTooLarge"));
    return false;
  }
  return true;
}

bool LoadType3Input(QStringList &args, GRRStudyInput &input, GRRStudyResult &study) {
  double k = 6, tolerance = MissingValue;
  bool kGiven = false, toleranceGiven = false;
  CliInput in;
  StudyColumns columns;
  if (!NumberOption(args, "--coefficient", k, kGiven) ||
      !NumberOption(args, "--tolerance", tolerance, toleranceGiven) || !TakeStudyColumns(args, columns))
    return false;
  if (kGiven && !(std::isfinite(k) && k > 0)) {
    PrintError("--coefficient must be greater than 0");
    return false;
  }
  if (toleranceGiven && !(tolerance > 0)) {
    PrintError("--tolerance must be greater than 0");
    return false;
  }
  if (!TakeInput(args, in)) return false;
  GRRRequest &r = input.request;
  QString error;
  if (in.sheet->dataFormat() == SheetKinds::MSAForm) {
    // A GRR sheet brings its multiplier and tolerance; the options override them.
    if (!ReadGRRForm(*in.sheet, input, error)) {
      PrintError(error);
      return false;
    }
    if (kGiven) r.coefficient = k;
  } else {
    if (!ReadType3Table(*in.sheet, columns, r.data, error)) {
      PrintError(error);
      return false;
    }
    r.coefficient = k;
  }
  if (toleranceGiven) r.tolerance = tolerance;
  r.type3 = true;
  r.useAnova = true;
  study = ComputeGRRStudy(r);
  if (!study.ok()) {
    PrintError(FailureText(study.failure()));
    return false;
  }
  return true;
}

int CmdType3(QStringList args) {
  const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
  GRRStudyInput input;
  GRRStudyResult study;
  if (!LoadType3Input(args, input, study)) return 1;
  QJsonObject json = GRRResultJson(study);
  if (explain)
    json.insert("explain", GRRAnovaExplainJson(study.anova, study.testers, study.samples, study.trials));
  PrintJson(json);
  return 0;
}

bool LoadLinearityInput(QStringList &args, LinearityStudyInput &input, LinearityStudyResult &study) {
  double alpha = 0.05, pv = -999;
  bool alphaGiven = false, pvGiven = false;
  CliInput in;
  StudyColumns columns;
  if (!NumberOption(args, "--alpha", alpha, alphaGiven) ||
      !NumberOption(args, "--process-variation", pv, pvGiven) || !TakeStudyColumns(args, columns))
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
    if (!ReadLinearityForm(*in.sheet, input, error)) {
      PrintError(error);
      return false;
    }
  } else if (!ReadLinearityTable(*in.sheet, columns, input.request, error)) {
    PrintError(error);
    return false;
  }
  if (alphaGiven) input.request.alpha = alpha;
  if (pvGiven) input.request.processVariation = pv;
  study = ComputeLinearityStudy(input.request, input.header.decimals);
  if (!study.ok()) {
    PrintError(FailureText(study.failure()));
    return false;
  }
  return true;
}

int CmdGRR(QStringList args) {
  const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
  GRRStudyInput input;
  GRRStudyResult study;
  if (!LoadGRRInput(args, input, study)) return 1;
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
  LinearityStudyInput input;
  LinearityStudyResult study;
  if (!LoadLinearityInput(args, input, study)) return 1;
  QJsonObject json = LinearityResultJson(study);
  if (explain)
    json.insert("explain",
                LinearityExplainJson(study.result, input.request.references, input.request.processVariation));
  PrintJson(json);
  return 0;
}

const KindFacts *StudyKind(const QString &name) {
  const KindFacts *facts = FindKindByCliName(name, Qt::CaseInsensitive);
  return facts && facts->family == AnalysisFamily::Study ? facts : nullptr;
}

bool IsStudyKind(const QString &kind) { return StudyKind(kind) != nullptr; }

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
    Type1Request sheetStudy;
    if (!ReadType1Form(*in.sheet, sheetStudy, error)) {
      PrintError(error);
      return false;
    }
    x = sheetStudy.readings;
    const Type1Settings given = st;
    st = sheetStudy.settings;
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
    const int col = FindCliColumn(in, column);
    if (col < 0) {
      PrintError(QStringLiteral("no column \"%1\"").arg(column));
      return false;
    }
    if (!ReadType1Column(*in.sheet, col, x, error)) {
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

int CmdType1(QStringList args) {
  const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
  Type1StudyResult study;
  if (!LoadType1Input(args, study)) return 1;
  QJsonObject json = Type1ResultJson(study);
  if (explain) json.insert("explain", Type1ExplainJson(study.result, study.settings));
  PrintJson(json);
  return 0;
}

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
  if (!TakeStudyColumns(args, columns) || !TakeInput(args, in)) return false;
  AgreementRequest request;
  QString error;
  if (in.sheet->dataFormat() == SheetKinds::AgreementForm) {
    if (!ReadAgreementForm(*in.sheet, request, error)) {
      PrintError(error);
      return false;
    }
  } else if (!ReadAgreementTable(*in.sheet, columns, cats, request, error)) {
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
