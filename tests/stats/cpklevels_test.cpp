#include "stats/cpklevels.h"

#include <gtest/gtest.h>

#include "app/missingvalue.h"
#include "languagefixture.h"

TEST(CpkLevels, BuiltInBoundaries) {
  ScopedLanguage lang("CpkPoor1=Poor\nCpkDeficient1=Deficient\nCpkGood2=Keep\n");
  CpkLevels levels;
  EXPECT_TRUE(levels.isBuiltIn());
  ASSERT_EQ(levels.levelCount(), 5);
  levels.SetCpkLevels(QString());  // resolves the texts of the loaded language
  EXPECT_EQ(levels.conclusions()[1], "Deficient");
  EXPECT_EQ(levels.actions()[3], "Keep");
  const struct {
    double value;
    int level;
  } cases[] = {{0.669, 0},  {0.67, 1}, {0.99, 1}, {1.0, 2},         {1.33, 3},
               {1.6699, 3}, {1.67, 4}, {2.0, 4},  {MissingValue, 0}};
  for (const auto &c : cases) EXPECT_EQ(levels.GradeLevel(c.value), c.level) << c.value;
  levels.SetCpkLevels("Default=Y,LevelCount=2,Limit0=1");
  EXPECT_EQ(levels.levelCount(), 5);
}

TEST(CpkLevels, CustomLevels) {
  CpkLevels levels;
  levels.SetCpkLevels(
      "Default=N,LevelCount=2,Limit0=1.33,Conclusion0=Bad,\"Action0=Stop now\","
      "Conclusion1=OK");
  EXPECT_FALSE(levels.isBuiltIn());
  ASSERT_EQ(levels.levelCount(), 2);
  EXPECT_EQ(levels.GradeLevel(1.0), 0);
  EXPECT_EQ(levels.GradeLevel(1.33), 1);
  EXPECT_EQ(levels.actions()[0], "Stop now");
  EXPECT_EQ(levels.actions()[1], "");
  // Equal boundaries: the value lands in the later level.
  levels.SetCpkLevels("Default=N,LevelCount=4,Limit0=1.0,Limit1=1.0,Limit2=1.33");
  EXPECT_EQ(levels.GradeLevel(0.99), 0);
  EXPECT_EQ(levels.GradeLevel(1.0), 2);
  EXPECT_EQ(levels.GradeLevel(1.4), 3);
  // Absent keys take their defaults: 5 levels, boundaries 0.0.
  levels.SetCpkLevels("Default=N");
  EXPECT_EQ(levels.levelCount(), 5);
  EXPECT_EQ(levels.boundaries(), (std::vector<double>{0, 0, 0, 0}));
  // Counts outside 2..15 and texts that are not numbers stay bounded.
  levels.SetCpkLevels("Default=N,LevelCount=99999999999");
  EXPECT_EQ(levels.levelCount(), 15);
  levels.SetCpkLevels("Default=N,LevelCount=1");
  EXPECT_EQ(levels.levelCount(), 2);
  levels.SetCpkLevels("Default=N,LevelCount=abc,Limit0=x");
  EXPECT_EQ(levels.levelCount(), 5);
  EXPECT_EQ(levels.boundaries()[0], 0.0);
}

TEST(CpkLevels, RangeTexts) {
  EXPECT_EQ(CpkRangeTexts(BuiltInCpkBoundaryTexts()),
            (QStringList{" Cpk < 0.67", "0.67 <= Cpk < 1.00", "1.00 <= Cpk < 1.33", "1.33 <= Cpk < 1.67",
                         " Cpk >= 1.67"}));
  EXPECT_EQ(CpkRangeTexts({"1.33"}), (QStringList{" Cpk < 1.33", " Cpk >= 1.33"}));
  // An empty boundary clears the rows from its own on.
  EXPECT_EQ(CpkRangeTexts({"1", "", "2"}), (QStringList{" Cpk < 1", "", "", ""}));
}
