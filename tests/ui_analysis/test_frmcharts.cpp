#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <memory>

#include "../common/testoutput.h"
#include "analysis/tchartv.h"
#include "analysisdialogfixture.h"
#include "app/language.h"
#include "charts/tchartpage.h"
#include "ui/analysis/dispatch.h"
#include "ui/charts/frmresulttable.h"
#include "ui/common/languagemenu.h"
#include "ui/data/frmdata.h"
#include "ui/main/frmmain.h"
#include "ui/reports/frmreport.h"
#include "ui/reports/reportcommands.h"

namespace {
struct ChartWindowTest : AnalysisDialogTest {
  TfrmCharts *openXR() {
    Sheet *s = singleSheet({"Diameter"}, {numbers(25)});
    prepare(s, 4);
    dlg->sbtnAddOneClick();
    dlg->rbOneChartEachItem->setChecked(true);
    QList<TfrmCharts *> windows;
    EXPECT_TRUE(DispatchAnalysis(*dlg, &windows));
    return windows.value(0);
  }
};
}  // namespace

TEST_F(ChartWindowTest, SaveAsWritesByExtensionAndReportsWhatItCannotWrite) {
  TfrmCharts *w = openXR();
  ASSERT_TRUE(w);
  for (const char *ext : {"png", "bmp", "jpg", "svg", "pdf"}) {
    SCOPED_TRACE(ext);
    const QString path = dir.filePath(QStringLiteral("chart.") + ext);
    w->savePathPicker = [&] { return path; };
    w->mnuSaveAs->trigger();
    EXPECT_GT(QFileInfo(path).size(), 1000);
  }
  const QImage png(dir.filePath("chart.png"));
  EXPECT_EQ(png.size(), w->page()->size().toSize());
  EXPECT_TRUE(messages.recorder.infos.isEmpty());
  // No writer for this name: nothing written, and the user is told.
  const QString gif = dir.filePath("chart.gif");
  EXPECT_FALSE(w->SaveChartAsPicture(gif));
  EXPECT_FALSE(QFile::exists(gif));
  ASSERT_EQ(messages.recorder.infos.size(), 1);
  EXPECT_TRUE(messages.recorder.infos[0].startsWith(LangText("SaveFileFailed")));
}

TEST_F(ChartWindowTest, BackgroundColourIsSavedAndUsedByTheNextWindow) {
  TfrmCharts *w = openXR();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->page()->backgroundColour(), QColor(Qt::white));
  w->colourPicker = [](const QColor &) { return QColor(255, 255, 200); };
  w->mnuBackColor->trigger();
  EXPECT_EQ(w->page()->backgroundColour(), QColor(255, 255, 200));
  EXPECT_EQ(setting("ChartColor"), QString::number(255 + 255 * 256 + 200 * 65536));
  TfrmCharts *next = openXR();
  EXPECT_EQ(next->page()->backgroundColour(), QColor(255, 255, 200));
  // A value that is no colour gives white.
  EXPECT_EQ(TfrmCharts::ColourFromSetting("blue"), QColor(Qt::white));
}

