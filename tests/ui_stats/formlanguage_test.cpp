/*
 * Writes a small language file into a temporary folder, makes it the active language and builds
 * the rules and grading dialogs to check that their captions come from its form sections. The
 * program folder and active language name are shared process state, so the test saves both first
 * and restores them at the end.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/language.h"
#include "app/runstate.h"
#include "ui/analysis/frmcpklevel.h"
#include "ui/analysis/frmrules.h"

// The form sections of a language file re-caption the dialogs, including the column titles
// and messages the dialogs keep in hidden labels, and the rule texts follow [General].
TEST(DialogLanguage, FormSectionsOverrideTheChineseCaptions) {
  QTemporaryDir dir;
  QFile f(dir.path() + "/Test.lng");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(
      "[General]\nR1=[n] point(s) beyond [m] sigma\n"
      "[frmRules]\nCaption=Special-cause rules\nlblRuleID.Caption=Rule\n"
      "lblRuleNow.Caption=Current rule\nlblRuleBy.Caption=Standard rule\n"
      "lblUseRuleFirst.Caption=Please enable this rule first.\nbtnOK.Caption=&OK\n"
      "[frmCpkLevel]\nCaption=Cpk grading levels\nrbCustomCpkLevel.Caption=Custom\n"
      "lblBoundary.Caption=Boundary\nlblAction.Caption=Action\n");
  f.close();
  // Saved before they are changed so that later tests in the same process see the old folder and
  // language again.
  const QString oldFolder = ProgramFolder();
  const QString oldName = ActiveLanguageName();
  SetProgramFolders(dir.path(), dir.path());
  SetActiveLanguageName("Test");
  LoadLanguageStrings(dir.path() + "/Test.lng");

  TfrmRules rules;
  // Row 1 is R1: column 1 fills the [n] and [m] of the [General] R1 text with this code's
  // parameters 2 and 3, while column 2 shows the template with its placeholders unfilled.
  rules.setRules("R1-2-3", true, true);
  rules.show();
  EXPECT_EQ(rules.windowTitle(), "Special-cause rules");
  EXPECT_EQ(rules.vstList->headerItem()->text(0), "Rule");
  EXPECT_EQ(rules.vstList->headerItem()->text(2), "Standard rule");
  EXPECT_EQ(rules.lblUseRuleFirst->text(), "Please enable this rule first.");
  EXPECT_EQ(rules.btnOK->text(), "&OK");
  EXPECT_EQ(rules.vstList->topLevelItem(1)->text(1), "2 point(s) beyond 3 sigma");
  EXPECT_EQ(rules.vstList->topLevelItem(1)->text(2), "[n] point(s) beyond [m] sigma");

  TfrmCpkLevel levels;
  levels.show();
  EXPECT_EQ(levels.windowTitle(), "Cpk grading levels");
  EXPECT_EQ(levels.rbCustomCpkLevel->text(), "Custom");
  EXPECT_EQ(levels.asgCpkLevel->horizontalHeaderItem(0)->text(), "Boundary");
  EXPECT_EQ(levels.asgCpkLevel->horizontalHeaderItem(3)->text(), "Action");

  // The strings are cleared before the name and folders are restored, so no override from Test.lng
  // outlives the test.
  ClearLanguageStrings();
  SetActiveLanguageName(oldName);
  SetProgramFolders(oldFolder, oldFolder);
}
