#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>

#include "../common/testoutput.h"
#include "app/language.h"
#include "ui/analysis/frmcpklevel.h"
#include "ui/analysis/frmrules.h"

// Renders the rule and grading dialogs with the Simplified Chinese texts into the build tree
// (rules-dialog.png, cpk-level-dialog.png) for a look by eye.
TEST(DialogPictures, RenderRulesAndLevels) {
  LoadLanguageStrings(QStringLiteral(VAROMET_BIN_DIR) + "/ChineseGB.lng");
  TfrmRules rules;
  rules.setRules("R0,R1-1-3,R5-4-3-1", true, true);
  rules.show();
  const QImage rulesImage = rules.grab().toImage();
  TfrmCpkLevel levels;
  levels.setLevelText(QString());
  levels.show();
  const QImage levelsImage = levels.grab().toImage();
  ClearLanguageStrings();
  ASSERT_FALSE(rulesImage.isNull());
  EXPECT_GE(rulesImage.width(), 700);
  EXPECT_TRUE(rulesImage.save(TestOutputFile(QStringLiteral("rules-dialog.png"))));
  EXPECT_TRUE(levelsImage.save(TestOutputFile(QStringLiteral("cpk-level-dialog.png"))));
}