TEST_F(ChartWindowTest, TitlePrintAndClose) {
  TfrmCharts *w = openXR();
  ASSERT_TRUE(w);
  messages.recorder.inputAnswers << QStringLiteral("Line 3 diameters");
  w->mnuChangeTitle->trigger();
  EXPECT_EQ(w->page()->title(), QStringLiteral("Line 3 diameters"));

  int asked = 0;
  const QString pdf = dir.filePath("printed.pdf");
  w->printerPicker = [&]() -> QPrinter * {
    ++asked;
    auto *p = new QPrinter(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(pdf);
    return p;
  };
  messages.recorder.answers << mrNo;
  w->mnuPrint->trigger();
  EXPECT_EQ(messages.recorder.questions.value(messages.recorder.questions.size() - 1), LangText("IfPrint"));
  EXPECT_EQ(asked, 0);
  messages.recorder.answers << mrYes;
  w->mnuPrint->trigger();
  EXPECT_EQ(asked, 1);
  EXPECT_GT(QFileInfo(pdf).size(), 1000);

  QPointer<TChartV> analysis = w->analysisAs<TChartV>();
  QPointer<TfrmCharts> window = w;
  ASSERT_TRUE(analysis);
  w->btnCloseClick();
  EXPECT_TRUE(analysis.isNull());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

// The main window's commands open the dialog for their kind; a sheet without data says so.
TEST_F(ChartWindowTest, MainWindowCommandsOpenTheDialogForTheirKind) {
  TfrmMain main;
  main.NewWorkbook();
  RegisterAnalysisCommands(main);
  for (const char *name :
       {"actRunChart", "actCPKChart", "actXRChart", "actXSChart", "actIMRChart", "actXChart", "actRChart",
        "actSChart", "actPChart", "actNPChart", "actUChart", "actCChart"})
    EXPECT_TRUE(main.action(name)->isEnabled()) << name;
  main.action("actXRChart")->trigger();
  EXPECT_EQ(messages.recorder.infos.value(0), LangText("NoData"));

  Sheet *s = main.activeSheet();
  ASSERT_TRUE(s);
  for (int r = 0; r < 10; ++r) s->setText(0, r + s->frozenRowCount(), QString::number(10 + r % 4));
  int kind = -1;
  QString caption;
  int items = 0;
  QTimer::singleShot(0, [&] {
    TfrmSettings *d = SettingsDialog();
    kind = d->Kind;
    caption = d->windowTitle();
    d->sbtnAddOneClick();
    d->rbOneChartEachItem->setChecked(true);
    d->btnOKClick();
  });
  main.action("actIMRChart")->trigger();
  EXPECT_EQ(kind, 6);
  EXPECT_EQ(caption, TfrmSettings::CleanCaption(main.action("actIMRChart")->text()));
  for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
    if (auto *w = qobject_cast<TfrmCharts *>(sub->widget())) {
      ++items;
      EXPECT_EQ(w->analysisAs<TChartV>()->kindKey(), QStringLiteral("IMR"));
    }
  EXPECT_EQ(items, 1);
  main.CloseAllChildren();
}

// The navigation window as shown, for a look by eye (chart-window-xr.png in the build tree).
TEST_F(ChartWindowTest, PictureOfANavigationWindow) {
  Sheet *s = singleSheet({"Diameter", "Width"}, {numbers(40), numbers(40, 5)});
  prepare(s, 4);
  dlg->sbtnAddAllClick();
  QList<TfrmCharts *> windows;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &windows));
  TfrmCharts *w = windows.at(0);
  w->resize(900, 620);
  QApplication::processEvents();
  const QImage image = w->grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_TRUE(image.save(TestOutputFile(QStringLiteral("chart-window-xr.png"))));
}

// "Explain figures" lists how every figure of the chart was obtained, with the chart's own limits;
// the point information of a subgroup shows how its mean and range came from its readings.
TEST_F(ChartWindowTest, ExplainFiguresAndPointInformation) {
  TfrmCharts *w = openXR();
  ASSERT_TRUE(w);
  const VariablesResult &r = w->analysisAs<TChartV>()->result();
  w->mnuExplain->trigger();
  ASSERT_EQ(messages.recorder.infos.size(), 1);
  const QString text = messages.recorder.infos[0];
  EXPECT_TRUE(text.startsWith(LangText("ExplainFiguresTitle")));
  const QString ucl =
      QStringLiteral("UCL = X\u0305\u0305 + A\u2082\u00b7R\u0305 = %1 + 0.577 \u00d7 %2 = %3")
          .arg(QString::number(r.stats.grandMean, 'g', 7), QString::number(r.stats.rBar, 'g', 7),
               QString::number(r.stats.xr.chart1.upper, 'g', 7));
  EXPECT_TRUE(text.contains(ucl)) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("A\u2083")));  // not the limits of another chart
  // The first subgroup: its mean from its own five readings.
  const QStringList lines = w->analysisAs<TChartV>()->pointInfo(0).split(QStringLiteral("\r\n"));
  const int how = int(lines.indexOf(LangText("ExplainHow") + LangText("Colon")));
  ASSERT_GE(how, 0);
  const std::vector<double> v = r.subgroupValues(0);
  EXPECT_EQ(lines.value(how + 1), QStringLiteral("x\u0305 = \u03a3x / n = (%1 + %2 + %3 + %4 + %5) / 5 = %6")
                                      .arg(v[0])
                                      .arg(v[1])
                                      .arg(v[2])
                                      .arg(v[3])
                                      .arg(v[4])
                                      .arg(QString::number(r.mean[0], 'g', 7)));
  EXPECT_TRUE(lines.value(how + 2).startsWith(QStringLiteral("R = max \u2212 min = ")));
}

