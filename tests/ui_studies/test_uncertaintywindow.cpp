// The uncertainty window reads the study sheets of the open workbook; its figures must be the
// command line's for the same sheets and inputs, and its report must be written.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>

#include "../common/clirun.h"
#include "../common/englishtexts.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "studyfixture.h"
#include "ui/reports/frmreport.h"
#include "ui/studies/frmuncertainty.h"
#include "workbook/projectfile.h"

namespace {
// findText returns −1 for a missing caption, which clears the selection. The ASSERT_GT checks
// catch that, and also index 0, which the screenshot step later uses to leave the type-1 sheet
// out.
void Choose(QComboBox *combo, const QString &caption) { combo->setCurrentIndex(combo->findText(caption)); }

// Looks up a component by its source key in the command line's JSON. It returns NaN when the
// component is absent, so the isfinite checks fail and EXPECT_DOUBLE_EQ never matches.
double Component(const QJsonObject &o, UncertaintySource source) {
  for (const QJsonValue &c : o["components"].toArray())
    if (c["source"].toString() == QLatin1String(UncertaintySourceKey(source))) return c["u"].toDouble();
  return NAN;
}
}  // namespace

TEST(UncertaintyWindow, FiguresEqualTheCommandLineAndTheReportIsWritten) {
  EnglishTexts english;
  RegisterMSAForms();
  QTemporaryDir config;
  // Program files come from the build folder, with a temporary config folder, so the sample
  // project and the language files can be found.
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  // The sample project provides the "GRR Diameter" and "Linearity Height" sheets. The type-1 sheet
  // is added to it.
  ASSERT_TRUE(OpenProject(book, QStringLiteral(VAROMET_BIN_DIR "/Sample.vnx")));
  Sheet *type1 = NewType1Sheet(book, 50);
  for (int i = 0; i < 50; ++i)
    PutCellValue(*type1, Type1ReadingCol, Type1ReadingRow(i), QString::number(PublishedType1[i]));
  RecalcType1Sheet(*type1);
  QTemporaryDir dir;
  const QString path = dir.filePath("u.vnx");
  // The project is saved with the new type-1 sheet so that the command line sees the same three
  // sheets.
  ASSERT_TRUE(SaveProject(book, path));

  TfrmUncertainty w;
  w.book = &book;
  // fillSheets fills the sheet combos from w.book, so it must run after the book is set.
  w.fillSheets();
  Choose(w.cboType1Sheet, type1->caption());
  Choose(w.cboGRRSheet, "GRR Diameter");
  Choose(w.cboLinearitySheet, "Linearity Height");
  ASSERT_GT(w.cboType1Sheet->currentIndex(), 0);
  ASSERT_GT(w.cboGRRSheet->currentIndex(), 0);
  ASSERT_GT(w.cboLinearitySheet->currentIndex(), 0);
  w.edtUSL->setText("25.5");
  w.edtLSL->setText("24.5");
  w.edtCalibration->setText("0.002");
  w.edtTemperature->setText("0.0008");
  w.edtObject->setText("0.0005");
  ASSERT_TRUE(w.calculate()) << (messages.infos.isEmpty() ? "" : messages.infos.last().toStdString());
  ASSERT_TRUE(w.result);
  const UncertaintyBudget &b = w.result->budget;

  // The same sheets, limits and extra components are passed as flags, so the two budgets must come
  // out equal.
  const CliRun cli =
      RunCli({"uncertainty", "--project", path, "--type1-sheet", type1->caption(), "--grr-sheet",
              "GRR Diameter", "--linearity-sheet", "Linearity Height", "--usl", "25.5", "--lsl", "24.5",
              "--calibration", "0.002", "--temperature", "0.0008", "--object", "0.0005"});
  ASSERT_EQ(cli.exitCode, 0) << cli.err.constData();
  const QJsonObject o = cli.json();
  // The component counts must match before each window component is found by its source.
  ASSERT_EQ(o["components"].toArray().size(), qsizetype(b.components.size()));
  for (const UncertaintyComponent &c : b.components)
    EXPECT_DOUBLE_EQ(c.u, Component(o, c.source)) << UncertaintySourceKey(c.source);
  EXPECT_DOUBLE_EQ(b.uSystem, o["u_ms"].toDouble());
  EXPECT_DOUBLE_EQ(b.expandedProcess, o["U_mp"].toDouble());
  EXPECT_DOUBLE_EQ(b.qSystem, o["q_ms"].toDouble());
  EXPECT_DOUBLE_EQ(b.qProcess, o["q_mp"].toDouble());
  EXPECT_EQ(b.processCapable, o["mp_capable"].toBool());
  // conformLow is the first bound of the "conforming" zone array.
  EXPECT_DOUBLE_EQ(b.conformLow, o["zones"]["conforming"][0].toDouble());
  // Type-1, GRR and linearity all reached the budget, and the tables show every component.
  EXPECT_TRUE(std::isfinite(Component(o, UncertaintySource::RepeatabilityReference)));
  EXPECT_TRUE(std::isfinite(Component(o, UncertaintySource::Reproducibility)));
  EXPECT_TRUE(std::isfinite(Component(o, UncertaintySource::Linearity)));
  // The budget table has one row per component, in budget order, and its first cell is the
  // source's caption.
  EXPECT_EQ(w.tblBudget->rowCount(), int(b.components.size()));
  EXPECT_EQ(w.tblBudget->item(0, 0)->text(), UncertaintySourceText(b.components[0].source));

  // The report: written to Excel and PDF.
  std::unique_ptr<TfrmReport> report(w.btnReportClick(false));
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->sheet.hasPictures());
  bool titled = false;
  // Row 1 of the report is scanned across all columns for the title, since its column is not
  // fixed.
  for (int c = 0; c < report->sheet.colCount(); ++c)
    titled = titled || report->sheet.cell(c, 1).text == LangText("UncReportTitle");
  EXPECT_TRUE(titled);
  EXPECT_TRUE(report->exportXlsx(dir.filePath("u.xlsx")));
  EXPECT_TRUE(report->exportPdf(dir.filePath("u.pdf")));
  // Both files must exceed 1000 bytes, which shows they hold content and are not just created.
  EXPECT_GT(QFileInfo(dir.filePath("u.xlsx")).size(), 1000);
  EXPECT_GT(QFileInfo(dir.filePath("u.pdf")).size(), 1000);

  if (!Pictures().isEmpty()) {
    // The guide's picture: the sample's gauge R&R and linearity with the resolution typed.
    w.cboType1Sheet->setCurrentIndex(0);
    w.edtResolution->setText("0.001");
    for (const char *language : {"English", "ChineseGB"}) {
      SetActiveLanguageName(QString::fromLatin1(language));
      // The language file is reloaded after the name changes, and the window is calculated again
      // so its texts follow.
      LoadLanguageStrings(::Run().languageFile());
      w.show();
      w.resize(1240, 720);
      ASSERT_TRUE(w.calculate());
      w.grab().save(QDir(Pictures())
                        .filePath(QLatin1String(language) == QLatin1String("English")
                                      ? "uncertainty.png"
                                      : "uncertainty-zh.png"));
      w.hide();
    }
    report->resize(1200, 900);
    report->show();
    report->grab().save(QDir(Pictures()).filePath("uncertainty-report.png"));
  }
  SetMessageService(nullptr);
}

