/*
 * Tests the rule selection dialog and its parameter editor. Rule codes are an R and a rule number
 * followed by dash-separated parameters, such as R5-3-2-2. The second flag of setRules chooses the
 * nine-rule list (true) or the four-rule list (false), and the third decides whether rules may be
 * changed. SelectRules and the modal tests queue their dialog actions with WhenModal before the
 * call that opens the dialog.
 */
#include "ui/analysis/frmrules.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app/language.h"
#include "app/messages.h"
#include "stats/ruleresulttext.h"
#include "ui/analysis/frmrulemodify.h"

namespace {

// Runs `action` on the next modal dialog of type T once it is shown.
template <typename T>
void WhenModal(std::function<void(T *)> action) {
  // The zero-delay timer runs the action only once an event loop spins, which is inside the modal
  // dialog's exec. If the wrong dialog or none is active, the test records a failure and closes
  // whatever modal is open, so exec returns and the test does not hang.
  QTimer::singleShot(0, [action] {
    T *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
    if (!dlg) {
      ADD_FAILURE() << "expected dialog not shown";
      if (QWidget *w = QApplication::activeModalWidget()) w->close();
      return;
    }
    action(dlg);
  });
}

QStringList Ids(const TfrmRules &dlg) {
  QStringList ids;
  // Column 0 holds the bare rule id, such as "R1", without parameters.
  for (int i = 0; i < dlg.vstList->topLevelItemCount(); ++i) ids << dlg.vstList->topLevelItem(i)->text(0);
  return ids;
}

}  // namespace

// Check a rule, change a parameter in the modify dialog, OK: the new text comes back.
TEST(SelectRules, CheckModifyAndAccept) {
  ScopedMessageRecorder messages;
  WhenModal<TfrmRules>([](TfrmRules *dlg) {
    EXPECT_TRUE(dlg->btnModify->isVisible());
    dlg->vstList->topLevelItem(2)->setCheckState(0, Qt::Checked);  // R2-9
    dlg->vstList->setCurrentItem(dlg->vstList->topLevelItem(1));   // R1-1-3
    // Queued before btnModify is clicked, so it runs inside the modify dialog's own loop. R1-1-3
    // has two parameters, so edtV3 stays hidden; " 2 " is taken as 2, giving R1-2-3.
    WhenModal<TfrmRuleModify>([](TfrmRuleModify *mod) {
      EXPECT_TRUE(mod->edtV2->isVisible());
      EXPECT_FALSE(mod->edtV3->isVisible());
      EXPECT_EQ(mod->edtV1->text(), "1");
      EXPECT_EQ(mod->edtV2->text(), "3");
      mod->edtV1->setText(" 2 ");
      mod->btnOK->click();
    });
    dlg->btnModify->click();
    EXPECT_EQ(dlg->vstList->topLevelItem(1)->text(1), RuleDescription("R1-2-3"));
    dlg->btnOK->click();
  });
  // The result keeps R0, the edited R1-2-3 and the newly checked R2-9.
  EXPECT_EQ(SelectRules("R0,R1-1-3", true, true), "R0,R1-2-3,R2-9");
  EXPECT_TRUE(messages.recorder.infos.isEmpty());
}

TEST(SelectRules, CancelKeepsTheOldText) {
  WhenModal<TfrmRules>([](TfrmRules *dlg) {
    dlg->vstList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    dlg->btnClose->click();
  });
  // Closing throws away the unchecked R0, and the input text comes back unchanged.
  EXPECT_EQ(SelectRules("R0,R5-4-3-1", true, true), "R0,R5-4-3-1");
}

