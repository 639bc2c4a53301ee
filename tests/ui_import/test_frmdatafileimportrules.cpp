#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "acquisition/importrule.h"
#include "app/inifile.h"
#include "app/texts.h"
#include "mainwindowfixture.h"
#include "ui/acquisition/frmdatafileimportrules.h"
#include "ui/acquisition/importcommands.h"
#include "ui/main/frmmain.h"
#include "workbook/cellrules.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
QString ImportData(const QString &name) { return QStringLiteral(VAROMET_TEST_DATA "/import/") + name; }

struct RuleEditorTest : ProgramFolderFixture {
  std::unique_ptr<TfrmDataFileImportRules> dlg;
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    QDir(ImportSampleFolder()).removeRecursively();
  }
  void TearDown() override {
    dlg.reset();
    QDir(ImportSampleFolder()).removeRecursively();
    ProgramFolderFixture::TearDown();
  }
  TfrmDataFileImportRules &open() {
    dlg = std::make_unique<TfrmDataFileImportRules>();
    dlg->setSettingsFile(::Run().settingsFile());
    dlg->show();
    return *dlg;
  }
  void type(const QString &key, const QString &text) { dlg->positionEdit(key)->setText(text); }
  // The layout of cmm-report.txt: 2 header lines, blocks of a part heading and three items.
  void describeReport() {
    dlg->cbBlank->setChecked(true);
    dlg->cbAllAsOne->setChecked(true);
    const std::pair<const char *, const char *> positions[] = {
        {"TitleRows", "2"},   {"FooterRows", "1"},   {"ItemAreaRows", "1"}, {"RecycleAreaRows", "4"},
        {"InvalidRows", "1"}, {"ItemNameCol1", "1"}, {"ItemNameRow1", "1"}, {"TargetCol", "2"},
        {"TargetRow", "1"},   {"USLCol", "3"},       {"USLRow", "1"},       {"LSLCol", "4"},
        {"LSLRow", "1"},      {"TestDataCol", "5"},  {"TestDataRow", "1"}};
    for (const auto &[k, v] : positions) type(k, v);
  }
  QString storedRule(const QString &name) { return DataFileImportRuleText(::Run().settingsFile(), name); }
};

TEST_F(RuleEditorTest, SampleIsSplitAgainWithEverySeparatorChange) {
  open();
  EXPECT_FALSE(dlg->btnRemoveCurrentRule->isEnabled());
  EXPECT_FALSE(dlg->btnUpdateCurrentRule->isEnabled());
  dlg->LoadSampleFile(ImportData("cmm-report.txt"));
  EXPECT_EQ(dlg->btnLoadSampleFile->toolTip(), ImportData("cmm-report.txt"));
  EXPECT_EQ(dlg->memSourceData->document()->blockCount(), 11);
  ASSERT_EQ(dlg->previewRows(), 11);
  EXPECT_EQ(dlg->previewCols(), 1);  // no separator ticked: a line is one field
  EXPECT_EQ(dlg->previewText(3, 0), "Bore_A 10.000 0.020 -0.020 10.012");
  // Whole lines show in full, not elided.
  const int lineWidth = dlg->asgDataPreview->fontMetrics().horizontalAdvance(dlg->previewText(3, 0));
  EXPECT_GE(dlg->asgDataPreview->columnWidth(0), lineWidth);
  if (const QString out = qEnvironmentVariable("VAROMET_PICTURE_DIR"); !out.isEmpty()) {
    dlg->resize(1000, 640);
    dlg->grab().save(out + "/rule-editor-unsplit.png");
  }
  dlg->cbBlank->setChecked(true);
  EXPECT_EQ(dlg->previewCols(), 5);
  EXPECT_LT(dlg->asgDataPreview->columnWidth(0), lineWidth);  // now sized to the fields
  EXPECT_EQ(dlg->previewText(3, 0), "Bore_A");
  EXPECT_EQ(dlg->previewText(3, 4), "10.012");
  // A custom separator ticks its box as soon as it is typed.
  dlg->cbBlank->setChecked(false);
  dlg->edtOther->setText(".");
  EXPECT_TRUE(dlg->cbOther->isChecked());
  EXPECT_EQ(dlg->previewText(3, 0), "Bore_A 10");
  dlg->edtOther->clear();
  EXPECT_FALSE(dlg->cbOther->isChecked());
  // One item per block while no lines are dropped: the block follows the item's lines.
  type("ItemAreaRows", "3");
  EXPECT_EQ(dlg->edtRecycleAreaRows->text(), "3");
  dlg->edtInvalidRows->setText("1");
  type("ItemAreaRows", "1");
  EXPECT_EQ(dlg->edtRecycleAreaRows->text(), "3");
}