// A sheet that is not a study, a bad number or a lone limit: a message, the last result kept.
TEST(UncertaintyWindow, BadInputIsRefusedAndChangesNothing) {
  EnglishTexts english;
  RecordingMessageService messages;
  SetMessageService(&messages);
  Workbook book;
  ASSERT_TRUE(OpenProject(book, QStringLiteral(VAROMET_BIN_DIR "/Sample.vnx")));
  TfrmUncertainty w;
  w.book = &book;
  w.fillSheets();
  // No study chosen: repeatability is missing.
  EXPECT_FALSE(w.calculate());
  EXPECT_EQ(messages.infos.last(), LangText("UncNoRepeatability"));
  Choose(w.cboGRRSheet, "GRR Diameter");
  // A GRR sheet and a tolerance give a first valid result, which the refused inputs below must
  // leave untouched.
  w.edtTolerance->setText("1");
  ASSERT_TRUE(w.calculate());
  const double before = w.result->budget.uProcess;
  const struct {
    QLineEdit *edit;
    const char *text;
    QString message;
  } cases[] = {{w.edtCalibration, "0,00x", LangText("InvalidData")},
               {w.edtUSL, "25.5", LangText("UncLimitsTogether")},
               {w.edtK, "-1", LangText("UncBadInput")},
               {w.edtTemperature, "-0.1", LangText("UncBadInput")}};
  for (const auto &c : cases) {
    const QString old = c.edit->text();
    c.edit->setText(c.text);
    EXPECT_FALSE(w.calculate()) << c.text;
    EXPECT_TRUE(messages.infos.last().startsWith(c.message)) << messages.infos.last().toStdString();
    EXPECT_DOUBLE_EQ(w.result->budget.uProcess, before);
    // The old text is restored so that each case tests a single bad field.
    c.edit->setText(old);
  }
  SetMessageService(nullptr);
}