// The result table of the chart window: every worked-out figure is shaded and says how it was
// obtained; the workings column lists them per row; the explanation of a mean sums the row's own
// readings to the figure shown.
TEST_F(ChartWindowTest, ResultTableExplainsEachFigure) {
  TfrmCharts *w = openXR();
  ASSERT_TRUE(w);
  std::unique_ptr<TfrmResultTable> form(w->makeResultTable());
  ASSERT_TRUE(form);
  const VariablesResult &r = w->analysisAs<TChartV>()->result();
  QTableWidget *t = form->asgResult;
  ASSERT_EQ(t->rowCount(), r.subgroupCount());
  const int n = r.subgroupSize;  // columns: Seq, n readings, max, min, mean, range, deviation
  ASSERT_EQ(t->columnCount(), 1 + n + 5);
  for (int row = 0; row < t->rowCount(); ++row) {
    EXPECT_TRUE(t->item(row, 1)->toolTip().isEmpty());  // a reading is not worked out
    const QString mean = t->item(row, 1 + n + 2)->toolTip();
    // "x̄ = Σx / n = (a + b + ...) / n = m": the terms add up to n times the result.
    const QString terms = mean.section(QStringLiteral("= ("), 1).section(QStringLiteral(") / "), 0, 0);
    double sum = 0;
    for (const QString &v : terms.split(QStringLiteral(" + "))) sum += v.toDouble();
    const double shown = mean.section(QStringLiteral(" = "), -1).toDouble();
    EXPECT_NEAR(sum / n, shown, 1e-6 * std::abs(shown)) << mean.toStdString();
    EXPECT_NEAR(shown, r.mean[std::size_t(row)], 1e-6 * std::abs(shown));
    const QString range = t->item(row, 1 + n + 3)->toolTip();
    EXPECT_NEAR(range.section(" = ", -1).toDouble(), r.range[std::size_t(row)], 1e-9) << range.toStdString();
    EXPECT_TRUE(t->item(row, 1 + n + 4)->toolTip().startsWith(QStringLiteral("s = ")));
    EXPECT_NE(t->item(row, 1 + n + 2)->background(), t->item(row, 1)->background());
  }
  EXPECT_EQ(form->explainColumn(), -1);
  form->chkExplainColumn->setChecked(true);
  ASSERT_EQ(form->explainColumn(), 1 + n + 5);
  ASSERT_EQ(t->columnCount(), 1 + n + 6);
  EXPECT_EQ(t->horizontalHeaderItem(1 + n + 5)->text(), LangText("ExplainHow"));
  const QStringList workings = t->item(0, 1 + n + 5)->text().split('\n');
  EXPECT_EQ(workings.size(), 5);  // max, min, mean, range, deviation
  EXPECT_TRUE(form->tableText().section('\n', 1, 1).endsWith(workings.join("; ")));
  form->show();
  form->resize(1200, 520);
  QApplication::processEvents();
  EXPECT_TRUE(form->grab().toImage().save(TestOutputFile(QStringLiteral("result-table-explain.png"))));
  form->chkExplainColumn->setChecked(false);
  EXPECT_EQ(t->columnCount(), 1 + n + 5);
  // In Chinese the form and its workings column follow the language (picture to look at).
  form->hide();
  useLanguage("ChineseGB");
  form->chkExplainColumn->setChecked(true);
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(t->horizontalHeaderItem(1 + n + 5)->text(), LangText("ExplainHow"));
  EXPECT_EQ(form->chkExplainColumn->text(), QString::fromUtf8("显示每个数值的计算过程(&H)"));
  EXPECT_TRUE(
      form->grab().toImage().save(TestOutputFile(QStringLiteral("result-table-explain-ChineseGB.png"))));
}

