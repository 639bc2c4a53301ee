// The capability histogram's result boxes are laid out by the room the window gives: at the
// window's default size and tiled narrow, no box covers another, the plot or the curve legend,
// every box lies on the page, and the plot keeps a usable size.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cmath>

#include "../common/testoutput.h"
#include "analysis/tchartv.h"
#include "analysisdialogfixture.h"
#include "app/language.h"
#include "charts/tchartpage.h"
#include "ui/analysis/dispatch.h"

namespace {
struct CpkLayoutTest : AnalysisDialogTest {
  TfrmCharts *openCpk() {
    QStringList values;
    for (int i = 0; i < 100; ++i)
      values << QString::number(10 + 0.15 * std::sin(i * 1.3) + 0.05 * std::cos(i * 0.7), 'f', 3);
    Sheet *s = multiSheet({"Diameter"}, {{"10", "10.6", "9.4"}}, {values});
    prepare(s, int(AnalysisKind::CpkChart), QStringLiteral("Cpk"));
    dlg->sbtnAddOneClick();
    dlg->optionEdit("Level")->setText("95");  // confidence bounds make the index boxes taller
    QList<TfrmCharts *> windows;
    EXPECT_TRUE(DispatchAnalysis(*dlg, &windows));
    return windows.value(0);
  }
};

QString Describe(const QRectF &r) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
}  // namespace

TEST_F(CpkLayoutTest, BoxesNeverCoverThePlotOrEachOther) {
  TfrmCharts *w = openCpk();
  ASSERT_TRUE(w);
  TChartV *chart = w->analysisAs<TChartV>();
  ASSERT_TRUE(chart);
  // As in the main window: a sub-window of that size, frame and caption included.
  QMdiArea mdi;
  mdi.resize(1500, 1000);
  QMdiSubWindow *sub = mdi.addSubWindow(w);
  mdi.show();
  sub->show();
  const struct {
    QSize size;
    const char *picture;
    double minPlotShare;  // of the page width
    QStringList shown;    // boxes every layout of this size keeps
  } cases[] = {{{820, 620}, "cpk-layout-820x620.png", 0.4, {"CpkTitle", "PpkTitle", "OtherValues"}},
               {{420, 620}, "cpk-layout-420x620.png", 0.4, {"CpkTitle", "PpkTitle", "OtherValues"}},
               // Tiled beside three other windows: the indices go under the plot.
               {{320, 800}, "cpk-layout-320x800.png", 0.35, {"CpkTitle", "PpkTitle"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.picture);
    sub->resize(c.size);
    QApplication::processEvents();
    TChartPage *page = w->page();
    // The window keeps room for its buttons; a tile narrower than that still gets a page this wide.
    if (page->size().width() > c.size.width()) page->setSize(QSizeF(c.size.width(), page->size().height()));
    page->ensureLayout();
    const QRectF pageRect(QPointF(0, 0), page->size());
    const QRectF plot = page->plotArea();
    const QRectF legend = chart->curveLegendRect();
    EXPECT_GE(plot.width(), c.minPlotShare * pageRect.width()) << Describe(plot).toStdString();
    EXPECT_GE(plot.height(), 0.3 * pageRect.height()) << Describe(plot).toStdString();
    EXPECT_TRUE(pageRect.contains(legend)) << Describe(legend).toStdString();
    EXPECT_FALSE(legend.intersects(plot));
    QList<QRectF> rects;
    QStringList captions;
    for (int i = 0; i < page->resultBoxCount(); ++i) {
      rects << page->resultBoxRect(i);
      captions << page->resultBox(i).caption;
    }
    // The indices, and where there is room the normality test with its P.
    for (const QString &key : c.shown)
      EXPECT_TRUE(captions.contains(LangText(key)))
          << key.toStdString() << " " << captions.join('|').toStdString();
    const int other = int(captions.indexOf(LangText("OtherValues")));
    if (other >= 0) {
      EXPECT_TRUE(page->resultBox(other).names.contains("P"));
    }
    for (int i = 0; i < rects.size(); ++i) {
      const std::string what = (captions[i] + ' ' + Describe(rects[i])).toStdString();
      EXPECT_TRUE(pageRect.contains(rects[i])) << what;
      EXPECT_FALSE(rects[i].intersects(plot)) << what << " plot " << Describe(plot).toStdString();
      EXPECT_FALSE(rects[i].intersects(legend)) << what;
      EXPECT_FALSE(rects[i].intersects(page->titleRect())) << what;
      EXPECT_FALSE(rects[i].intersects(page->footerRect())) << what;
      for (int j = i + 1; j < rects.size(); ++j)
        EXPECT_FALSE(rects[i].intersects(rects[j])) << what << " and " << captions[j].toStdString();
    }
    EXPECT_TRUE(pageRect.contains(page->footerRect()));
    EXPECT_TRUE(page->renderImage().save(TestOutputFile(QString::fromLatin1(c.picture))));
  }
  // Back to a roomy size: every box returns, in the classic frame (statistics at the left).
  sub->resize(1400, 900);
  QApplication::processEvents();
  TChartPage *page = w->page();
  ASSERT_EQ(page->resultBoxCount(), 9);
  EXPECT_EQ(page->resultBox(0).caption, LangText("Statistics"));
  EXPECT_LT(page->resultBoxRect(0).right(), page->plotArea().left());
  EXPECT_TRUE(page->renderImage().save(TestOutputFile(QStringLiteral("cpk-layout-1400x900.png"))));
}
