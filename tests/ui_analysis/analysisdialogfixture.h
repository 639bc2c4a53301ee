#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <QWidget>
#include <memory>

#include "../ui_main/mainwindowfixture.h"
#include "ui/analysis/frmsettings.h"
#include "ui/charts/frmcharts.h"
#include "ui/common/languagemenu.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

// English program folder, a workbook, and a settings dialog with a rule editor that records
// instead of opening the rule dialog.
struct AnalysisDialogTest : ProgramFolderFixture {
  Workbook book;
  std::unique_ptr<TfrmSettings> dlg;
  QStringList editedRules;
  QString ruleAnswer = QStringLiteral("R2-9");

  void SetUp() override {
    ProgramFolderFixture::SetUp();
    dlg = std::make_unique<TfrmSettings>();
    dlg->ruleEditor = [this](const QString &text, bool) {
      editedRules << text;
      return ruleAnswer;
    };
  }
  void TearDown() override {
    QList<QPointer<TfrmCharts>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *c = qobject_cast<TfrmCharts *>(w)) windows << c;
    for (const QPointer<TfrmCharts> &w : windows) delete w.data();
    dlg.reset();
    ProgramFolderFixture::TearDown();
  }
  // A single-header sheet: row 0 titles, data from row 1; columns given top to bottom.
  Sheet *singleSheet(const QStringList &titles, const QList<QStringList> &columns) {
    Sheet *s = AddSingleTitleSheet(book);
    fill(s, titles, columns, 1);
    return s;
  }
  Sheet *multiSheet(const QStringList &titles, const QList<QStringList> &specs,
                    const QList<QStringList> &columns) {
    Sheet *s = AddMultiTitleSheet(book);
    fill(s, titles, columns, 4);
    for (int c = 0; c < specs.size(); ++c)
      for (int r = 0; r < specs[c].size(); ++r) s->setText(c, r + 1, specs[c][r]);
    return s;
  }
  static void fill(Sheet *s, const QStringList &titles, const QList<QStringList> &columns, int firstRow) {
    for (int c = 0; c < titles.size(); ++c) s->setText(c, 0, titles[c]);
    for (int c = 0; c < columns.size(); ++c)
      for (int r = 0; r < columns[c].size(); ++r) s->setText(c, firstRow + r, columns[c][r]);
  }
  void prepare(Sheet *s, int kind, const QString &caption = QStringLiteral("Xbar-R Chart(&X)...")) {
    dlg->prepare(&book, s, caption, kind);
  }
  QString cell(int row, int col) const { return dlg->cellText(row, col); }
  bool editable(int row, int col) const {
    const QTableWidgetItem *i = dlg->asgSelectedColumns->item(row, col);
    return i && (i->flags() & Qt::ItemIsEditable);
  }
  int itemRows() const { return dlg->asgSelectedColumns->rowCount() - 2; }
  // Twelve numbers 10.0 ... 12.2.
  static QStringList numbers(int count, double start = 10.0, double step = 0.2) {
    QStringList v;
    for (int i = 0; i < count; ++i) v << QString::number(start + step * i * ((i % 3) - 1), 'f', 2);
    return v;
  }
};

// The chart windows on screen.
inline QList<TfrmCharts *> OpenChartWindows() {
  QList<TfrmCharts *> out;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *c = qobject_cast<TfrmCharts *>(w); c && c->isVisible()) out << c;
  return out;
}

// The page of `w` as a picture in English and in Simplified Chinese (NAME.png, NAME-zh.png) for the
// user guide, when VAROMET_PICTURE_DIR names a folder.
inline void SaveGuidePictures(TfrmCharts *w, const QString &name) {
  const QString dir = qEnvironmentVariable("VAROMET_PICTURE_DIR");
  if (dir.isEmpty()) return;
  w->resize(1000, 720);
  EXPECT_TRUE(w->SaveChartAsPicture(dir + "/" + name + ".png"));
  TLanguageMenu::instance()->SelectLanguage("ChineseGB");
  EXPECT_TRUE(w->SaveChartAsPicture(dir + "/" + name + "-zh.png"));
  TLanguageMenu::instance()->SelectLanguage("English");
}
