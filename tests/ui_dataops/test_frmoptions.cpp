// The options dialog driven offscreen: loading and saving every field, its three checks, the
// context-menu lists, the password digest, and pictures of the four pages.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include "../common/testoutput.h"
#include "app/passworddigest.h"
#include "app/texts.h"
#include "mainwindowfixture.h"
#include "reports/excelreportbuild.h"
#include "ui/data/frmdata.h"
#include "ui/main/frmmain.h"
#include "ui/options/frmoptions.h"
#include "workbook/workbook.h"

namespace {
// Holds seven QActions parented to qApp and the dialog under test. TearDown destroys the dialog
// before the actions and menus it was handed.
struct Options : ProgramFolderFixture {
  QList<QAction *> actions;
  std::unique_ptr<TfrmOptions> dlg;
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    // A small action list: two headings with menus, commands, and the ones never offered.
    for (const char *name :
         {"actNew", "actFile", "actCopy", "actAdjustData", "actPaste", "actUpgrade", "actSort"}) {
      // The text is the name without "act" plus "(&X)...", so "actCopy" becomes "Copy(&X)...". The
      // lists later show it as plain "Copy".
      auto *a = new QAction(QString::fromLatin1(name).mid(3) + "(&X)...", qApp);
      a->setObjectName(name);
      // Only actFile gets a submenu. The available list later omits it, as it omits actAdjustData
      // and actUpgrade.
      if (QByteArray(name) == "actFile") a->setMenu(new QMenu);
      actions << a;
    }
  }
  // The dialog goes first because it keeps these action pointers. Menus are deleted by hand
  // because QAction::setMenu does not take ownership of the menu.
  void TearDown() override {
    dlg.reset();
    for (QAction *a : actions) {
      delete a->menu();
      delete a;
    }
    ProgramFolderFixture::TearDown();
  }
  // Each call destroys any earlier dialog through the unique_ptr. The actions are handed over
  // before show, which is the order the list checks rely on.
  TfrmOptions &open() {
    dlg = std::make_unique<TfrmOptions>();
    dlg->setActions(actions);
    dlg->show();
    return *dlg;
  }
  // Reads column 0 of every row, so every row must have an item there.
  static QStringList Texts(const QTableWidget *g) {
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, 0)->text();
    return out;
  }
};
}  // namespace

