// A language switch relabels the study sheets: the labels the forms wrote follow the new
// language, while readings, settings and labels the user typed stay as they are.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "mainwindowfixture.h"
#include "studyfixture.h"
#include "ui/common/languagemenu.h"
#include "ui/data/frmdata.h"
#include "ui/studies/frmmsa_lbsettings.h"
#include "workbook/studyforms.h"

namespace {
using Texts = QHash<QPair<int, int>, QString>;

Texts AllTexts(const Sheet &s) {
  Texts out;
  for (int c = 0; c < s.usedColCount(); ++c)
    for (int r = 0; r < s.usedRowCount(); ++r)
      if (!s.text(c, r).isEmpty()) out.insert({c, r}, s.text(c, r));
  return out;
}

struct RelabelTest : ProgramFolderFixture {
  void TearDown() override {
    TLanguageMenu::instance()->SelectLanguage("English");
    ProgramFolderFixture::TearDown();
  }
};
}  // namespace

TEST_F(RelabelTest, StudySheetLabelsFollowTheLanguageAndKeepWhatTheUserTyped) {
  RegisterMSAForms();
  Workbook book;
  TfrmData data(nullptr, &book);
  Sheet *grr = NewGRRSheet(book, 2, 3, 2);
  TfrmMSA_LBSettings lbDialog;
  lbDialog.book = &book;
  lbDialog.f.cboSampleSize->setCurrentText("3");
  lbDialog.f.cboTestTimes->setCurrentText("2");
  lbDialog.btnOKClick();
  Sheet *lb = book.activeSheet();
  Sheet *type1 = NewType1Sheet(book, 5);
  Sheet *agreement = NewAgreementSheet(book);
  ASSERT_TRUE(grr && lb && type1 && agreement);
  // What the user typed: readings, a reference, a rating, and a label of their own.
  SetCellText(*grr, GRRReadingCol(0), GRRReadingRow(0, 2, 0), "0.29");
  SetCellText(*lb, LBReadingCol(1), 6, "5.5");
  SetCellText(*type1, Type1ReadingCol, Type1ReadingRow(2), "-3.98");
  SetCellText(*agreement, AgreementPartCol(0), AgreementStandardRow, "Yes");
  SetCellText(*grr, 1, 1, "Our ref.");
  SetCellText(*agreement, 1, AgreementStandardRow, "Master");
  book.setModified(false);
  const QList<Sheet *> sheets{grr, lb, type1, agreement};
  QList<Texts> english;
  for (Sheet *s : sheets) english << AllTexts(*s);

  TLanguageMenu::instance()->SelectLanguage("ChineseGB");
  // Labels the forms wrote, in Simplified Chinese, numbered ones too.
  const struct {
    Sheet *sheet;
    int col, row;
    const char *key;
    int number;
  } labels[] = {{grr, 1, 5, "Tester", 1},
                {grr, 3, 5, "Sample", 1},
                {grr, 2, 9, "RangeValue", 0},
                {grr, 9, 1, "GRRMethod", 0},
                {grr, 4, 1, "Analyst", 0},
                {lb, LBReadingCol(0), 7, "LBMeasured", 0},
                {lb, 1, 6, "LBReferenceValue", 0},
                {type1, Type1ReadingCol, 5, "Type1Reading", 0},
                {type1, 7, 1, "Type1Reference", 0},
                {agreement, 1, 8, "Tester", 1},
                {agreement, 1, 4, "AgreementCategories", 0}};
  for (const auto &l : labels) {
    const QString want = l.number ? LangText(l.key) + ' ' + QString::number(l.number) : LangText(l.key);
    EXPECT_EQ(l.sheet->text(l.col, l.row).toStdString(), want.toStdString()) << l.key;
    EXPECT_NE(want, english[int(sheets.indexOf(l.sheet))].value({l.col, l.row})) << l.key;
  }
  // Every other cell as it was: readings, settings, figures and the user's own labels.
  for (int i = 0; i < sheets.size(); ++i) {
    const Texts now = AllTexts(*sheets[i]);
    EXPECT_EQ(now.keys().size(), english[i].keys().size()) << i;
    for (auto it = english[i].constBegin(); it != english[i].constEnd(); ++it) {
      const bool isLabel = std::any_of(std::begin(labels), std::end(labels), [&](const auto &l) {
        return l.sheet == sheets[i] && l.col == it.key().first && l.row == it.key().second;
      });
      if (isLabel || now.value(it.key()) == it.value()) continue;
      // A changed cell must hold a label of the form, not a value.
      const Sheet &s = *sheets[i];
      EXPECT_TRUE(s.style(it.key().first, it.key().second).fontStyle & fsBold)
          << i << " (" << it.key().first << ',' << it.key().second << ") " << it.value().toStdString()
          << " -> " << now.value(it.key()).toStdString();
    }
  }
  EXPECT_EQ(grr->text(1, 1).toStdString(), "Our ref.");
  EXPECT_EQ(agreement->text(1, AgreementStandardRow).toStdString(), "Master");
  EXPECT_EQ(grr->text(GRRReadingCol(0), GRRReadingRow(0, 2, 0)).toStdString(), "0.29");
  EXPECT_EQ(grr->text(5, 1).toStdString(), "Ann");
  EXPECT_FALSE(book.isModified());  // labels are not saved: nothing to save

  // And back: every cell exactly as before.
  TLanguageMenu::instance()->SelectLanguage("English");
  for (int i = 0; i < sheets.size(); ++i) EXPECT_EQ(AllTexts(*sheets[i]), english[i]) << i;
}
