// The builders read item rows from a sheet, fill the analysis objects and draw.
#include "analysis/builders_other.h"

#include <gtest/gtest.h>

#include "analysis/analysiskind.h"
#include "analysis/tarrowtarget.h"
#include "analysis/tchartg.h"
#include "analysis/tchartn.h"
#include "analysis/tcorrelation.h"
#include "analysis/tpareto.h"
#include "app/messages.h"
#include "charts/seriescolours.h"
#include "charts/tchartpage.h"
#include "otherfixture.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
// Each test gets a book with one sheet. Row 0 holds the titles and rows 1 to 4 hold the data.
// Refusal messages are read back from the recording message service.
class BuildersOther : public ::testing::Test {
 protected:
  void SetUp() override {
    // The builders report through the current message service. If it is not the recording one, the
    // assertion stops the test. Its infos are cleared because the service outlives each test.
    messages = dynamic_cast<RecordingMessageService *>(CurrentMessageService());
    ASSERT_NE(messages, nullptr);
    messages->infos.clear();
    sheet = AddSingleTitleSheet(book);
    // Columns: A labels, B frequencies, C x, D y, E texts, F 2x+1.
    const QStringList titles = {"Defect", "Count", "X", "Y", "Result", "Fit"};
    // "Scratch" appears twice (5 + 4). Y has a negative value. "ok" and "OK" differ only in case,
    // the last Result cell is empty, and Fit is exactly 2 * X + 1, e.g. 1.5 gives 4.
    const QList<QStringList> cols = {
        {"Scratch", "Dent", "Scratch", "Crack"}, {"5", "3", "4", "1"},   {"1.5", "2", "2.5", "3"},
        {"0.25", "-0.5", "0", "0.75"},           {"ok", "OK", "ng", ""}, {"4", "5", "6", "7"}};
    for (int c = 0; c < titles.size(); ++c) {
      sheet->setText(c, 0, titles[c]);
      for (int r = 0; r < cols[c].size(); ++r) sheet->setText(c, r + 1, cols[c][r]);
    }
  }
  // Each row is a list of cells. A cell is either a column reference (title and index) or a
  // literal text such as "95".
  AnalysisItems Items(int kind, const QVector<QVector<AnalysisItems::Cell>> &rows) {
    AnalysisItems items;
    items.kind = kind;
    items.caption = "Chart";
    items.book = &book;
    items.sheet = sheet;
    items.rows = rows;
    return items;
  }
  static AnalysisItems::Cell Ref(const QString &name, int col) { return {name, col}; }

  EnglishTexts english;
  Workbook book;
  Sheet *sheet = nullptr;
  RecordingMessageService *messages = nullptr;
  TChartPage page;
};
}  // namespace

TEST_F(BuildersOther, ParetoCorrelationAndGraphs) {
  TPareto pareto;
  BuildResult r =
      BuildParetoItem(Items(2, {{{}, Ref("Defect", 0), Ref("Count", 1), {"95"}}}), 2, pareto, &page);
  EXPECT_TRUE(r.drawn);
  // The title joins the caption with the two column titles.
  EXPECT_EQ(r.title, "Chart - Defect : Count");
  EXPECT_EQ(page.title(), r.title);
  ASSERT_EQ(pareto.groups().size(), 3u);
  EXPECT_EQ(pareto.groups()[0].name, "Scratch");
  // The two Scratch rows merge: 5 + 4 = 9. Dent and Crack make three groups in all.
  EXPECT_EQ(pareto.groups()[0].total, 9);

  TCorrelation corr;
  r = BuildCorrelationItem(Items(3, {{{}, Ref("X", 2), Ref("Fit", 5), {}}}), 2, corr, &page);
  EXPECT_TRUE(r.drawn);
  EXPECT_EQ(r.title, "Chart - X and Fit");
  // The formats follow the read values: X has one decimal ("0.0") and Fit is whole ("0").
  EXPECT_EQ(corr.XFormat(), "0.0");
  EXPECT_EQ(corr.YFormat(), "0");
  EXPECT_EQ(corr.formula(), "2.00 * x + 1.00");
  EXPECT_EQ(corr.XName, "X");

  TChartN n;
  // One TChartN is reused for the three kinds. Each build must set the page hint to that kind's
  // draw key.
  for (int kind : {15, 16, 17}) {
    r = BuildValueGraphItem(Items(kind, {{{}, Ref("Y", 3), {}}}), 2, n, &page);
    EXPECT_TRUE(r.drawn);
    EXPECT_EQ(page.hint(), DrawKeyFor(kind));
  }
  EXPECT_EQ(r.title, "Chart - Y");
  // Y values 0.25 and -0.5 carry two decimals; all four are read.
  EXPECT_EQ(n.ValueFormat(), "0.00");
  EXPECT_EQ(n.Values().size(), 4u);

  TChartG g;
  r = BuildTextGraphItem(Items(19, {{{}, Ref("Result", 4), {}}}), 2, g, &page);
  EXPECT_TRUE(r.drawn);
  EXPECT_EQ(page.hint(), "Pie");
  // Four cells give counts summing to 3, so the empty Result cell is not counted.
  EXPECT_EQ(g.Counts(), std::vector<int>({2, 1}));
  // A successful build posts no message.
  EXPECT_TRUE(messages->infos.isEmpty());
}