// The run values are set directly while the other fields come from the settings file. Both are
// read when the dialog opens, and both are written back on OK.
TEST_F(Options, FieldsLoadFromTheSettingsAndSaveBack) {
  ::Run().enterDir = "U";
  ::Run().precision = 6;
  ::Run().companyName = "Acme";
  ::Run().serverAddress = "10.0.0.1";
  setting("DefaultSheet", "MSAForm");
  setting("OpenSampleData", "Y");
  setting("AutoDataDir", "H");
  setting("AutoDataSamples", "7");
  setting("ReplenishDataFormula", "%M + 1");
  setting("LocalDir", "/backup");
  setting("ToolBarMenuStyler", "x");
  // The entries are indexes into the action list, where 2 is actCopy, 4 is actPaste and -1 is a
  // separator. 99 is past the seventh action and is expected to vanish both here and on save.
  setting("PopupMenus", "2,-1,4,99");
  // The stored password digest is never copied into the password fields, as the check after the
  // hidden controls confirms.
  setting("Password", "12345678");
  TfrmOptions &d = open();
  // One "Options" root with a child for each of the four pages. The General page is shown first.
  EXPECT_EQ(d.cbtnOptions->topLevelItem(0)->text(0), "Options");
  EXPECT_EQ(d.cbtnOptions->topLevelItem(0)->childCount(), 4);
  EXPECT_EQ(d.stkPages->currentWidget(), d.pnlGeneral);
  EXPECT_TRUE(d.rbUp->isChecked());
  EXPECT_EQ(d.cboPrecision->currentText(), "6");
  EXPECT_TRUE(d.rbMSAForm->isChecked());
  EXPECT_TRUE(d.cbOpenSample->isChecked());
  EXPECT_FALSE(d.cbShowCommonToolsBar->isChecked());
  EXPECT_EQ(d.edtCompanyName->text(), "Acme");
  EXPECT_EQ(d.edtServerIP->text(), "10.0.0.1");
  EXPECT_TRUE(d.rbAutoDataHor->isChecked());
  EXPECT_EQ(d.cboAutoDataSamples->currentText(), "7");
  EXPECT_EQ(d.edtReplenishDataFormula->text(), "%M + 1");
  EXPECT_EQ(d.edtLocalDir->text(), "/backup");
  // "x" is not an index, so the combo falls back to 0, and OK writes "0" back.
  EXPECT_EQ(d.cboToolBarMenuStyler->currentIndex(), 0);
  EXPECT_TRUE(d.cbColorGlowOn->isChecked());
  // With no file name stored, the field shows this default pattern.
  EXPECT_EQ(d.edtExcelReportFileName->text(), "%s_Report_%d_%n.xls");
  // Hidden controls keep their settings without being shown.
  for (QWidget *w : std::initializer_list<QWidget *>{d.cbLocalBackup, d.edtLocalDir, d.cboToolBarMenuStyler,
                                                     d.cbColorGlowOn, d.cbEnableImportRulesSetting})
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
  EXPECT_TRUE(d.edtNewPassword->text().isEmpty());
  // Index 99 names no command and is dropped.
  EXPECT_EQ(Texts(d.asgSelectedItems), QStringList({"Copy", "- - -", "Paste"}));

  d.rbLeft->setChecked(true);
  d.cboPrecision->setCurrentIndex(2);
  d.rbSingleTitleSheet->setChecked(true);
  // The name is saved trimmed, as "Corp".
  d.edtCompanyName->setText("  Corp  ");
  d.cbShowCommonToolsBar->setChecked(true);
  // Only the edit text is changed, so the saved count comes from what is typed rather than from a
  // list entry.
  d.cboAutoDataSamples->setEditText("12");
  d.btnOK->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // AutoDataDir, LocalDir and ServerIP were left alone, so they must come back exactly as loaded.
  EXPECT_EQ(setting("EnterDir"), "L");
  EXPECT_EQ(setting("Precision"), "2");
  EXPECT_EQ(setting("DefaultSheet"), "SingleTitle");
  EXPECT_EQ(setting("CompanyName"), "Corp");
  EXPECT_EQ(setting("ServerIP"), "10.0.0.1");
  EXPECT_EQ(setting("ShowCommonToolsBar"), "Y");
  EXPECT_EQ(setting("AutoDataDir"), "H");
  EXPECT_EQ(setting("AutoDataSamples"), "12");
  EXPECT_EQ(setting("LocalDir"), "/backup");
  EXPECT_EQ(setting("ToolBarMenuStyler"), "0");
  // Only the three valid entries are written back. The dropped index does not return.
  EXPECT_EQ(setting("PopupMenus"), "2,-1,4");
  // Both password fields empty: the stored digest stays.
  EXPECT_EQ(setting("Password"), "12345678");
  // OK also updates the in-memory run values, not just the settings file.
  EXPECT_EQ(::Run().enterDir, "L");
  EXPECT_EQ(::Run().precision, 2);
  EXPECT_EQ(::Run().companyName, "Corp");
}

// Saved reports go to a folder of the user's own unless one is set: never to a folder named
// after another system's drive under wherever the program runs.
TEST_F(Options, ExcelReportFolderIsTheUsersUnlessSet) {
  // A relative default would start with neither the home path nor "/", which is what the first
  // branch rules out.
  const QString home = QDir::homePath();
  const struct {
    const char *stored;  // nullptr: not in the settings file
    QString shown;
  } cases[] = {
      {nullptr, QString()},
      {"C:\\ExcelReports", QString()},
      {"d:/reports", QString()},
      {"/srv/reports", "/srv/reports"},
  };
  // Settings persist across iterations, but each case either stores nothing or overwrites the same
  // key. open() rebuilds the dialog every time.
  for (const auto &c : cases) {
    if (c.stored) setting("ExcelReportDir", c.stored);
    const QString shown = open().edtExcelReportDir->text();
    // No stored folder, and the two drive-letter paths, all fall back to a folder in the home
    // directory ending "Excel Reports". Only "/srv/reports" is shown as stored.
    if (c.shown.isEmpty()) {
      EXPECT_TRUE(QDir::isAbsolutePath(shown) && shown.startsWith(home)) << shown.toStdString();
      EXPECT_TRUE(shown.endsWith("Excel Reports")) << shown.toStdString();
    } else {
      EXPECT_EQ(shown, c.shown);
    }
    // The folder the report code uses must equal the one the dialog shows.
    EXPECT_EQ(QDir(ExcelReportFolder()), QDir(shown));
    dlg->close();
  }
}

