#include "ui/options/frmoptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/passworddigest.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "reports/excelreportbuild.h"
#include "stats/cpklevels.h"
#include "ui/analysis/frmcpklevel.h"

namespace {
// Commands never offered for the context menu.
const char *const kNotOffered[] = {"actAdjustData", "actUploadFiles", "actUploadData", "actVersionInfo",
                                   "actUpgrade"};
const QString kSeparatorText = QStringLiteral("- - -");

QString YesNo(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

QTableWidgetItem *MenuItem(const QString &text, int index) {
  auto *item = new QTableWidgetItem(text);
  item->setData(Qt::UserRole, index);
  return item;
}

int RowIndex(const QTableWidget *grid, int row) {
  const QTableWidgetItem *item = grid->item(row, 0);
  return item ? item->data(Qt::UserRole).toInt() : -1;
}
}  // namespace

TfrmOptions::TfrmOptions(QWidget *parent) : TBaseForm(parent) {
  BuildLayout();
  connect(cbtnOptions, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
    if (!item || !item->parent()) return;
    showPage(item->parent()->indexOfChild(item));
  });
  showPage(0);
}

void TfrmOptions::languageApplied() {
  BuildCategories();
  showPage(currentPage());
  asgCpkLevel->setHorizontalHeaderLabels(
      {LangText("Boundary"), LangText("Range"), LangText("Conclusion"), LangText("Action")});
}

void TfrmOptions::setActions(const QList<QAction *> &actions) { m_actions = actions; }

void TfrmOptions::showPage(int page) {
  QWidget *pages[] = {pnlGeneral, pnlCPKLevel, pnlPopupMenu, pnlOthers};
  if (page < 0 || page > 3) return;
  stkPages->setCurrentWidget(pages[page]);
  // Wrapped action texts: row heights once the page has its width.
  if (page == 1) QTimer::singleShot(0, asgCpkLevel, [this] { asgCpkLevel->resizeRowsToContents(); });
  QTreeWidgetItem *root = cbtnOptions->topLevelItem(0);
  if (root && root->child(page) && cbtnOptions->currentItem() != root->child(page))
    cbtnOptions->setCurrentItem(root->child(page));
}

int TfrmOptions::currentPage() const {
  const QWidget *pages[] = {pnlGeneral, pnlCPKLevel, pnlPopupMenu, pnlOthers};
  for (int i = 0; i < 4; ++i)
    if (stkPages->currentWidget() == pages[i]) return i;
  return 0;
}

void TfrmOptions::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);  // language first, then the fields
  FormShow();
}

void TfrmOptions::FormShow() {
  showPage(0);
  LoadSettings();
  edtNewPassword->clear();
  edtConfirmPassword->clear();
}

// ---- loading and saving ------------------------------------------------------------------------