TEST_F(RuleEditorTest, HtmlAndExcelSamplesFillThePreview) {
  open();
  dlg->LoadSampleFile(ImportData("cmm-table.htm"));
  EXPECT_EQ(dlg->format(), "htm");
  EXPECT_TRUE(dlg->pnlTextRule->isVisibleTo(dlg.get()));
  dlg->cbTab->setChecked(true);
  ASSERT_EQ(dlg->previewRows(), 3);
  EXPECT_EQ(dlg->previewText(1, 0), "bore_b");
  EXPECT_EQ(dlg->previewText(2, 4), "0.004");
  dlg->LoadSampleFile(ImportData("cmm-report.xlsx"));
  EXPECT_EQ(dlg->format(), "xls");
  EXPECT_FALSE(dlg->pnlTextRule->isVisibleTo(dlg.get()));
  EXPECT_EQ(dlg->previewText(3, 0), "Bore_A");
  // Read as text the workbook is not a table; chosen back as Excel it is again.
  dlg->cboSourceDataFormat->setCurrentIndex(0);
  dlg->cboSourceDataFormatChange();
  EXPECT_EQ(dlg->format(), "txt");
  dlg->cboSourceDataFormat->setCurrentIndex(1);
  dlg->cboSourceDataFormatChange();
  EXPECT_EQ(dlg->previewText(3, 0), "Bore_A");
}

TEST_F(RuleEditorTest, AddUpdateAndDeleteRules) {
  open();
  // Nothing is saved without a sample.
  messages.recorder.inputAnswers = {"CMM"};
  dlg->btnAddCurrentRule->click();
  EXPECT_EQ(messages.recorder.infos.value(0), LangText("NeedSampleFile"));
  EXPECT_TRUE(DataFileImportRuleNames(::Run().settingsFile()).isEmpty());

  dlg->LoadSampleFile(ImportData("cmm-report.txt"));
  describeReport();
  // A bad whole number keeps the rule out and puts the focus on its edit.
  type("TitleRows", "two");
  messages.recorder.infos.clear();
  messages.recorder.inputAnswers = {"  CMM  "};
  dlg->btnAddCurrentRule->click();
  EXPECT_EQ(messages.recorder.infos, QStringList{LangText("InvalidData")});
  EXPECT_TRUE(DataFileImportRuleNames(::Run().settingsFile()).isEmpty());
  type("TitleRows", "2");
  messages.recorder.inputAnswers = {"  CMM  "};
  dlg->btnAddCurrentRule->click();
  ASSERT_EQ(DataFileImportRuleNames(::Run().settingsFile()), QStringList{"CMM"});
  EXPECT_EQ(dlg->cboDataFileImportRules->currentText(), "CMM");
  EXPECT_TRUE(dlg->btnUpdateCurrentRule->isEnabled());
  const QString rule = storedRule("CMM");
  EXPECT_EQ(GetKeyValue(rule, "SampleFile"), "cmm-report.txt");
  EXPECT_EQ(GetKeyValue(rule, "DataFormat"), "txt");
  EXPECT_EQ(GetKeyValue(rule, "Blank"), "Y");
  EXPECT_EQ(GetKeyValue(rule, "Tab"), "N");
  EXPECT_EQ(GetKeyValue(rule, "InvalidRows"), "1");
  EXPECT_EQ(GetKeyValue(rule, "USLTol"), "Y");
  // The keys come in the editor's order.
  QStringList keys;
  for (const QString &item : SplitCsvRow(rule)) keys << item.left(item.indexOf('='));
  EXPECT_EQ(keys, ImportRuleKeyOrder());
  // The sample is kept by its file name in the samples folder.
  EXPECT_TRUE(QFileInfo::exists(ResolveImportSample("cmm-report.txt")));

  // A second rule under the same name (any case) is refused.
  messages.recorder.infos.clear();
  messages.recorder.inputAnswers = {"cmm"};
  dlg->btnAddCurrentRule->click();
  EXPECT_EQ(messages.recorder.infos, QStringList{LangText("DataImportRuleExists")});

  // Update asks first; No keeps the stored rule.
  dlg->cbUSLTol->setChecked(false);
  messages.recorder.answers = {mrNo};
  dlg->btnUpdateCurrentRule->click();
  EXPECT_EQ(GetKeyValue(storedRule("CMM"), "USLTol"), "Y");
  messages.recorder.answers = {mrYes};
  dlg->btnUpdateCurrentRule->click();
  EXPECT_EQ(GetKeyValue(storedRule("CMM"), "USLTol"), "N");

  messages.recorder.inputAnswers = {"CMM blanks"};
  dlg->btnAddCurrentRule->click();
  ASSERT_EQ(DataFileImportRuleNames(::Run().settingsFile()), (QStringList{"CMM", "CMM blanks"}));

  // Reopened, the first rule is shown with its sample from the samples folder.
  dlg.reset();
  open();
  EXPECT_EQ(dlg->cboDataFileImportRules->currentText(), "CMM");
  EXPECT_EQ(dlg->positionEdit("TitleRows")->text(), "2");
  EXPECT_TRUE(dlg->cbBlank->isChecked());
  EXPECT_FALSE(dlg->cbUSLTol->isChecked());
  EXPECT_EQ(dlg->samplePath(), ResolveImportSample("cmm-report.txt"));
  EXPECT_EQ(dlg->previewText(3, 4), "10.012");

  // Delete asks; the rule that takes the place is loaded.
  messages.recorder.answers = {mrNo};
  dlg->btnRemoveCurrentRule->click();
  EXPECT_EQ(DataFileImportRuleNames(::Run().settingsFile()).size(), 2);
  messages.recorder.answers = {mrYes};
  dlg->btnRemoveCurrentRule->click();
  EXPECT_EQ(DataFileImportRuleNames(::Run().settingsFile()), QStringList{"CMM blanks"});
  EXPECT_EQ(dlg->cboDataFileImportRules->currentText(), "CMM blanks");
  messages.recorder.answers = {mrYes};
  dlg->btnRemoveCurrentRule->click();
  EXPECT_TRUE(DataFileImportRuleNames(::Run().settingsFile()).isEmpty());
  EXPECT_FALSE(dlg->btnRemoveCurrentRule->isEnabled());
  EXPECT_EQ(dlg->positionEdit("RecycleAreaRows")->text(), "1");
}