TEST_F(Options, PasswordsMustMatchAndAreStoredAsTheirDigest) {
  setting("Password", "12345678");
  TfrmOptions &d = open();
  d.edtNewPassword->setText("secret");
  // The two entries differ only in letter case, which still counts as a mismatch.
  d.edtConfirmPassword->setText("secreT");
  d.btnOK->click();
  EXPECT_EQ(messages.recorder.infos, QStringList({LangText("DifferentPassword")}));
  // On a mismatch the dialog stays open and the old digest stays stored.
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(setting("Password"), "12345678");
  // Only the confirmation typed counts as different too.
  d.edtNewPassword->clear();
  // With the new field empty but the confirmation filled, a second DifferentPassword message is
  // expected.
  d.btnOK->click();
  EXPECT_EQ(messages.recorder.infos.size(), 2);
  d.edtNewPassword->setText("secret");
  d.edtConfirmPassword->setText("secret");
  d.btnOK->click();
  // A matching pair stores PasswordDigest of the text, and the next check confirms this is not the
  // plain password.
  EXPECT_EQ(setting("Password"), PasswordDigest("secret"));
  EXPECT_NE(setting("Password"), "secret");
}

TEST(PasswordDigest, EightDigitsAsTheLayoutOfKeyAndPasswordGives) {
  // Computed independently from the digest's description (key "VarometKey2026", pad letter Z,
  // pad number 1979): short and long passwords, odd and even totals, non-Latin letters.
  const std::pair<const char *, const char *> cases[] = {{"abc", "84521292"},
                                                         {"secret", "00724781"},
                                                         {"A much longer passphrase!", "59901351"},
                                                         {"密码1", "54373292"},
                                                         {"x", "51277586"}};
  // Each password is read as UTF-8 so the non-Latin case reaches the digest as real characters.
  // Failures print the password.
  for (const auto &[password, digest] : cases)
    EXPECT_EQ(PasswordDigest(QString::fromUtf8(password)), QString::fromLatin1(digest)) << password;
}

// No settings are prepared, so AutoDataSamples starts unset.
TEST_F(Options, ValuesPerGroupMustBeANumber) {
  TfrmOptions &d = open();
  d.cboAutoDataSamples->setEditText("abc");
  d.btnOK->click();
  // The message names the field, as its label shows it.
  EXPECT_EQ(messages.recorder.infos, QStringList({LangText("InvalidData") + "\n" +
                                                  LangText("InvalidNumberField").arg("Values per group")}));
  // A failed check switches to the page holding the bad field and keeps the dialog open.
  EXPECT_EQ(d.stkPages->currentWidget(), d.pnlOthers);
  EXPECT_TRUE(d.isVisible());
  // Nothing was saved, so the key is still empty.
  EXPECT_TRUE(setting("AutoDataSamples").isEmpty());
}

// The default grid has five rows. Row 1 reads "0.67 <= Cpk < 1.00" and column 3 is the Action
// header.
TEST_F(Options, LevelGridShowsTheStoredLevelsAndRefusesADescendingBoundary) {
  TfrmOptions &d = open();
  // Built-in levels first.
  ASSERT_EQ(d.asgCpkLevel->rowCount(), 5);
  EXPECT_EQ(d.asgCpkLevel->item(1, 1)->text(), "0.67 <= Cpk < 1.00");
  EXPECT_EQ(d.asgCpkLevel->item(4, 2)->text(), LangText("CpkExcellent1"));
  EXPECT_EQ(d.asgCpkLevel->horizontalHeaderItem(3)->text(), LangText("Action"));
  // reject closes this dialog, and open() then builds a fresh one from the new string. The
  // returned reference is ignored, so dlg is used from here on.
  d.reject();
  // Four levels with limits 0.67, 0.5 and 1.33. Limit1 is below Limit0, so the second boundary
  // descends.
  setting("CpkLevelString", "Default=N,LevelCount=4,Limit0=0.67,Limit1=0.5,Limit2=1.33,Conclusion3=Top");
  open();
  ASSERT_EQ(dlg->asgCpkLevel->rowCount(), 4);
  // The last row has only a lower boundary, Limit2, and takes its conclusion from Conclusion3.
  EXPECT_EQ(dlg->asgCpkLevel->item(3, 1)->text(), " Cpk >= 1.33");
  EXPECT_EQ(dlg->asgCpkLevel->item(3, 2)->text(), "Top");
  dlg->btnOK->click();
  // The message names the row the user has to correct.
  EXPECT_EQ(messages.recorder.infos,
            QStringList({LangText("InvalidData") + "\n" + LangText("InvalidCpkBound").arg(2)}));
  EXPECT_EQ(dlg->stkPages->currentWidget(), dlg->pnlCPKLevel);
  EXPECT_EQ(dlg->asgCpkLevel->currentRow(), 1);
  EXPECT_TRUE(dlg->isVisible());
  // Equal boundaries pass.
  dlg->setLevelText("Default=N,LevelCount=4,Limit0=1,Limit1=1,Limit2=1.33");
  dlg->btnOK->click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(setting("CpkLevelString"), "Default=N,LevelCount=4,Limit0=1,Limit1=1,Limit2=1.33");
}