TEST(TfrmRules, ListsAndReadOnlyMode) {
  TfrmRules dlg;
  // Attribute list: four rules starting with R1; codes outside it are dropped.
  dlg.setRules("R0,R3-7,R8-8-1", false, true);
  // The four-rule list drops R0 and R8-8-1 but keeps R3-7 checked.
  EXPECT_EQ(Ids(dlg), (QStringList{"R1", "R2", "R3", "R4"}));
  // R1 heads the list and can be edited once checked.
  dlg.vstList->topLevelItem(0)->setCheckState(0, Qt::Checked);
  dlg.vstList->setCurrentItem(dlg.vstList->topLevelItem(0));
  WhenModal<TfrmRuleModify>([](TfrmRuleModify *mod) {
    mod->edtV2->setText("2");
    mod->btnOK->click();
  });
  dlg.btnModifyClick();
  dlg.btnOKClick();
  // The four-rule output has no R0; only checked rules with their parameters are written.
  EXPECT_EQ(dlg.ruleText(), "R1-1-2,R3-7");

  dlg.setRules("R0,R2-9", true, false);
  EXPECT_EQ(Ids(dlg).size(), 9);
  dlg.show();
  EXPECT_FALSE(dlg.btnModify->isVisible());
  // In read-only mode the check is reverted, and the result equals the input.
  dlg.vstList->topLevelItem(3)->setCheckState(0, Qt::Checked);  // refused
  EXPECT_EQ(dlg.vstList->topLevelItem(3)->checkState(0), Qt::Unchecked);
  dlg.btnOKClick();
  EXPECT_EQ(dlg.ruleText(), "R0,R2-9");
}

TEST(TfrmRules, ModifyNeedsParametersAndAnEnabledRule) {
  ScopedMessageRecorder messages;
  TfrmRules dlg;
  dlg.setRules("R0", true, true);
  dlg.vstList->setCurrentItem(dlg.vstList->topLevelItem(0));
  dlg.btnModifyClick();
  dlg.vstList->setCurrentItem(dlg.vstList->topLevelItem(4));
  dlg.btnModifyClick();
  // Row 0 (R0) has no parameters, and row 4 is unchecked. Each refusal adds one message, in that
  // order, taken from the hidden labels.
  EXPECT_EQ(messages.recorder.infos, (QStringList{dlg.lblNoVarInRule->text(), dlg.lblUseRuleFirst->text()}));
}

// The table gives, for each rule, whether its second and third parameter fields are shown; the
// first is always shown. The rest checks input filtering and validation: an invalid value keeps
// the dialog open and the code unchanged.
TEST(TfrmRuleModify, ParametersPerRuleAndValidation) {
  ScopedMessageRecorder messages;
  TfrmRuleModify dlg;
  const struct {
    const char *code;
    bool m, k;
  } cases[] = {{"R1-1-3", true, false},  {"R2-9", false, false},   {"R3-6", false, false},
               {"R4-14", false, false},  {"R5-3-2-2", true, true}, {"R6-5-4-1", true, true},
               {"R7-15-1", true, false}, {"R8-8-1", true, false}};
  for (const auto &c : cases) {
    dlg.setRuleCode(c.code);
    dlg.show();
    EXPECT_TRUE(dlg.edtV1->isVisible()) << c.code;
    EXPECT_EQ(dlg.edtV2->isVisible(), c.m) << c.code;
    EXPECT_EQ(dlg.edtV3->isVisible(), c.k) << c.code;
    dlg.hide();
  }
  dlg.setRuleCode("R5-3-2-2");
  dlg.show();
  // Integer key filter: letters and a second sign are refused.
  dlg.edtV1->clear();
  QTest::keyClicks(dlg.edtV1, "a1x2");
  // Only digits get through the key filter, so "a1x2" becomes 12; this 12 is the first parameter
  // of the final code.
  EXPECT_EQ(dlg.edtV1->text(), "12");
  dlg.edtV2->setText("two");
  dlg.btnOKClick();
  EXPECT_EQ(messages.recorder.infos.value(0), dlg.lblInvalidData->text());
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.ruleCode(), "R5-3-2-2");
  dlg.edtV2->setText("-2");  // would shift the parameters of the code
  dlg.btnOKClick();
  EXPECT_EQ(messages.recorder.infos.size(), 2);
  EXPECT_TRUE(dlg.isVisible());
  dlg.edtV2->setText("4");
  dlg.btnOKClick();
  // 12 typed above, 4 set here, and the third parameter 2 left as it was.
  EXPECT_EQ(dlg.ruleCode(), "R5-12-4-2");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}
