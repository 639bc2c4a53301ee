// Every kind's analysis object behind the one interface the chart window holds.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include "analysis/analysis.h"
#include "analysis/analysiskind.h"
#include "analysis/tchartv.h"
#include "analysis/variablesjson.h"
#include "app/jsonstream.h"
#include "charts/tchartpage.h"

// Kinds whose family is None must give no object; every other kind must give one of its own
// family, owned by the QObject passed in.
TEST(AnalysisInterface, EveryKindMakesAnObjectOfItsFamily) {
  QObject owner;
  for (const KindFacts *k : AllKinds()) {
    SCOPED_TRACE(k->cliName);
    QPointer<Analysis> a = CreateAnalysis(int(k->kind), &owner);
    if (k->family == AnalysisFamily::None) {
      EXPECT_TRUE(a.isNull());
      continue;
    }
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a->family(), k->family);
    EXPECT_EQ(a->parent(), &owner);
  }
  // A kind number outside the known kinds gives nullptr rather than an object.
  EXPECT_EQ(CreateAnalysis(99, &owner), nullptr);
}

TEST(AnalysisInterface, DrawsAndReportsThroughTheInterface) {
  QObject owner;
  Analysis *a = CreateAnalysis(int(AnalysisKind::XR), &owner);
  auto *v = qobject_cast<TChartV *>(a);
  ASSERT_NE(v, nullptr);
  v->input().subgroupSize = 2;
  // Eight values in subgroups of 2 make four subgroups; the blank falls in the second one, {blank,
  // 4}, which is left out.
  v->input().values = {1, 2, MissingValue, 4, 3, 5, 2, 2};
  TChartPage page;
  ASSERT_TRUE(a->drawKey(&page, DrawKeyFor(int(AnalysisKind::XR)), QStringLiteral("t")));
  EXPECT_TRUE(a->failureText().isEmpty());
  EXPECT_EQ(a->leftOutCount(), 1);  // the subgroup holding the blank
  // The streamed JSON and the parsed object agree, and --summary's form drops only the list.
  JsonStream full, summary;
  WriteVariablesResult(full, *v, false);
  WriteVariablesResult(summary, *v, true);
  QJsonObject parsed = VariablesResultJson(*v);
  EXPECT_EQ(parsed["left_out"].toInt(), 1);
  // The full subgroup list still counts all four; taking it out of the parsed object leaves
  // exactly what the summary form streams.
  EXPECT_EQ(parsed.take("subgroups").toArray().size(), 4);
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(summary.text())).object(), parsed);

  // Four equal values give zero ranges; drawing must then fail, with a failure text and no page
  // needed.
  v->input().values = {5, 5, 5, 5};
  EXPECT_FALSE(a->drawKey(nullptr, DrawKeyFor(int(AnalysisKind::XR)), QString()));
  EXPECT_FALSE(a->failureText().isEmpty());
}