void TfrmOptions::LoadSettings() {
  const RunState &run = Run();
  const QString dir = run.enterDir;
  (dir == QLatin1String("L")   ? rbLeft
   : dir == QLatin1String("R") ? rbRight
   : dir == QLatin1String("U") ? rbUp
                               : rbDown)
      ->setChecked(true);
  cboPrecision->setCurrentIndex(qBound(0, run.precision, 15));
  const QString kind = AppSetting(QStringLiteral("DefaultSheet"));
  (kind == QLatin1String("SingleTitle") ? rbSingleTitleSheet
   : kind == QLatin1String("MSAForm")   ? rbMSAForm
                                        : rbMultiTitleSheet)
      ->setChecked(true);
  cbOpenSample->setChecked(AppSettingIs(QStringLiteral("OpenSampleData"), QStringLiteral("Y")));
  cbEnableImportRulesSetting->setChecked(
      AppSettingIs(QStringLiteral("EnableImportRulesSetting"), QStringLiteral("Y")));
  cbShowCommonToolsBar->setChecked(AppSettingIs(QStringLiteral("ShowCommonToolsBar"), QStringLiteral("Y")));
  edtServerIP->setText(run.serverAddress);
  cbLocalBackup->setChecked(AppSettingIs(QStringLiteral("LocalBackup"), QStringLiteral("Y")));
  edtLocalDir->setText(AppSetting(QStringLiteral("LocalDir")));
  cbAutoSaveExcelReport->setChecked(AppSettingIs(QStringLiteral("AutoSaveExcelReport"), QStringLiteral("Y")));
  edtExcelReportDir->setText(QDir::toNativeSeparators(ExcelReportFolder()));
  edtExcelReportFileName->setText(AppSetting(QStringLiteral("ExcelReportFileName")));
  edtCompanyName->setText(run.companyName);
  edtReplenishDataFormula->setText(AppSetting(QStringLiteral("ReplenishDataFormula")));
  (AppSetting(QStringLiteral("AutoDataDir")) == QLatin1String("V") ? rbAutoDataVer : rbAutoDataHor)
      ->setChecked(true);
  cboAutoDataSamples->setEditText(AppSetting(QStringLiteral("AutoDataSamples")));
  const QString style = AppSetting(QStringLiteral("ToolBarMenuStyler")).trimmed();
  const int styleIndex = IsIntegerText(style) ? TextToIntOrMissing(style) : 0;
  cboToolBarMenuStyler->setCurrentIndex(
      styleIndex >= 0 && styleIndex < cboToolBarMenuStyler->count() ? styleIndex : 0);
  cbColorGlowOn->setChecked(AppSettingIs(QStringLiteral("ColorGlow"), QStringLiteral("Y")));
  setLevelText(AppSetting(QStringLiteral("CpkLevelString")));

  QList<int> selected;
  for (const QString &item : AppSetting(QStringLiteral("PopupMenus")).split(',', Qt::SkipEmptyParts)) {
    const QString t = item.trimmed();
    if (!IsIntegerText(t)) continue;
    const int index = TextToIntOrMissing(t);
    if (index == -1 || (index >= 0 && index < m_actions.size())) selected << index;
  }
  FillMenuLists(selected, selected.isEmpty() ? -1 : 0);
}

void TfrmOptions::SaveSettings() {
  RunState &run = Run();
  run.enterDir = rbLeft->isChecked() ? "L" : rbRight->isChecked() ? "R" : rbUp->isChecked() ? "U" : "D";
  run.precision = cboPrecision->currentIndex();
  run.serverAddress = edtServerIP->text().trimmed();
  run.companyName = edtCompanyName->text().trimmed();

  const std::pair<const char *, QString> values[] = {
      {"EnterDir", run.enterDir},
      {"Precision", QString::number(run.precision)},
      {"DefaultSheet", rbSingleTitleSheet->isChecked() ? "SingleTitle"
                       : rbMSAForm->isChecked()        ? "MSAForm"
                                                       : "MultiTitle"},
      {"OpenSampleData", YesNo(cbOpenSample->isChecked())},
      {"EnableImportRulesSetting", YesNo(cbEnableImportRulesSetting->isChecked())},
      {"ShowCommonToolsBar", YesNo(cbShowCommonToolsBar->isChecked())},
      {"ServerIP", run.serverAddress},
      {"LocalBackup", YesNo(cbLocalBackup->isChecked())},
      {"LocalDir", edtLocalDir->text().trimmed()},
      {"AutoSaveExcelReport", YesNo(cbAutoSaveExcelReport->isChecked())},
      {"ExcelReportDir", edtExcelReportDir->text().trimmed()},
      {"ExcelReportFileName", edtExcelReportFileName->text().trimmed()},
      {"CompanyName", run.companyName},
      {"ReplenishDataFormula", edtReplenishDataFormula->text().trimmed()},
      {"AutoDataDir", rbAutoDataVer->isChecked() ? "V" : "H"},
      {"AutoDataSamples", cboAutoDataSamples->currentText().trimmed()},
      {"ToolBarMenuStyler", QString::number(qMax(0, cboToolBarMenuStyler->currentIndex()))},
      {"ColorGlow", YesNo(cbColorGlowOn->isChecked())},
      {"CpkLevelString", m_levelText},
  };
  for (const auto &[key, value] : values) SetAppSetting(QString::fromLatin1(key), value);
  QStringList menu;
  for (int index : SelectedIndices()) menu << QString::number(index);
  SetAppSetting(QStringLiteral("PopupMenus"), menu.join(','));
  // An empty field keeps the stored digest.
  if (!edtNewPassword->text().isEmpty())
    SetAppSetting(QStringLiteral("Password"), PasswordDigest(edtNewPassword->text()));
}

