// The settings dialog's chart options: a row per option of the request's option table, shown for
// the kinds that use it, and the time-weighted charts' fast initial response.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "analysis/analysiskind.h"
#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "compute/analysisfailure.h"
#include "compute/analysisrequest.h"
#include "ui/analysis/frmsettings.h"

namespace {
template <class W>
W *Named(W *w, const QString &name) {
  w->setObjectName(name);
  return w;
}

// The kept text of an option, or its default before one was kept.
QString StoredOr(const AnalysisOption &o) {
  const QString v = AppSetting(QString::fromLatin1(o.setting)).trimmed();
  return v.isEmpty() && o.defaultText[0] ? QString::fromLatin1(o.defaultText) : v;
}

// A choice option's combo ("cboProcessModel"), beside its hidden edit that holds the index.
QComboBox *ChoiceCombo(const QWidget *box, const AnalysisOption &o) {
  return o.choices ? box->findChild<QComboBox *>(QStringLiteral("cbo") + QLatin1String(o.name)) : nullptr;
}

// A choice in words ("none", "auto") is a language text named after the option; a name ("A1") is shown as it
// is.
QString ChoiceText(const AnalysisOption &o, const QString &choice) {
  if (choice.isEmpty() || !choice.at(0).isLower()) return choice;
  return LangText(QLatin1String(o.name) + choice.at(0).toUpper() + choice.mid(1));
}

bool FastStartShown(int kind) {
  return IsKind(kind, AnalysisKind::EWMA) || IsKind(kind, AnalysisKind::CUSUM);
}
}  // namespace

QGroupBox *TfrmSettings::buildChartOptions() {
  gbChartOptions = Named(new QGroupBox(QStringLiteral("控制图参数"), this), QStringLiteral("gbChartOptions"));
  auto *grid = new QGridLayout(gbChartOptions);
  grid->setVerticalSpacing(4);
  // Captions come from the language file by widget name.
  int r = 0;
  for (const AnalysisOption &o : AnalysisOptions()) {
    const QString name = QString::fromLatin1(o.name);
    auto *label = Named(new QLabel(gbChartOptions), QStringLiteral("lbl") + name);
    auto *edit = Named(new QLineEdit(gbChartOptions), QStringLiteral("edt") + name);
    edit->setMaximumWidth(80);
    label->setBuddy(edit);
    grid->addWidget(label, r, 0);
    if (o.choices) {
      // The edit keeps the choice's index for the checks and the kept setting.
      auto *combo = Named(new QComboBox(gbChartOptions), QStringLiteral("cbo") + name);
      label->setBuddy(combo);
      edit->hide();
      grid->addWidget(combo, r++, 1);
      connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), edit,
              [edit](int i) { edit->setText(QString::number(std::max(0, i))); });
    } else {
      grid->addWidget(edit, r++, 1);
    }
    m_optionRows.append({label, edit});
  }
  chkFastStart =
      Named(new QCheckBox(QStringLiteral("快速初始响应"), gbChartOptions), QStringLiteral("chkFastStart"));
  grid->addWidget(chkFastStart, r, 0, 1, 2);
  gbChartOptions->hide();
  return gbChartOptions;
}

QLineEdit *TfrmSettings::optionEdit(const QString &name) const {
  const std::vector<AnalysisOption> &options = AnalysisOptions();
  for (std::size_t i = 0; i < options.size(); ++i)
    if (name == QLatin1String(options[i].name)) return m_optionRows[int(i)].second;
  return nullptr;
}

void TfrmSettings::showChartOptions() {
  const std::vector<AnalysisOption> &options = AnalysisOptions();
  bool any = FastStartShown(Kind);
  for (std::size_t i = 0; i < options.size(); ++i) {
    const auto &row = m_optionRows[int(i)];
    const bool used = options[i].usedBy(Kind);
    row.second->setText(StoredOr(options[i]));
    row.first->setVisible(used);
    if (QComboBox *combo = ChoiceCombo(gbChartOptions, options[i])) {
      const QString kept = row.second->text();
      combo->clear();
      for (const QString &choice : QString::fromLatin1(options[i].choices).split('|'))
        combo->addItem(ChoiceText(options[i], choice));
      combo->setCurrentIndex(IsIntegerText(kept) ? std::clamp(kept.toInt(), 0, combo->count() - 1) : 0);
      combo->setVisible(used);
      continue;
    }
    row.second->setVisible(used);
    any = any || used;
  }
  chkFastStart->setChecked(AppSetting(QStringLiteral("FastInitialResponse")).trimmed() == QLatin1String("1"));
  chkFastStart->setVisible(FastStartShown(Kind));
  gbChartOptions->setVisible(any);
}

bool TfrmSettings::readChartOptions(AnalysisItems &items, bool complain) const {
  // The options as a request, checked by the Validate the command line uses; the item sizes are
  // checked at their cells. An option counts only for the kinds that show it.
  const std::vector<AnalysisOption> &options = AnalysisOptions();
  AnalysisRequest request = items.options;
  request.subgroupSize = 1;
  const AnalysisOption *bad = nullptr;
  for (const AnalysisOption &o : options) {
    if (!o.usedBy(Kind)) continue;
    const QString text = optionEdit(QString::fromLatin1(o.name))->text().trimmed();
    double value = IsNumericText(text) ? TextToFloatOrMissing(text) : MissingValue;
    // Not a number (or not whole where a count is asked for): the option's own range message.
    if (!IsValidValue(value) ? !(o.blankAllowed && text.isEmpty()) : o.whole && value != std::floor(value)) {
      bad = &o;
      break;
    }
    o.set(request, IsValidValue(value) ? value / o.scale : value);
  }
  AnalysisFailure failure = bad ? bad->failure : Validate(request, &bad);
  if (failure != AnalysisFailure::None) {
    if (complain) {
      ShowInfo(bad ? OptionRangeText(*bad) : FailureText(failure));
      if (bad) {
        QLineEdit *edit = optionEdit(QString::fromLatin1(bad->name));
        edit->setFocus();
        edit->selectAll();
      }
    }
    return false;
  }
  for (const AnalysisOption &o : options)
    if (o.usedBy(Kind)) o.set(items.options, o.get(request));
  items.options.ewma.fastStart = items.options.cusum.fastStart = chkFastStart->isChecked();
  return true;
}

void TfrmSettings::saveChartOptions() const {
  const std::vector<AnalysisOption> &options = AnalysisOptions();
  for (std::size_t i = 0; i < options.size(); ++i) {
    const QLineEdit *edit = m_optionRows[int(i)].second;
    const QComboBox *combo = ChoiceCombo(gbChartOptions, options[i]);
    if (combo ? combo->isVisibleTo(gbChartOptions) : edit->isVisibleTo(gbChartOptions))
      SetAppSetting(QString::fromLatin1(options[i].setting), edit->text().trimmed());
  }
  if (chkFastStart->isVisibleTo(gbChartOptions))
    SetAppSetting(QStringLiteral("FastInitialResponse"), chkFastStart->isChecked() ? "1" : "0");
}
