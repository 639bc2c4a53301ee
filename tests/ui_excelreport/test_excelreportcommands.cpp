/*
 * Drives the Excel report template editor, the dialog that pairs import rules with templates, and
 * the main window's report commands, all offscreen. The fixture clears the template folder before
 * and after each test so stored templates never leak between tests. Helpers fill or tick table
 * cells and type one complete inspection-form layout into an editor. Report commands run with the
 * report opener and import file picker replaced by lambdas, so opened reports are only recorded,
 * and the previous ones are put back at the end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "../common/keyvaluetext.h"
#include "acquisition/importrule.h"
#include "app/inifile.h"
#include "app/texts.h"
#include "mainwindowfixture.h"
#include "reports/excelreporttemplate.h"
#include "ui/acquisition/importcommands.h"
#include "ui/main/frmmain.h"
#include "ui/reports/excelreportcommands.h"
#include "ui/reports/frmexcelreporttemplate.h"
#include "ui/reports/frmexcelreporttemplates.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
const QString kForm = QStringLiteral(VAROMET_TEST_DATA "/report/form.xlsx");

struct ExcelReportUiTest : ProgramFolderFixture {
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    QDir(ExcelTemplateFolder()).removeRecursively();
  }
  void TearDown() override {
    QDir(ExcelTemplateFolder()).removeRecursively();
    ProgramFolderFixture::TearDown();
  }
  QString ini() const { return ::Run().settingsFile(); }
  // Creates the item when the cell has none, since calling setText on a missing item would
  // dereference null.
  void setCell(QTableWidget *t, int row, int col, const QString &text) {
    t->item(row, col) ? t->item(row, col)->setText(text) : t->setItem(row, col, new QTableWidgetItem(text));
  }
  // Expects the cell to already hold a checkable item.
  void check(QTableWidget *t, int row, int col, bool on) {
    t->item(row, col)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  // The inspection form's layout, typed into a new template.
  void describeForm(TfrmExcelReportTemplate &e) {
    e.edtTemplateName->setText("Inspection");
    e.edtTemplateFile->setText(kForm);
    // Five general values in rows 0 to 4. Row 0 is the one checked as a number, and row 4 gives
    // ItemStart "C".
    const char *general[] = {"3", "10", "1", "0", "C"};
    for (int i = 0; i < 5; ++i) setCell(e.asgGeneralValues, i, 1, general[i]);
    // Sample rows 0 to 5 are ticked with their places. Row 5's "18" is later stored as Mean.
    const std::pair<int, const char *> positions[] = {{0, "4"}, {1, "5"}, {2, "6"},
                                                      {3, "7"}, {4, "8"}, {5, "18"}};
    for (const auto &[row, pos] : positions) {
      check(e.asgSampleValues, row, 1, true);
      setCell(e.asgSampleValues, row, 2, pos);
    }
    check(e.asgSingleValues, 0, 1, true);
    // The single value in row 0 is stored as RawDataFileNameCell "C3".
    setCell(e.asgSingleValues, 0, 2, "C3");
  }
};

TEST_F(ExcelReportUiTest, TemplateEditorChecksAndStoresATemplate) {
  TfrmExcelReportTemplate e(ini(), QString());
  e.show();
  // A new template: limits as limits, overall capability, the page counts to be typed.
  EXPECT_EQ(e.cboSpecType->currentIndex(), 0);
  EXPECT_FALSE(e.cboSubgroupSize->isVisible());
  EXPECT_EQ(e.asgGeneralValues->item(1, 1)->text(), "5");
  // OK on an empty template reports TemplateNameIsEmpty first.
  e.btnOK->click();
  EXPECT_EQ(messages.recorder.infos.value(0), LangText("TemplateNameIsEmpty"));
  describeForm(e);
  setCell(e.asgGeneralValues, 0, 1, "three");
  messages.recorder.infos.clear();
  e.btnOK->click();
  EXPECT_EQ(messages.recorder.infos, QStringList{LangText("InvalidData")});
  // A non-numeric general value reports InvalidData and selects the offending row.
  EXPECT_EQ(e.asgGeneralValues->currentRow(), 0);
  setCell(e.asgGeneralValues, 0, 1, "3");
  // A ticked value needs its place.
  check(e.asgSampleValues, 6, 1, true);
  messages.recorder.infos.clear();
  e.btnOK->click();
  EXPECT_EQ(messages.recorder.infos, QStringList{LangText("InvalidData")});
  check(e.asgSampleValues, 6, 1, false);
  e.cboCpkType->setCurrentIndex(1);
  // The subgroup-size control appears only for capability type index 1, which is stored as CpkType
  // "W".
  EXPECT_TRUE(e.cboSubgroupSize->isVisible());
  e.btnOK->click();
  ASSERT_EQ(e.result(), QDialog::Accepted);
  const QString stored = ExcelReportTemplateText(ini(), "Inspection");
  // Only the template file's name is stored. The file itself is copied into the template folder.
  EXPECT_EQ(GetKeyValue(stored, "TemplateFile"), "form.xlsx");
  EXPECT_EQ(GetKeyValue(stored, "CpkType"), "W");
  EXPECT_EQ(GetKeyValue(stored, "ItemStart"), "C");
  EXPECT_EQ(GetKeyValue(stored, "Mean"), "18");
  EXPECT_EQ(GetKeyValue(stored, "StdDev"), "-1");
  EXPECT_EQ(GetKeyValue(stored, "RawDataFileNameCell"), "C3");
  EXPECT_EQ(GetKeyValue(stored, "SubgroupSizeCell"), "");
  EXPECT_TRUE(QFileInfo::exists(ResolveExcelTemplate("form.xlsx")));
  // The same name again is refused; the stored one opens with its values.
  TfrmExcelReportTemplate again(ini(), QString());
  describeForm(again);
  messages.recorder.infos.clear();
  again.btnOK->click();
  EXPECT_EQ(messages.recorder.infos, QStringList{LangText("TemplateNameExists")});
  TfrmExcelReportTemplate edit(ini(), "Inspection");
  // An existing template opens with its name read-only and its ticks and places restored.
  EXPECT_TRUE(edit.edtTemplateName->isReadOnly());
  EXPECT_EQ(edit.edtTemplateFile->text(), "form.xlsx");
  EXPECT_EQ(edit.asgSampleValues->item(5, 2)->text(), "18");
  EXPECT_EQ(edit.asgSampleValues->item(6, 1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(edit.cboCpkType->currentIndex(), 1);
}

TEST_F(ExcelReportUiTest, PairsOfRulesAndTemplates) {
  IniWriteString(ini(), DataFileImportRulesSection, "CMM", "Blank=Y");
  IniWriteString(ini(), ExcelReportTemplatesSection, "Inspection", "TemplateFile=form.xlsx");
  // This stored pair names a rule and template that do not exist. It sits at row 0 and is removed
  // below after the confirmation is answered Yes.
  IniWriteString(ini(), DataFileToExcelReportSection, "1", "Old ---> Gone");
  TfrmDirectToExcelReportSetting d(ini());
  // Add with nothing selected asks for an import rule first.
  d.btnAdd->click();
  EXPECT_EQ(messages.recorder.infos.value(0), LangText("SelectImportRule"));
  d.lbImportRules->setCurrentRow(0);
  d.lbExcelReports->setCurrentRow(0);
  d.btnAdd->click();
  // The same pair added twice reports ItemExists, leaving one copy.
  d.btnAdd->click();
  EXPECT_EQ(messages.recorder.infos.last(), LangText("ItemExists"));
  d.lbSettingList->setCurrentRow(0);
  messages.recorder.answers = {mrYes};
  d.btnRemove->click();
  d.btnOK->click();
  EXPECT_EQ(DataFileToExcelReportPairs(ini()), QStringList{"CMM ---> Inspection"});
}

TEST_F(ExcelReportUiTest, ReportFromTheActiveSheetAndFromDataFiles) {
  ASSERT_TRUE(QDir().mkpath(ExcelTemplateFolder()));
  // The template file is placed where ResolveExcelTemplate looks, because the stored template
  // names only "form.xlsx".
  ASSERT_TRUE(QFile::copy(kForm, ResolveExcelTemplate("form.xlsx")));
  IniWriteString(ini(), ExcelReportTemplatesSection, "Inspection",
                 KeyValueText({"TemplateFile=form.xlsx", "SpecType=S", "ItemsPerPage=3", "SamplesPerItem=10",
                               "EmptyAfterItems=1", "ItemStart=C", "ItemName=4", "SampleStart=8"}));
  IniWriteString(ini(), DataFileImportRulesSection, "CMM",
                 KeyValueText({"Blank=Y", "AllAsOne=Y", "TitleRows=2", "FooterRows=1", "RecycleAreaRows=4",
                               "InvalidRows=1", "TargetCol=2", "TargetRow=1", "USLCol=3", "USLRow=1",
                               "LSLCol=4", "LSLRow=1", "TestDataCol=5", "TestDataRow=1"}));
  IniWriteString(ini(), DataFileToExcelReportSection, "1", "CMM ---> Inspection");
  setting("ExcelReportDir", dir.filePath("reports"));
  setting("AutoSaveExcelReport", "Y");

  TfrmMain main;
  RegisterImportCommands(main);
  RegisterExcelReportCommands(main);
  main.NewWorkbook();
  QStringList opened;
  // Each setter returns the previous opener or picker, which is restored at the end.
  const ReportOpener old = SetReportOpener([&](const QString &p) { opened << p; });
  const ImportFilePicker oldPicker = SetImportFilePicker([](const QString &, bool) {
    return QStringList{QStringLiteral(VAROMET_TEST_DATA "/import/cmm-report.txt")};
  });

  // Straight from a data file: the rule's import never touches the open workbook.
  QMenu *pairs = main.action("actDataFileToExcelReport")->menu();
  ASSERT_NE(pairs, nullptr);
  FillDataFileToExcelReportMenu(pairs, main);
  // Each pair's menu entry carries its "rule ---> template" text as data.
  ASSERT_EQ(pairs->actions().first()->data().toString(), "CMM ---> Inspection");
  pairs->actions().first()->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith("cmm-report_Report_")) << opened[0].toStdString();
  // The report is named after the data file, and the open workbook gets no data.
  EXPECT_EQ(main.workbook()->activeSheet()->usedColCount(), 0);

  // From the active sheet after importing the same file into it.
  main.action("actImportFromDataFile")->menu()->aboutToShow();
  for (QAction *a : main.action("actImportFromDataFile")->menu()->actions())
    if (a->data().toString() == "CMM") a->trigger();
  ASSERT_EQ(main.workbook()->activeSheet()->usedColCount(), 3);
  QMenu *templates = main.action("actExportExcelReport")->menu();
  FillExcelReportTemplatesMenu(templates, main);
  // The templates menu also holds the command that opens the template list.
  EXPECT_TRUE(templates->actions().contains(main.action("actExcelReportTemplates")));
  templates->actions().first()->trigger();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_TRUE(opened[1].endsWith("_02.xlsx")) << opened[1].toStdString();
  SetReportOpener(old);
  SetImportFilePicker(oldPicker);
}

// The window's automatic reports share the naming: after "_99" comes "_100", a stray "_zz" does
// not count, and no file of the folder changes. A sheet that is not a multi-header sheet gets a
// message and no report.
TEST_F(ExcelReportUiTest, AutomaticReportsNeverReplaceAFileAndNeedAnItemSheet) {
  ASSERT_TRUE(QDir().mkpath(ExcelTemplateFolder()));
  ASSERT_TRUE(QFile::copy(kForm, ResolveExcelTemplate("form.xlsx")));
  IniWriteString(ini(), ExcelReportTemplatesSection, "Inspection",
                 KeyValueText({"TemplateFile=form.xlsx", "SpecType=S", "ItemsPerPage=3", "SamplesPerItem=10",
                               "EmptyAfterItems=1", "ItemStart=C", "ItemName=4", "SampleStart=8"}));
  const QString reports = dir.filePath("reports");
  ASSERT_TRUE(QDir().mkpath(reports));
  setting("ExcelReportDir", reports);
  setting("AutoSaveExcelReport", "Y");
  setting("ExcelReportFileName", "%s_Report_%n.xls");
  // The "_99" file must lead to "_100". The "_zz" and ".part" files must be ignored and left byte
  // for byte as they are.
  const QStringList existing{"TempData_Report_99.xlsx", "TempData_Report_zz.xlsx",
                             "TempData_Report_01.xlsx.part"};
  for (const QString &f : existing) {
    QFile file(QDir(reports).filePath(f));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept: " + f.toUtf8());
  }

  TfrmMain main;
  RegisterExcelReportCommands(main);
  main.NewWorkbook();
  Sheet *items = main.workbook()->activeSheet();
  ASSERT_TRUE(items->isMultiTitle());
  // Two item columns with titles in row 0 and five values in rows 4 to 8.
  for (int c = 0; c < 2; ++c) {
    items->setText(c, 0, QStringLiteral("Item %1").arg(c + 1));
    for (int r = 0; r < 5; ++r) items->setText(c, 4 + r, QString::number(10 + c + r / 100.0));
  }
  QStringList opened;
  const ReportOpener old = SetReportOpener([&](const QString &p) { opened << p; });
  QMenu *templates = main.action("actExportExcelReport")->menu();
  FillExcelReportTemplatesMenu(templates, main);
  templates->actions().first()->trigger();
  ASSERT_EQ(opened.size(), 1) << messages.recorder.infos.join('|').toStdString();
  // The stored pattern ends in ".xls", but the file written is .xlsx and is numbered one past the
  // highest existing number.
  EXPECT_EQ(QFileInfo(opened[0]).fileName(), "TempData_Report_100.xlsx");

  // A single-header sheet: the message, nothing written.
  AddSingleTitleSheet(*main.workbook());
  main.workbook()->activeSheet()->setText(0, 1, "10.01");
  messages.recorder.infos.clear();
  FillExcelReportTemplatesMenu(templates, main);
  templates->actions().first()->trigger();
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(messages.recorder.infos.join('|').contains("multi-header"))
      << messages.recorder.infos.join('|').toStdString();
  SetReportOpener(old);
  for (const QString &f : existing) {
    QFile file(QDir(reports).filePath(f));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "kept: " + f.toUtf8()) << f.toStdString();
  }
  // Exactly one file was added to the folder: the "_100" report.
  EXPECT_EQ(QDir(reports).entryList(QDir::Files).size(), existing.size() + 1);
}

TEST_F(ExcelReportUiTest, EditorPictures) {
  // Pictures are saved only when this variable names a folder. The width checks run regardless.
  const QString out = qEnvironmentVariable("VAROMET_PICTURE_DIR");
  for (const char *lang : {"ChineseGB", "English"}) {
    useLanguage(lang);
    TfrmExcelReportTemplate e(ini(), QString());
    e.show();
    // The single-value labels (file name, subgroup size, method) are shown whole from the start.
    const QTableWidget *single = e.asgSingleValues;
    // In both languages, column 0 must be at least as wide as each label's text.
    for (int r = 0; r < single->rowCount(); ++r)
      EXPECT_GE(single->columnWidth(0), single->fontMetrics().horizontalAdvance(single->item(r, 0)->text()))
          << lang << r;
    describeForm(e);
    e.cboTextColCount->setCurrentIndex(1);
    check(e.asgTextCols, 0, 1, true);
    // A short wait lets layout and repaint finish before the grab.
    QTest::qWait(30);
    const QImage img = e.grab().toImage();
    ASSERT_FALSE(img.isNull());
    if (!out.isEmpty()) img.save(out + "/template-editor-" + lang + ".png");
  }
}
}  // namespace