namespace {
// A field's caption as its label shows it, without the accelerator and the closing colon.
QString FieldName(const QLabel *label) {
  QString name = StripAccelerator(label->text()).trimmed();
  while (name.endsWith(':') || name.endsWith(QChar(0xFF1A))) name.chop(1);
  return name.trimmed();
}
}  // namespace

void TfrmOptions::btnOKClick() {
  if ((!edtNewPassword->text().isEmpty() || !edtConfirmPassword->text().isEmpty()) &&
      edtNewPassword->text() != edtConfirmPassword->text()) {
    showPage(0);
    edtNewPassword->setFocus();
    ShowInfo(LangText("DifferentPassword"));
    return;
  }
  if (!CheckLevelGrid()) return;
  if (!IsNumericText(cboAutoDataSamples->currentText().trimmed())) {
    showPage(3);
    cboAutoDataSamples->setFocus();
    ShowInfo(LangText("InvalidData") + '\n' +
             LangText("InvalidNumberField").arg(FieldName(lblAutoDataSamples)));
    return;
  }
  SaveSettings();
  accept();
}

// ---- grading levels ----------------------------------------------------------------------------

void TfrmOptions::setLevelText(const QString &text) {
  m_levelText = text;
  FillLevelGrid();
}

void TfrmOptions::FillLevelGrid() {
  QStringList bounds, conclusions, actions;
  if (CpkLevelsAreBuiltIn(m_levelText)) {
    bounds = BuiltInCpkBoundaryTexts();
    for (const QString &k : BuiltInCpkConclusionKeys()) conclusions << LangText(k);
    for (const QString &k : BuiltInCpkActionKeys()) actions << LangText(k);
  } else {
    const int levels = CpkLevelCount(m_levelText);
    for (int i = 0; i < levels; ++i) {
      if (i + 1 < levels) bounds << GetKeyValue(m_levelText, QStringLiteral("Limit%1").arg(i), "0.0");
      conclusions << GetKeyValue(m_levelText, QStringLiteral("Conclusion%1").arg(i));
      actions << GetKeyValue(m_levelText, QStringLiteral("Action%1").arg(i));
    }
  }
  const QStringList ranges = CpkRangeTexts(bounds);
  asgCpkLevel->setRowCount(int(conclusions.size()));
  for (int i = 0; i < conclusions.size(); ++i) {
    const QString cells[] = {bounds.value(i), ranges.value(i), conclusions[i], actions.value(i)};
    for (int c = 0; c < 4; ++c) {
      auto *item = new QTableWidgetItem(cells[c]);
      item->setToolTip(cells[c]);
      asgCpkLevel->setItem(i, c, item);
    }
  }
  asgCpkLevel->resizeRowsToContents();
}

bool TfrmOptions::CheckLevelGrid() {
  auto bound = [&](int row) {
    return asgCpkLevel->item(row, 0) ? asgCpkLevel->item(row, 0)->text().trimmed() : QString();
  };
  for (int row = 1; row + 1 < asgCpkLevel->rowCount(); ++row) {
    const QString b = bound(row), above = bound(row - 1);
    const bool ok =
        IsNumericText(b) && !(IsNumericText(above) && TextToFloatOrMissing(b) < TextToFloatOrMissing(above));
    if (ok) continue;
    showPage(1);
    asgCpkLevel->setCurrentCell(row, 0);
    asgCpkLevel->setFocus();
    ShowInfo(LangText("InvalidData") + '\n' + LangText("InvalidCpkBound").arg(row + 1));
    return false;
  }
  return true;
}

void TfrmOptions::btnSetCpkLevelClick() { setLevelText(EditCpkLevels(m_levelText)); }

// ---- context menu ------------------------------------------------------------------------------

