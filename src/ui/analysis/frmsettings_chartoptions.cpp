// The settings dialog's options of the time-weighted charts (EWMA: lambda, L; CUSUM: k, h; both:
// fast initial response and a known sigma) and the confidence level of the capability bounds.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "analysis/analysiskind.h"
#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "stats/capabilitybounds.h"
#include "ui/analysis/frmsettings.h"

namespace {
template <class W>
W *Named(W *w, const char *name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

struct OptionDefault {
  const char *setting;
  const char *value;
};
// Settings keys and defaults of the six fields, in field order.
const OptionDefault kDefaults[] = {{"EwmaLambda", "0.2"}, {"EwmaWidth", "3"},   {"CusumK", "0.5"},
                                   {"CusumH", "5"},       {"ProcessSigma", ""}, {"CapabilityLevel", "95"}};

QString StoredOr(const OptionDefault &d) {
  const QString v = AppSetting(QString::fromLatin1(d.setting)).trimmed();
  return v.isEmpty() && d.value[0] ? QString::fromLatin1(d.value) : v;
}
}  // namespace

QGroupBox *TfrmSettings::buildChartOptions() {
  gbChartOptions = Named(new QGroupBox(QStringLiteral("控制图参数"), this), "gbChartOptions");
  lblLambda = Named(new QLabel(QStringLiteral("权重 λ："), gbChartOptions), "lblLambda");
  lblWidth = Named(new QLabel(QStringLiteral("控制限宽度 L："), gbChartOptions), "lblWidth");
  lblCusumK = Named(new QLabel(QStringLiteral("参考值 k："), gbChartOptions), "lblCusumK");
  lblCusumH = Named(new QLabel(QStringLiteral("决策区间 h："), gbChartOptions), "lblCusumH");
  lblProcessSigma = Named(new QLabel(QStringLiteral("已知 σ："), gbChartOptions), "lblProcessSigma");
  lblLevel = Named(new QLabel(QStringLiteral("置信水平 %："), gbChartOptions), "lblLevel");
  edtLambda = Named(new QLineEdit(gbChartOptions), "edtLambda");
  edtWidth = Named(new QLineEdit(gbChartOptions), "edtWidth");
  edtCusumK = Named(new QLineEdit(gbChartOptions), "edtCusumK");
  edtCusumH = Named(new QLineEdit(gbChartOptions), "edtCusumH");
  edtProcessSigma = Named(new QLineEdit(gbChartOptions), "edtProcessSigma");
  edtLevel = Named(new QLineEdit(gbChartOptions), "edtLevel");
  chkFastStart = Named(new QCheckBox(QStringLiteral("快速初始响应"), gbChartOptions), "chkFastStart");
  auto *grid = new QGridLayout(gbChartOptions);
  grid->setVerticalSpacing(4);
  const QList<QPair<QLabel *, QLineEdit *>> rows = {{lblLambda, edtLambda},
                                                    {lblWidth, edtWidth},
                                                    {lblCusumK, edtCusumK},
                                                    {lblCusumH, edtCusumH},
                                                    {lblProcessSigma, edtProcessSigma},
                                                    {lblLevel, edtLevel}};
  int r = 0;
  for (const auto &row : rows) {
    row.second->setMaximumWidth(80);
    row.first->setBuddy(row.second);
    grid->addWidget(row.first, r, 0);
    grid->addWidget(row.second, r++, 1);
  }
  grid->addWidget(chkFastStart, r, 0, 1, 2);
  gbChartOptions->hide();
  return gbChartOptions;
}

void TfrmSettings::showChartOptions() {
  const bool ewma = IsKind(Kind, AnalysisKind::EWMA), cusum = IsKind(Kind, AnalysisKind::CUSUM);
  const bool capability = IsKind(Kind, AnalysisKind::CpkChart);
  QLineEdit *edits[] = {edtLambda, edtWidth, edtCusumK, edtCusumH, edtProcessSigma, edtLevel};
  for (int i = 0; i < 6; ++i) edits[i]->setText(StoredOr(kDefaults[i]));
  chkFastStart->setChecked(AppSetting(QStringLiteral("FastInitialResponse")).trimmed() == QLatin1String("1"));
  for (QWidget *w : {static_cast<QWidget *>(lblLambda), static_cast<QWidget *>(edtLambda),
                     static_cast<QWidget *>(lblWidth), static_cast<QWidget *>(edtWidth)})
    w->setVisible(ewma);
  for (QWidget *w : {static_cast<QWidget *>(lblCusumK), static_cast<QWidget *>(edtCusumK),
                     static_cast<QWidget *>(lblCusumH), static_cast<QWidget *>(edtCusumH)})
    w->setVisible(cusum);
  lblProcessSigma->setVisible(ewma || cusum);
  edtProcessSigma->setVisible(ewma || cusum);
  chkFastStart->setVisible(ewma || cusum);
  lblLevel->setVisible(capability);
  edtLevel->setVisible(capability);
  gbChartOptions->setVisible(ewma || cusum || capability);
}

bool TfrmSettings::readChartOptions(AnalysisItems &items, bool complain) const {
  const bool ewma = IsKind(Kind, AnalysisKind::EWMA), cusum = IsKind(Kind, AnalysisKind::CUSUM);
  const bool capability = IsKind(Kind, AnalysisKind::CpkChart);
  // A field counts only for the kinds that show it; a bad one keeps the dialog open.
  auto number = [complain](QLineEdit *edit, bool used, bool ok(double), const char *problem, double &out,
                           bool blankAllowed = false) {
    if (!used) return true;
    const QString text = edit->text().trimmed();
    if (blankAllowed && text.isEmpty()) {
      out = MissingValue;
      return true;
    }
    const double v = IsNumericText(text) ? TextToFloatOrMissing(text) : MissingValue;
    if (IsValidValue(v) && ok(v)) {
      out = v;
      return true;
    }
    if (complain) {
      ShowInfo(LangText(problem));
      edit->setFocus();
      edit->selectAll();
    }
    return false;
  };
  double level = 95;
  const bool good =
      number(
          edtLambda, ewma, [](double v) { return v > 0 && v <= 1; }, "EwmaLambdaRange", items.ewma.lambda) &&
      number(
          edtWidth, ewma, [](double v) { return v > 0; }, "EwmaWidthRange", items.ewma.width) &&
      number(
          edtCusumK, cusum, [](double v) { return v >= 0; }, "CusumKRange", items.cusum.k) &&
      number(
          edtCusumH, cusum, [](double v) { return v > 0; }, "CusumHRange", items.cusum.h) &&
      number(
          edtProcessSigma, ewma || cusum, [](double v) { return v > 0; }, "ProcessSigmaRange",
          items.processSigma, true) &&
      number(
          edtLevel, capability, [](double v) { return v > 0 && v < 100; }, "ConfidenceLevelRange", level);
  items.ewma.fastStart = items.cusum.fastStart = chkFastStart->isChecked();
  if (capability && IsValidValue(level)) items.confidenceLevel = level / 100;
  return good;
}

void TfrmSettings::saveChartOptions() const {
  const QLineEdit *edits[] = {edtLambda, edtWidth, edtCusumK, edtCusumH, edtProcessSigma, edtLevel};
  for (int i = 0; i < 6; ++i)
    if (edits[i]->isVisibleTo(gbChartOptions))
      SetAppSetting(QString::fromLatin1(kDefaults[i].setting), edits[i]->text().trimmed());
  if (chkFastStart->isVisibleTo(gbChartOptions))
    SetAppSetting(QStringLiteral("FastInitialResponse"), chkFastStart->isChecked() ? "1" : "0");
}