// A result table left open when the language is switched takes the new language's headers, as a
// table opened afresh shows them.
TEST_F(ChartWindowTest, OpenResultTableFollowsALanguageSwitch) {
  TfrmCharts *w = openXR();
  ASSERT_TRUE(w);
  w->show();
  w->mnuResultTable->trigger();
  QApplication::processEvents();
  auto *form = w->findChild<TfrmResultTable *>();
  ASSERT_TRUE(form && form->isVisible());
  form->chkExplainColumn->setChecked(true);
  auto headers = [](const TfrmResultTable *f) {
    QStringList out;
    for (int c = 0; c < f->asgResult->columnCount(); ++c)
      out << f->asgResult->horizontalHeaderItem(c)->text();
    return out;
  };
  const QStringList english = headers(form);
  TLanguageMenu::instance()->SelectLanguage("ChineseGB");
  std::unique_ptr<TfrmResultTable> fresh(w->makeResultTable());
  fresh->chkExplainColumn->setChecked(true);
  EXPECT_NE(headers(fresh.get()), english);
  EXPECT_EQ(headers(form), headers(fresh.get()));
  EXPECT_EQ(form->tableText(), fresh->tableText());
  EXPECT_EQ(form->asgResult->horizontalHeaderItem(form->explainColumn())->text(), LangText("ExplainHow"));
  TLanguageMenu::instance()->SelectLanguage("English");
  EXPECT_EQ(headers(form), english);
}

// The chart window's report carries the result table window's workings column only when asked;
// the other cells of the table stay as they are.
// A language switch redraws the chart in the new words, keeping the range the user zoomed into.
TEST_F(ChartWindowTest, LanguageSwitchKeepsTheZoomAndRetitlesTheChart) {
  TfrmCharts *w = openXR();
  ASSERT_TRUE(w);
  w->show();
  TChartPage *page = w->page();
  ASSERT_TRUE(page->zoomEnabled());
  page->zoomX(2, 4);
  ASSERT_TRUE(page->isZoomed());
  const double lo = page->zoomLo(), hi = page->zoomHi();
  const QString english = page->title();
  TLanguageMenu::instance()->SelectLanguage("ChineseGB");
  EXPECT_NE(page->title(), english);
  EXPECT_NE(w->windowTitle(), english);
  EXPECT_TRUE(page->isZoomed());
  EXPECT_DOUBLE_EQ(page->zoomLo(), lo);
  EXPECT_DOUBLE_EQ(page->zoomHi(), hi);
  TLanguageMenu::instance()->SelectLanguage("English");
  EXPECT_EQ(page->title(), english);
  EXPECT_TRUE(page->isZoomed());
}

TEST_F(ChartWindowTest, ReportCarriesTheWorkingsColumnWhenAsked) {
  TfrmCharts *w = openXR();
  ASSERT_TRUE(w);
  std::unique_ptr<TfrmResultTable> form(w->makeResultTable());
  ASSERT_TRUE(form);
  form->chkExplainColumn->setChecked(true);
  const QTableWidget *t = form->asgResult;
  const int how = form->explainColumn();
  ASSERT_GT(how, 0);
  std::unique_ptr<TfrmReport> plain(ShowChartReport(w, false)), worked(ShowChartReport(w, false, true));
  ASSERT_TRUE(plain && worked);
  const int top = 5, left = 1;  // where a chart-and-data report puts its table
  auto text = [](const ReportSheet &s, int c, int r) {
    return s.hasCell(c, r) ? s.cell(c, r).text : QString();
  };
  EXPECT_EQ(text(worked->sheet, left + how, top), LangText("ExplainHow"));
  EXPECT_NE(text(plain->sheet, left + how, top), LangText("ExplainHow"));
  for (int row = 0; row < t->rowCount(); ++row) {
    EXPECT_EQ(text(worked->sheet, left + how, top + 1 + row), t->item(row, how)->text()) << row;
    for (int c = 0; c < how; ++c)
      EXPECT_EQ(text(worked->sheet, left + c, top + 1 + row), text(plain->sheet, left + c, top + 1 + row));
  }
}