TEST_F(BuildersOther, RefusalsShowOneMessageAndLeaveTheChartEmpty) {
  // A text in the frequency column: the reader's message, nothing drawn.
  TPareto pareto;
  BuildResult r =
      BuildParetoItem(Items(2, {{{}, Ref("Defect", 0), Ref("Defect", 0), {"95"}}}), 2, pareto, &page);
  EXPECT_FALSE(r.read);
  ASSERT_EQ(messages->infos.size(), 1);
  // Only the first line of the message is compared.
  EXPECT_EQ(messages->infos[0].section('\n', 0, 0), LangText("MustBeInteger"));
  EXPECT_EQ(page.seriesCount(), 0);
  // All frequencies 0.
  for (int row = 1; row <= 4; ++row) sheet->setText(1, row, "0");
  messages->infos.clear();
  r = BuildParetoItem(Items(2, {{{}, Ref("Defect", 0), Ref("Count", 1), {"95"}}}), 2, pareto, &page);
  EXPECT_TRUE(r.read);
  EXPECT_FALSE(r.drawn);
  EXPECT_EQ(messages->infos, QStringList{LangText("AllFrequenciesZero")});
  EXPECT_EQ(page.seriesCount(), 0);
  EXPECT_EQ(page.title(), r.title);
  // A ring distance of 0.
  TArrowTarget target;
  messages->infos.clear();
  // The literal cells are x0, y0 and ring, in the order confirmed by the next test, so a ring of 0
  // is refused.
  r = BuildArrowTargetItem(Items(20, {{{}, Ref("X", 2), Ref("Y", 3), {"2"}, {"0"}, {"0"}}}), 2, target,
                           &page);
  EXPECT_FALSE(r.drawn);
  EXPECT_EQ(messages->infos, QStringList{LangText("InvalidRingDistance")});
  EXPECT_EQ(page.seriesCount(), 0);
}

TEST_F(BuildersOther, ArrowTargetItemAndTwentyMergedItems) {
  TArrowTarget target;
  BuildResult r = BuildArrowTargetItem(
      Items(20, {{{}, Ref("X", 2), Ref("Y", 3), {"2.25"}, {"0.125"}, {"0.5"}}}), 2, target, &page);
  ASSERT_TRUE(r.drawn);
  EXPECT_EQ(r.title, "Chart - X and Y");
  EXPECT_EQ(target.X0, 2.25);
  EXPECT_EQ(target.Y0, 0.125);
  EXPECT_EQ(target.RingDistance, 0.5);
  // A single item takes the first series colour.
  EXPECT_EQ(target.Colours, QList<QColor>{SeriesColour(0)});

  // Twenty items (the same two columns may be taken again): items 16 to 20 in the first colour.
  QVector<QVector<AnalysisItems::Cell>> rows;
  for (int i = 0; i < 20; ++i) rows.push_back({{}, Ref("X", 2), Ref("Y", 3), {"2"}, {"0"}, {"0.5"}});
  // The fourth row's x0 is changed to 99, yet X0 stays 2, so the merged centre is not taken from
  // that row.
  rows[3][3].text = "99";  // only row 2 carries the shared centre
  page.setSize({800, 600});
  r = BuildArrowTargetMerged(Items(20, rows), target, &page);
  ASSERT_TRUE(r.drawn);
  // The merged title is the bare caption, without column names.
  EXPECT_EQ(r.title, "Chart");
  ASSERT_EQ(target.ItemCount(), 20);
  EXPECT_EQ(target.X0, 2);
  // The colour must agree across the stored colours, each item's marker and its box caption.
  for (int i = 0; i < 20; ++i) {
    const QColor want = SeriesColour(i < 15 ? i : 0);
    EXPECT_EQ(target.Colours[i], want) << i;
    EXPECT_EQ(target.itemSeries(i)->defaultMarker().colour, want) << i;
    EXPECT_EQ(target.itemBoxes()[i].captionColour, want) << i;
  }
  EXPECT_NE(target.Colours[14], target.Colours[0]);
  // The legend row of twenty items runs past the chart's right edge.
  ASSERT_EQ(page.legendItemCount(), 20);
  // The legend does not wrap: item 19's check box ends beyond the 800-pixel width.
  EXPECT_GT(page.legendCheckBoxRect(19).right(), 800);

  // Any item that cannot be read stops the whole chart.
  rows[5][1] = Ref("Defect", 0);
  messages->infos.clear();
  TArrowTarget other;
  TChartPage empty;
  // A fresh target and page show the failed merge leaves them untouched.
  r = BuildArrowTargetMerged(Items(20, rows), other, &empty);
  EXPECT_FALSE(r.read);
  ASSERT_EQ(messages->infos.size(), 1);
  EXPECT_EQ(messages->infos[0].section('\n', 0, 0), LangText("MustBeNumeric"));
  EXPECT_EQ(empty.seriesCount(), 0);
}
