// Point, line, area, bar and pie graphs, and the series colour table.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "analysis/tchartg.h"
#include "analysis/tchartn.h"
#include "charts/seriescolours.h"
#include "charts/tchartpage.h"
#include "otherfixture.h"

TEST(TChartG, CategoriesIgnoreLetterCase) {
  EnglishTexts english;
  TChartG g;
  // "ok" and "OK" fold into one category kept under the spelling seen first, so there are two
  // categories with counts 2 and 1, in first-seen order.
  g.SetTexts({"ok", "OK", "ng"});
  EXPECT_EQ(g.Categories(), QStringList({"ok", "ng"}));
  EXPECT_EQ(g.Counts(), std::vector<int>({2, 1}));
  TChartPage page;
  // The same TChartG draws twice onto one page. Each key must leave its name as the page hint,
  // with the counts as the series' y values and the categories as its labels.
  for (const char *key : {"Bar", "Pie"}) {
    ASSERT_TRUE(g.Draw(&page, key, "T")) << key;
    EXPECT_EQ(page.hint(), key);
    ASSERT_NE(g.series(), nullptr);
    EXPECT_EQ(g.series()->ys(), QVector<double>({2, 1}));
    EXPECT_EQ(g.series()->labels(), QStringList({"ok", "ng"}));
  }
  // The bars stand on a baseline one pixel below the frame.
  ASSERT_TRUE(g.Draw(&page, "Bar", "T"));
  // The checks below read pixel positions, so the layout is brought up to date first.
  page.ensureLayout();
  const ChartAxis &left = page.panel(0)->yAxis();
  // With offsetStart -1, value 0 maps to one pixel below the plot's bottom edge, because screen y
  // grows downward.
  EXPECT_EQ(left.offsetStart, -1);
  EXPECT_NEAR(left.toPixel(0, page.plotRect(0).bottom(), page.plotRect(0).top()),
              page.plotRect(0).bottom() + 1, 0.01);
  // There is a header row and then one row per category. The percent is count / total * 100: 2/3
  // gives 66.67 and 1/3 gives 33.33.
  const QVector<QStringList> t = BuildResultTable(g);
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0], QStringList({"No.", "Item", "Quantity", "Percent"}));
  EXPECT_EQ(t[1], QStringList({"1", "ok", "2", "66.67"}));
  EXPECT_EQ(t[2], QStringList({"2", "ng", "1", "33.33"}));
  // Whole percents drop their decimals ("0.##").
  g.SetTexts({"a", "b", "A", "c"});
  ASSERT_TRUE(g.Draw(nullptr, "Bar", QString()));
  EXPECT_EQ(BuildResultTable(g)[1].last(), "50");
  // No texts: refused, nothing drawn.
  g.SetTexts({});
  // The page held a series from the earlier draws, so this refusal also leaves it with none.
  EXPECT_FALSE(g.Draw(&page, "Pie", "T"));
  EXPECT_EQ(g.failureText(), LangText("NoValuesToChart"));
  EXPECT_EQ(page.seriesCount(), 0);
}

TEST(TChartN, ValuesInSheetOrderLabelledFromOne) {
  EnglishTexts english;
  TChartN n;
  std::vector<double> values;
  // Value 0 is sin(0) * 3 + 0.125 = 0.125, which prints as "0.125" under three decimals in row 1
  // of the table.
  for (int i = 0; i < 1000; ++i) values.push_back(std::sin(i / 50.0) * 3 + 0.125);
  n.Decimals = 3;
  n.SetValues(values);
  EXPECT_EQ(n.ValueFormat(), "0.000");
  TChartPage page;
  page.setSize({1000, 600});
  for (const char *key : {"Point", "Line", "Area"}) {
    ASSERT_TRUE(n.Draw(&page, key, "T")) << key;
    ChartSeries *s = n.series();
    ASSERT_EQ(s->pointCount(), 1000);
    EXPECT_EQ(s->label(0), "1");
    EXPECT_EQ(s->label(999), "1000");
    EXPECT_DOUBLE_EQ(s->x(999), 1000);
    EXPECT_DOUBLE_EQ(s->y(10), values[10]);
  }
  // Each Draw replaces the series, so after the loop it is the one from the last key, "Area".
  EXPECT_EQ(n.series()->kind(), SeriesKind::Area);
  const QVector<QStringList> t = BuildResultTable(n);
  // 1000 values plus the header row give 1001 rows.
  ASSERT_EQ(t.size(), 1001);
  EXPECT_EQ(t[0], QStringList({"No.", "Value"}));
  EXPECT_EQ(t[1], QStringList({"1", "0.125"}));
  // Like TChartG, an empty input is refused and the page is left without series.
  n.SetValues({});
  EXPECT_FALSE(n.Draw(&page, "Line", "T"));
  EXPECT_EQ(page.seriesCount(), 0);
}

namespace {
// CIE L*a*b* of an sRGB colour (D65).
void Lab(const QColor &c, double lab[3], double *luminance) {
  // Gamma expansion: channels at or below 0.04045 are linear, and brighter ones follow the 2.4
  // power curve.
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  const double r = lin(c.redF()), g = lin(c.greenF()), b = lin(c.blueF());
  // X and Z are divided by the D65 white point, so that white maps to 1 on every axis.
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  // Cube root above the small threshold; below it a linear segment avoids the cube root's steep
  // start near zero.
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  lab[0] = 116 * f(y) - 16;
  lab[1] = 500 * (f(x) - f(y));
  lab[2] = 200 * (f(y) - f(z));
  *luminance = y;
}
}  // namespace

TEST(SeriesColours, FifteenDistinguishableColoursThenTheFirst) {
  double lab[SeriesColourCount][3], lum[SeriesColourCount];
  for (int i = 0; i < SeriesColourCount; ++i) {
    Lab(SeriesColour(i), lab[i], &lum[i]);
    // Readable as text and markers on a white page: contrast ratio of at least 2.
    EXPECT_GE(1.05 / (lum[i] + 0.05), 2.0) << i;
  }
  for (int i = 0; i < SeriesColourCount; ++i)
    for (int j = i + 1; j < SeriesColourCount; ++j) {
      // Euclidean distance in Lab space, checked for every pair of colours.
      const double d = std::hypot(lab[i][0] - lab[j][0], lab[i][1] - lab[j][1], lab[i][2] - lab[j][2]);
      EXPECT_GT(d, 20.0) << i << " and " << j;  // far beyond a just-noticeable difference
    }
  // Items from the sixteenth on take the first colour.
  for (int i = SeriesColourCount; i < 20; ++i) EXPECT_EQ(SeriesColour(i), SeriesColour(0)) << i;
  // Index 14 differs from index 0, so the table wraps no earlier than after fifteen entries.
  EXPECT_NE(SeriesColour(14), SeriesColour(0));
}