TEST_F(RuleEditorTest, StoredSampleNamesNeverLeaveTheSampleFolder) {
  // A rule edited by hand to name a file elsewhere loads no sample.
  const QString outside = dir.filePath("secret.txt");
  QFile f(outside);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("secret line\n");
  f.close();
  for (const QString &name : {QStringLiteral("../secret.txt"), outside, QStringLiteral("..")}) {
    IniWriteString(::Run().settingsFile(), DataFileImportRulesSection, "Bad",
                   SetKeyValue(QString(), "SampleFile", name));
    open();
    EXPECT_TRUE(dlg->samplePath().isEmpty()) << name.toStdString();
    EXPECT_EQ(dlg->previewRows(), 0) << name.toStdString();
  }
}

// The import-by-rule command lists the stored rules and imports with the chosen one.
TEST_F(RuleEditorTest, ImportByRuleMenuImportsIntoTheWorkbook) {
  open();
  dlg->LoadSampleFile(ImportData("cmm-report.txt"));
  describeReport();
  messages.recorder.inputAnswers = {"CMM & report"};
  dlg->btnAddCurrentRule->click();
  dlg.reset();

  TfrmMain main;
  RegisterImportCommands(main);
  main.NewWorkbook();
  QAction *byRule = main.action("actImportFromDataFile");
  ASSERT_TRUE(byRule->isEnabled());
  QMenu *menu = byRule->menu();
  ASSERT_NE(menu, nullptr);
  FillDataFileImportRulesMenu(menu, main);
  QAction *item = nullptr;
  for (QAction *a : menu->actions())
    if (a->data().toString() == "CMM & report") item = a;
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(menu->actions().contains(main.action("actDataFileImportRules")));

  QString askedFilter;
  const ImportFilePicker old = SetImportFilePicker([&](const QString &filter, bool several) {
    askedFilter = filter;
    EXPECT_TRUE(several);
    return QStringList{ImportData("cmm-report.txt")};
  });
  item->trigger();
  SetImportFilePicker(old);
  EXPECT_TRUE(askedFilter.contains("*.txt"));
  const Sheet *s = main.workbook()->activeSheet();
  ASSERT_EQ(s->usedColCount(), 3);
  EXPECT_EQ(s->text(0, 0), "Bore_A");
  EXPECT_EQ(s->text(0, 2), "10.02");
  EXPECT_EQ(s->text(0, 5), "9.991");
  EXPECT_EQ(s->addString(), "cmm-report");
  EXPECT_EQ(main.workbook()->sheetCount(), 1);  // the empty starting sheet was replaced
}