QString TfrmOptions::ActionCaption(int index) const {
  if (index < 0) return kSeparatorText;
  return index < m_actions.size() && m_actions[index] ? StripAccelerator(m_actions[index]->text())
                                                      : QString();
}

QList<int> TfrmOptions::SelectedIndices() const {
  QList<int> out;
  for (int r = 0; r < asgSelectedItems->rowCount(); ++r) out << RowIndex(asgSelectedItems, r);
  return out;
}

void TfrmOptions::FillMenuLists(const QList<int> &selected, int currentSelected) {
  const int currentAvailable = asgAvailableItems->currentRow();
  asgSelectedItems->setRowCount(int(selected.size()));
  for (int r = 0; r < selected.size(); ++r)
    asgSelectedItems->setItem(r, 0, MenuItem(ActionCaption(selected[r]), selected[r]));
  QList<int> available;
  for (int i = 0; i < m_actions.size(); ++i) {
    const QAction *a = m_actions[i];
    // Menu headings are not commands.
    if (!a || a->menu() || selected.contains(i)) continue;
    if (std::any_of(std::begin(kNotOffered), std::end(kNotOffered),
                    [&](const char *name) { return a->objectName() == QLatin1String(name); }))
      continue;
    available << i;
  }
  asgAvailableItems->setRowCount(int(available.size()));
  for (int r = 0; r < available.size(); ++r)
    asgAvailableItems->setItem(r, 0, MenuItem(ActionCaption(available[r]), available[r]));
  if (!selected.isEmpty())
    asgSelectedItems->setCurrentCell(qBound(0, currentSelected, int(selected.size()) - 1), 0);
  if (!available.isEmpty())
    asgAvailableItems->setCurrentCell(qBound(0, currentAvailable, int(available.size()) - 1), 0);
}

void TfrmOptions::btnSelectClick() {
  const int row = asgAvailableItems->currentRow();
  if (row < 0) return;
  QList<int> selected = SelectedIndices();
  selected << RowIndex(asgAvailableItems, row);
  FillMenuLists(selected, int(selected.size()) - 1);
}

void TfrmOptions::btnSelectAllClick() {
  QList<int> selected = SelectedIndices();
  for (int r = 0; r < asgAvailableItems->rowCount(); ++r) selected << RowIndex(asgAvailableItems, r);
  FillMenuLists(selected, int(selected.size()) - 1);
}

void TfrmOptions::btnUnselectClick() {
  const int row = asgSelectedItems->currentRow();
  if (row < 0) return;
  QList<int> selected = SelectedIndices();
  selected.removeAt(row);  // a separator simply goes; a command returns to the available list
  FillMenuLists(selected, row);
}

void TfrmOptions::btnUnselectAllClick() { FillMenuLists({}, -1); }

void TfrmOptions::btnInsertSeparatorClick() {
  QList<int> selected = SelectedIndices();
  const int row = asgSelectedItems->currentRow();
  const int at = row < 0 ? int(selected.size()) : row;
  selected.insert(at, -1);
  FillMenuLists(selected, at);
}

void TfrmOptions::btnDeleteSeparatorClick() {
  const int row = asgSelectedItems->currentRow();
  if (row < 0 || RowIndex(asgSelectedItems, row) != -1) return;
  QList<int> selected = SelectedIndices();
  selected.removeAt(row);
  FillMenuLists(selected, row);
}

void TfrmOptions::btnMoveUpClick() {
  const int row = asgSelectedItems->currentRow();
  if (row <= 0) return;
  QList<int> selected = SelectedIndices();
  selected.swapItemsAt(row, row - 1);
  FillMenuLists(selected, row - 1);
}

void TfrmOptions::btnMoveDownClick() {
  const int row = asgSelectedItems->currentRow();
  QList<int> selected = SelectedIndices();
  if (row < 0 || row + 1 >= selected.size()) return;
  selected.swapItemsAt(row, row + 1);
  FillMenuLists(selected, row + 1);
}

bool ShowOptions(const QList<QAction *> &actions, QWidget *parent) {
  TfrmOptions dlg(parent);
  dlg.setActions(actions);
  return dlg.exec() == QDialog::Accepted;
}
