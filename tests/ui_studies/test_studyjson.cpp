// The study windows and varomet-cli print the same JSON for the same study sheet: the window reads
// the sheet in memory, the command line the saved project.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "../common/clirun.h"
#include "../common/englishtexts.h"
#include "analysis/studyanalyses.h"
#include "analysis/tmsa.h"
#include "analysis/tmsa_lb.h"
#include "app/messages.h"
#include "studyfixture.h"
#include "ui/charts/frmcharts.h"
#include "ui/studies/frmmsa_lbsettings.h"
#include "ui/studies/studycommands.h"
#include "workbook/projectfile.h"
#include "workbook/studyforms.h"

namespace {
// Builds a GRR sheet through the settings dialog with 3 testers, 10 samples, 2 trials, method
// index 1 and tolerance 4.5. btnOKClick adds the sheet and makes it active, so the new sheet is
// read from book.activeSheet() right after. FillGRR then fills its readings. The "pct_tolerance"
// key expected below depends on the tolerance typed here.
Sheet *NewAnovaGRRSheet(Workbook &book) {
  TfrmMSASettings dialog;
  dialog.book = &book;
  dialog.cboTesters->setCurrentText("3");
  dialog.f.cboSampleSize->setCurrentText("10");
  dialog.f.cboTestTimes->setCurrentText("2");
  dialog.cboMethod->setCurrentIndex(1);
  dialog.edtTolerance->setText("4.5");
  dialog.btnOKClick();
  Sheet *s = book.activeSheet();
  FillGRR(*s, 3, 10, 2);
  return s;
}

// Builds a linearity sheet with 4 parts of 5 readings and process variation 6. Row 6 of part p
// takes the reference 2 + 2p, which gives 2, 4, 6 and 8. Reading k is reference + 0.03·((5k + 3p)
// mod 7) − 0.05p. For p = 1 and k = 2 that is 4 + 0.03·6 − 0.05 = 4.13. RecalcLBSheet must run
// after the cells are written so the derived cells match them.
Sheet *NewLinearitySheet(Workbook &book) {
  TfrmMSA_LBSettings dialog;
  dialog.book = &book;
  dialog.f.cboSampleSize->setCurrentText("4");
  dialog.f.cboTestTimes->setCurrentText("5");
  dialog.edtProcessVariation->setText("6");
  dialog.btnOKClick();
  Sheet *l = book.activeSheet();
  for (int p = 0; p < 4; ++p) {
    PutCellValue(*l, LBReadingCol(p), 6, QString::number(2 + 2 * p));
    for (int k = 0; k < 5; ++k)
      PutCellValue(*l, LBReadingCol(p), LBReadingRow(k),
                   QString::number(2 + 2 * p + 0.03 * ((k * 5 + p * 3) % 7) - 0.05 * p));
  }
  RecalcLBSheet(*l);
  return l;
}

// Casts the window's analysis to the expected study type. A null analysis or a type mismatch gives
// an empty object, which the mustHave check then rejects.
template <class Study>
QJsonObject WindowJson(TfrmCharts *w) {
  auto *study = qobject_cast<Study *>(w->analysis());
  return study ? study->resultJson() : QJsonObject{};
}
}  // namespace

// Five study sheets, two of them GRR, are compared one by one: the window's JSON from the sheet in
// memory, and the command line's output from the saved project.
TEST(StudyJson, WindowAndCommandLineGiveIdenticalJson) {
  EnglishTexts english;
  RegisterMSAForms();
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  Sheet *range = NewGRRSheet(book, 3, 10, 3);
  FillGRR(*range, 3, 10, 3);
  Sheet *anova = NewAnovaGRRSheet(book);
  Sheet *linearity = NewLinearitySheet(book);
  Sheet *type1 = NewType1Sheet(book, 30);
  for (int i = 0; i < 30; ++i)
    PutCellValue(*type1, Type1ReadingCol, Type1ReadingRow(i), QString::number(PublishedType1[i]));
  RecalcType1Sheet(*type1);
  Sheet *agreement = NewAgreementSheet(book);
  FillAgreement(*agreement);
  QTemporaryDir dir;
  const QString path = dir.filePath("studies.vnx");
  // The project is saved only after every sheet is filled, so the command line reads the same
  // cells the windows read.
  ASSERT_TRUE(SaveProject(book, path));

  const struct {
    const Sheet *sheet;
    const char *command;
    std::function<TfrmCharts *(const Sheet &)> run;
    std::function<QJsonObject(TfrmCharts *)> json;
    const char *mustHave;  // a key of the study's JSON, so an empty object cannot pass
  } cases[] = {
      {range, "grr", [](const Sheet &s) { return RunGRRStudy(s, nullptr); }, WindowJson<TMSA>, "EV"},
      {anova, "grr", [](const Sheet &s) { return RunGRRStudy(s, nullptr); }, WindowJson<TMSA>,
       "pct_tolerance"},
      {linearity, "linearity", [](const Sheet &s) { return RunLinearityStudy(s, nullptr); },
       WindowJson<TMSA_LB>, "pct_linearity"},
      {type1, "type1", [](const Sheet &s) { return RunType1Study(s, nullptr); }, WindowJson<TType1Study>,
       "cgk"},
      {agreement, "agreement", [](const Sheet &s) { return RunAgreementStudy(s, nullptr); },
       WindowJson<TAgreementStudy>, "all_vs_standard"},
  };
  // The command line addresses a sheet by its index, so the loop finds that index by pointer. The
  // sheet must belong to the book.
  for (const auto &c : cases) {
    int sheet = 0;
    while (sheet < book.sheetCount() && book.sheet(sheet) != c.sheet) ++sheet;
    ASSERT_LT(sheet, book.sheetCount());
    SCOPED_TRACE(std::string(c.command) + " on sheet " + std::to_string(sheet));
    std::unique_ptr<TfrmCharts> w(c.run(*c.sheet));
    // A study that opens no window reports why through the message service, so the last recorded
    // message is printed on failure.
    ASSERT_TRUE(w) << (messages.infos.isEmpty() ? std::string() : messages.infos.last().toStdString());
    const QJsonObject window = c.json(w.get());
    EXPECT_TRUE(window.contains(QLatin1String(c.mustHave)));
    const CliRun cli = RunCli({c.command, "--project", path, "--sheet", QString::number(sheet)});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.constData();
    // The window's JSON is serialised indented and compared byte for byte with stdout, so key
    // order and number formatting must match as well.
    EXPECT_EQ(cli.out, QJsonDocument(window).toJson(QJsonDocument::Indented));
  }
  // The recording service is a local, so it is unregistered before it goes out of scope.
  SetMessageService(nullptr);
}