// Through the window: a rule whose row list would name too many rows, and files in which a rule
// finds nothing or that are no text, each end with their message and leave the workbook as it was.
TEST_F(RuleEditorTest, ImportByRuleMenuRefusesWhatItCannotImport) {
  const QString settings = ::Run().settingsFile();
  const QString report =
      "Blank=Y,AllAsOne=Y,TitleRows=2,FooterRows=1,RecycleAreaRows=4,InvalidRows=1,"
      "TargetCol=2,USLCol=3,LSLCol=4,TestDataCol=5";
  ASSERT_TRUE(IniWriteString(settings, "DataFileImportRules", "report", report));
  ASSERT_TRUE(IniWriteString(settings, "DataFileImportRules", "as html", report + ",DataFormat=htm"));
  ASSERT_TRUE(IniWriteString(settings, "DataFileImportRules", "huge list",
                             "Blank=Y,InvalidRows=0-9223372036854775807"));
  const QString empty = dir.filePath("empty.txt");
  const QString binary = dir.filePath("binary.txt");
  {
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    QFile b(binary);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(
        QByteArray("B\0o\0r\0e\0 \0"
                   "1\0\n\0",
                   14));
  }

  TfrmMain main;
  RegisterImportCommands(main);
  main.NewWorkbook();
  Workbook &book = *main.workbook();
  SetCellText(*book.activeSheet(), 0, 0, "kept");
  book.undoStack()->clear();
  QMenu *menu = main.action("actImportFromDataFile")->menu();
  ASSERT_NE(menu, nullptr);
  FillDataFileImportRulesMenu(menu, main);
  const struct {
    const char *rule;
    QString file;
    QString message;
  } cases[] = {
      {"huge list", ImportData("cmm-report.txt"), LangText("RowListTooLong").arg(MaxExpandedRows)},
      {"as html", ImportData("cmm-report.txt"), LangText("ImportFoundNothing")},
      {"report", empty, LangText("ImportFoundNothing")},
      {"report", binary, LangText("FileOpFailedNamed").arg(binary)},
  };
  for (const auto &c : cases) {
    QAction *item = nullptr;
    for (QAction *a : menu->actions())
      if (a->data().toString() == c.rule) item = a;
    ASSERT_NE(item, nullptr) << c.rule;
    const ImportFilePicker old =
        SetImportFilePicker([&](const QString &, bool) { return QStringList{c.file}; });
    messages.recorder.infos.clear();
    item->trigger();
    SetImportFilePicker(old);
    EXPECT_EQ(messages.recorder.infos, QStringList{c.message}) << c.rule;
    EXPECT_EQ(book.sheetCount(), 1) << c.rule;
    EXPECT_EQ(book.activeSheet()->text(0, 0), "kept") << c.rule;
    EXPECT_EQ(book.undoStack()->count(), 0) << c.rule;
  }
}

TEST_F(RuleEditorTest, InstrumentCommandsAskForTheirFiles) {
  TfrmMain main;
  RegisterImportCommands(main);
  main.NewWorkbook();
  QStringList filters;
  QList<bool> several;
  const ImportFilePicker old = SetImportFilePicker([&](const QString &filter, bool many) {
    filters << filter;
    several << many;
    return filter.contains("*.prt") ? QStringList{ImportData("report.prt")} : QStringList{};
  });
  for (const char *a :
       {"actImportFromDelcamDataFile", "actImportFromOGPDataFile", "actImportFromMitutoyoDataFile",
        "actImportFromNikonCsvFile", "actImportFromMicrovuFile", "actImportFromWXExcelFile",
        "actImportFromUnknowExcelFile", "actImportFromDRDZCsvFile"}) {
    ASSERT_TRUE(main.action(a)->isEnabled()) << a;
    main.action(a)->trigger();
  }
  SetImportFilePicker(old);
  ASSERT_EQ(filters.size(), 8);
  EXPECT_TRUE(filters[0].contains("*.dfd"));
  EXPECT_TRUE(filters[1].contains("*.prt"));
  EXPECT_EQ(several, (QList<bool>{true, false, false, true, true, true, true, true}));
  for (const QString &f : filters) EXPECT_TRUE(f.endsWith(LangText("allFile"))) << f.toStdString();
  // Only the OGP report was chosen: it became the sheet.
  EXPECT_EQ(main.workbook()->activeSheet()->dataFormat(), "OGP");
}