// Trace: Paste is moved first, then the rest in list order. A separator is inserted at row 2,
// moved up to row 1 and unselected, which discards it. Unselecting Paste and moving New down
// leaves Copy, New, Sort, saved as indexes 2, 0, 6.
TEST_F(Options, ContextMenuListsMoveCommandsAndSeparators) {
  setting("PopupMenus", "");  // from an empty menu
  TfrmOptions &d = open();
  // Headings and the commands never offered are missing.
  EXPECT_EQ(Texts(d.asgAvailableItems), QStringList({"New", "Copy", "Paste", "Sort"}));
  d.asgAvailableItems->setCurrentCell(2, 0);
  d.btnSelectClick();
  d.btnSelectAllClick();
  EXPECT_EQ(Texts(d.asgSelectedItems), QStringList({"Paste", "New", "Copy", "Sort"}));
  EXPECT_EQ(d.asgAvailableItems->rowCount(), 0);
  d.asgSelectedItems->setCurrentCell(2, 0);
  d.btnInsertSeparatorClick();
  EXPECT_EQ(Texts(d.asgSelectedItems), QStringList({"Paste", "New", "- - -", "Copy", "Sort"}));
  d.btnMoveUpClick();
  EXPECT_EQ(d.asgSelectedItems->currentRow(), 1);
  // A separator moved back is simply dropped.
  d.btnUnselectClick();
  EXPECT_EQ(Texts(d.asgSelectedItems), QStringList({"Paste", "New", "Copy", "Sort"}));
  EXPECT_EQ(d.asgAvailableItems->rowCount(), 0);
  // "< - - -" deletes separators only.
  d.asgSelectedItems->setCurrentCell(0, 0);
  // Row 0 is Paste, not a separator, so the row count stays at 4.
  d.btnDeleteSeparatorClick();
  EXPECT_EQ(d.asgSelectedItems->rowCount(), 4);
  d.btnUnselectClick();
  EXPECT_EQ(Texts(d.asgAvailableItems), QStringList({"Paste"}));
  // After unselecting row 0, the current row is New at row 0. Moving it down swaps it with Copy.
  d.btnMoveDownClick();
  EXPECT_EQ(Texts(d.asgSelectedItems), QStringList({"Copy", "New", "Sort"}));
  d.btnOK->click();
  EXPECT_EQ(setting("PopupMenus"), "2,0,6");
  // The list is emptied after the save. The value already written is unaffected.
  d.btnUnselectAllClick();
  EXPECT_EQ(d.asgSelectedItems->rowCount(), 0);
}

// The dialog works on the real window's actions. ApplyOptionsChanged must be called after OK for
// the workbook and popup menu to change.
TEST_F(Options, MainWindowAppliesTheSettingsAfterOK) {
  setting("PopupMenus", "");  // from an empty menu
  TfrmMain w;
  w.NewWorkbook();
  TfrmOptions d;
  d.setActions(w.actionList());
  d.show();
  d.cboPrecision->setCurrentIndex(1);
  // Row 0 of the available list is the first action of the window's list, which the popup is then
  // expected to hold alone.
  d.asgAvailableItems->setCurrentCell(0, 0);
  d.btnSelectClick();
  d.btnOK->click();
  w.ApplyOptionsChanged();
  EXPECT_EQ(w.workbook()->precision(), 1);
  ASSERT_EQ(w.dataWindow()->popupMenu()->actions().size(), 1);
  EXPECT_EQ(w.dataWindow()->popupMenu()->actions()[0], w.actionList()[0]);
  ::Run().modified = false;
}

// Every page is grabbed in both languages. The test fails only if a picture cannot be saved.
TEST_F(Options, PicturesOfTheFourPages) {
  for (const char *language : {"English", "ChineseGB"}) {
    useLanguage(language);
    TfrmMain w;
    TfrmOptions d;
    d.setActions(w.actionList());
    d.show();
    for (int page = 0; page < 4; ++page) {
      d.showPage(page);
      // Page index 2 is the context-menu page. Six selections fill its selected list before the
      // grab.
      if (page == 2)
        for (int i = 0; i < 6; ++i) d.btnSelectClick();
      // Pending events run so that page switches and list changes are drawn before grab.
      QApplication::processEvents();
      const QString file =
          TestOutputFile(QStringLiteral("options-%1-page%2.png").arg(language).arg(page + 1));
      EXPECT_TRUE(d.grab().save(file)) << file.toStdString();
    }
  }
}
