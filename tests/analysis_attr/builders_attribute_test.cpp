// The attribute-chart builder: an item row of the settings dialog read from a sheet into TChartA.
#include "analysis/builders_attribute.h"

#include <gtest/gtest.h>

#include "analysis/tcharta.h"
#include "app/messages.h"
#include "attrfixture.h"
#include "charts/tchartpage.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
RecordingMessageService &Recorder() {
  return *static_cast<RecordingMessageService *>(CurrentMessageService());
}

// A single-header sheet: A rejects, B inspected, C text; data from row 1.
struct AttrSheet {
  Workbook book;
  Sheet *sheet = nullptr;
  AttrSheet(const QStringList &rejects, const QStringList &inspected) {
    sheet = book.insertSheet(0);
    sheet->setFrozenCounts(0, 1);
    sheet->setText(0, 0, "Rejects");
    sheet->setText(1, 0, "Inspected");
    for (int r = 0; r < rejects.size(); ++r) sheet->setText(0, r + 1, rejects[r]);
    for (int r = 0; r < inspected.size(); ++r) sheet->setText(1, r + 1, inspected[r]);
  }
  // One item row: counts column, quantity column (P, U) or typed quantity (NP, C), rules.
  AnalysisItems items(int kind, const QString &second, int secondCol, const QString &rules = "R1-1-3") {
    AnalysisItems it;
    it.kind = kind;
    it.caption = "Attribute";
    it.book = &book;
    it.sheet = sheet;
    it.rows = {{{"", -1}, {"Rejects", 0}, {second, secondCol}, {rules, -1}}};
    return it;
  }
};
}  // namespace

TEST(BuildAttributeItem, ReadsCountsQuantitiesAndRules) {
  EnglishTexts english;
  AttrSheet s({"5", "10", "20"}, {"50", "100", "200"});
  TChartA chart;
  TChartPage page;
  BuildResult r = BuildAttributeItem(s.items(10, "Inspected", 1), 2, chart, &page);
  EXPECT_TRUE(r.read);
  EXPECT_TRUE(r.drawn);
  EXPECT_EQ(r.title, "Attribute - Rejects");
  EXPECT_EQ(r.drawKey, "P");
  EXPECT_EQ(page.title(), r.title);
  EXPECT_DOUBLE_EQ(chart.cl(), 0.1);
  EXPECT_EQ(chart.InspectionQtys, (std::vector<int>{50, 100, 200}));
  EXPECT_EQ(chart.RuleText, "R1-1-3");

  // C with an empty typed quantity: drawn with SampleSize = MissingValue.
  r = BuildAttributeItem(s.items(13, "", -1), 2, chart, &page);
  EXPECT_TRUE(r.drawn);
  EXPECT_EQ(r.drawKey, "C");
  EXPECT_EQ(chart.SampleSize, int(MissingValue));
  EXPECT_NEAR(chart.cl(), 35.0 / 3, 1e-12);
  // NP with its typed sample size.
  r = BuildAttributeItem(s.items(11, "200", -1), 2, chart, &page);
  EXPECT_TRUE(r.drawn);
  EXPECT_EQ(chart.SampleSize, 200);
}

TEST(BuildAttributeItem, RefusalsShowTheirMessageAndDrawNothing) {
  EnglishTexts english;
  const struct {
    QStringList rejects, inspected;
    int kind;
    QString second;
    int secondCol;
    const char *key;  // message expected; empty: the reader's own
  } cases[] = {
      {{"5", "60"}, {"50", "50"}, 10, "Inspected", 1, "RejectQtyTooBig"},  // P: 60 of 50
      {{"5", "6"}, {}, 11, "", -1, "InvalidData"},                         // NP without sample size
      {{"5", "6"}, {}, 11, "abc", -1, "InvalidData"},
      {{"5", "60"}, {}, 11, "50", -1, "RejectQtyTooBig"},
      {{"5", "6"}, {"0", "0"}, 12, "Inspected", 1, "NoInspectedQty"},  // U: nothing inspected
      {{"5", "6", "7"}, {"10", "10"}, 12, "Inspected", 1, "QtyCountMismatch"},
      {{}, {}, 13, "", -1, "NoCounts"},
      {{"5", "x"}, {}, 13, "", -1, ""},   // reader refuses "x"
      {{"5", "-1"}, {}, 13, "", -1, ""},  // and a negative count
  };
  for (const auto &c : cases) {
    AttrSheet s(c.rejects, c.inspected);
    TChartA chart;
    TChartPage page;
    Recorder().infos.clear();
    const BuildResult r = BuildAttributeItem(s.items(c.kind, c.second, c.secondCol), 2, chart, &page);
    EXPECT_FALSE(r.drawn) << c.key;
    EXPECT_EQ(page.seriesCount(), 0) << c.key;
    ASSERT_EQ(Recorder().infos.size(), 1) << c.key;
    if (*c.key) {
      EXPECT_EQ(Recorder().infos.front(), LangText(c.key)) << c.key;
    }
    EXPECT_FALSE(Recorder().infos.front().isEmpty());
  }
}

// A stage column chosen in the dialog: its labels cut the samples (a blank continues the stage
// above); each stage's centre line is its own p-bar.
TEST(BuildAttributeItem, StageColumnCutsTheSamples) {
  EnglishTexts english;
  AttrSheet s({"5", "10", "20", "2", "3", "1"}, {"50", "100", "200", "100", "100", "100"});
  s.sheet->setText(2, 0, "Phase");
  for (auto [row, label] : std::initializer_list<std::pair<int, const char *>>{{1, "before"}, {4, "after"}})
    s.sheet->setText(2, row, QString::fromLatin1(label));
  AnalysisItems items = s.items(10, "Inspected", 1);
  items.stageColumn = 2;
  TChartA chart;
  TChartPage page;
  const BuildResult r = BuildAttributeItem(items, 2, chart, &page);
  ASSERT_TRUE(r.drawn) << Recorder().infos.join('|').toStdString();
  const AttributeResult &res = chart.result();
  ASSERT_EQ(res.stageCut.spans.size(), 2u);
  EXPECT_EQ(res.stageCut.spans[0].last, 2);
  EXPECT_DOUBLE_EQ(res.stageCl[0], 35.0 / 350);
  EXPECT_DOUBLE_EQ(res.stageCl[1], 6.0 / 300);
  EXPECT_TRUE(chart.pointInfo(4).contains("Stage:after"));
  // A stage of one sample draws nothing and says why.
  s.sheet->setText(2, 6, "late");
  Recorder().infos.clear();
  EXPECT_FALSE(BuildAttributeItem(items, 2, chart, &page).drawn);
  EXPECT_TRUE(Recorder().infos.value(0).contains("stage \"late\""))
      << Recorder().infos.value(0).toStdString();
}