// Through the window: the Delcam command never writes nominal and limits over the readings of the
// active single-header sheet; they go to a multi-header sheet of their own. An active multi-header
// sheet takes them in its header rows.
TEST_F(RuleEditorTest, DelcamCommandKeepsSingleHeaderReadings) {
  TfrmMain main;
  RegisterImportCommands(main);
  main.NewWorkbook();
  Workbook &book = *main.workbook();
  Sheet *single = AddSingleTitleSheet(book);
  book.setActiveIndex(book.indexOf(single));
  const QStringList readings = {"Width", "5.01", "5.02", "4.99", "5.00", "5.03"};
  for (int r = 0; r < readings.size(); ++r) single->setText(0, r, readings[r]);
  const int sheets = book.sheetCount();
  const ImportFilePicker old =
      SetImportFilePicker([](const QString &, bool) { return QStringList{ImportData("part1.dfd")}; });
  main.action("actImportFromDelcamDataFile")->trigger();
  EXPECT_EQ(book.sheetCount(), sheets + 1);
  for (int r = 0; r < readings.size(); ++r) EXPECT_EQ(single->text(0, r), readings[r]) << r;
  const Sheet *made = book.activeSheet();
  ASSERT_NE(made, single);
  EXPECT_EQ(made->dataFormat(), SheetKinds::MultiTitle);
  EXPECT_EQ(made->text(0, 0), "Bore A");
  EXPECT_EQ(made->text(0, 2), "10.020");
  EXPECT_EQ(made->text(0, 4), "10.012");
  // Again, now into the multi-header sheet that is active: its column takes the next reading.
  main.action("actImportFromDelcamDataFile")->trigger();
  SetImportFilePicker(old);
  EXPECT_EQ(book.sheetCount(), sheets + 1);
  EXPECT_EQ(book.activeSheet(), made);
  EXPECT_EQ(made->text(0, 5), "10.012");
}

// Through the window: the transfer-format file comes in under Data and goes out under File; a
// sheet the format cannot carry is refused with its reason and no file.
TEST_F(RuleEditorTest, TransferFormatImportAndExportCommands) {
  TfrmMain main;
  RegisterImportCommands(main);
  main.NewWorkbook();
  Workbook &book = *main.workbook();
  const QString shaft = dir.filePath("shaft.dfq");
  ASSERT_TRUE(QFile::copy(ImportData("aqdef-shaft.dfq"), shaft));
  QString askedFilter;
  const ImportFilePicker old = SetImportFilePicker([&](const QString &filter, bool several) {
    askedFilter = filter;
    EXPECT_FALSE(several);
    return QStringList{shaft};
  });
  main.action("actImportFromAqdefFile")->trigger();
  SetImportFilePicker(old);
  EXPECT_TRUE(askedFilter.contains("*.dfq")) << askedFilter.toStdString();
  EXPECT_EQ(book.sheetCount(), 1);
  EXPECT_EQ(book.activeSheet()->text(3, 0), "Durchmesser Lager");
  // The user guide's picture of the imported sheet.
  if (const QString pictures = qEnvironmentVariable("VAROMET_PICTURE_DIR"); !pictures.isEmpty()) {
    main.resize(1100, 520);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QTest::qWait(50);
    EXPECT_TRUE(main.grab().save(pictures + "/aqdef-import.png"));
  }

  const QString out = dir.filePath("shaft.dfq");
  const ExportFilePicker oldSave = SetExportFilePicker([&](const QString &filter) {
    EXPECT_TRUE(filter.contains("*.dfq"));
    return out;
  });
  main.action("actExportDfq")->trigger();
  QFile written(out);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().startsWith("K0100 3\r\nK1001 W-100\r\n"));
  written.close();
  ASSERT_TRUE(written.remove());

  book.setActiveIndex(book.indexOf(AddSingleTitleSheet(book)));
  messages.recorder.infos.clear();
  main.action("actExportDfq")->trigger();
  SetExportFilePicker(oldSave);
  EXPECT_EQ(messages.recorder.infos, QStringList{LangText("AqdefExportNotMulti")});
  EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(RuleEditorTest, EditorPictures) {
  const QString out = qEnvironmentVariable("VAROMET_PICTURE_DIR");
  for (const char *lang : {"ChineseGB", "English"}) {
    useLanguage(lang);
    open();
    dlg->LoadSampleFile(ImportData("cmm-report.txt"));
    describeReport();
    dlg->resize(1000, 640);
    QTest::qWait(30);
    const QImage img = dlg->grab().toImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 900);
    if (!out.isEmpty()) img.save(out + "/rule-editor-" + lang + ".png");
    dlg.reset();
  }
}
}  // namespace
