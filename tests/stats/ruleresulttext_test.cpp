/*
 * Turns a rule result code such as "XR,R0!-1,#1,R1-1-3!1" into readable text in the active
 * language, with the language entries below installed for each test. Groups are joined by a blank
 * line, each "#n" group is headed by its chart's name, and "!1" and "!-1" append the upper or
 * lower side in brackets.
 */
#include "stats/ruleresulttext.h"

#include <gtest/gtest.h>

#include "languagefixture.h"

namespace {
// Rule texts carry the placeholders [n], [m] and [k], which are filled from the numbers after the
// rule's id in that order: "R5-3-2-2" reads "2 of 3 points beyond 2 sigma".
const char *kTexts =
    "Chart=Chart\nRuleViolation=Rule\nColon=:\nLeftBracket=(\nRightBracket=)\n"
    "Upside=upper side\nUnderside=lower side\nBothSides=both sides\n"
    "R0=Beyond specification\nR1=[n] point(s) beyond [m] sigma\nR2=[n] points on one side\n"
    "R3=[n] points rising or falling\nR4=[n] points alternating\n"
    "R5=[m] of [n] points beyond [k] sigma\n";
}

TEST(RuleResultText, ExplainsEachGroup) {
  ScopedLanguage lang(kTexts);
  EXPECT_EQ(RuleResultText("XR,R0!-1,#1,R1-1-3!1,#2,R3-6!1"),
            "Rule R0: Beyond specification(lower side)\r\n\r\n"
            "X Chart\r\nRule R1: 1 point(s) beyond 3 sigma(upper side)\r\n\r\n"
            "R Chart\r\nRule R3: 6 points rising or falling");
  // For IMR, chart 2 is named MR; R0's "!0" reads as both sides.
  EXPECT_EQ(RuleResultText("IMR,R0!0,#2,R2-9!-1"),
            "Rule R0: Beyond specification(both sides)\r\n\r\nMR Chart\r\n"
            "Rule R2: 9 points on one side(lower side)");
  // R4's "!0" adds no side in brackets, unlike R0's.
  EXPECT_EQ(RuleResultText("XS,#1,R5-3-2-2!-1,R4-14!0"),
            "X Chart\r\nRule R5: 2 of 3 points beyond 2 sigma(lower side)\r\n"
            "Rule R4: 14 points alternating");
  EXPECT_EQ(RuleResultText("NP,#1,R3-6!-1"), "NP Chart\r\nRule R3: 6 points rising or falling");
  // A lone S or R chart is judged as chart 1 and named after itself.
  EXPECT_EQ(RuleResultText("S,#1,R1-1-3!1").left(7), "S Chart");
  EXPECT_EQ(RuleResultText("R,#1,R3-6!1"), "R Chart\r\nRule R3: 6 points rising or falling");
  EXPECT_TRUE(RuleResultText("S,#2,R1-1-3!1").startsWith("S Chart"));
  EXPECT_EQ(RuleResultText(""), "");
}

TEST(RuleResultText, DescriptionFillsPlaceholders) {
  ScopedLanguage lang(kTexts);
  EXPECT_EQ(RuleDescription("R5-4-3-1"), "3 of 4 points beyond 1 sigma");
  // A code with no numbers fills [n] with 0.
  EXPECT_EQ(RuleDescription("R2"), "0 points on one side");
}

// A rule of one point says "1 point", not "1 consecutive point(s)"; two or more keep the rule's text.
TEST(RuleResultText, OnePointReadsAsOnePoint) {
  ScopedLanguage lang(QString::fromLatin1(kTexts) + "R1Single=1 point beyond [m] sigma\n");
  const struct {
    const char *code, *text;
  } cases[] = {
      {"R1-1-3", "1 point beyond 3 sigma"},
      {"R1-1-2", "1 point beyond 2 sigma"},
      {"R1-2-3", "2 point(s) beyond 3 sigma"},
      {"R2-1", "1 points on one side"},  // only the one-point rule has a text of its own
  };
  for (const auto &c : cases) EXPECT_EQ(RuleDescription(c.code), c.text) << c.code;
  // For IMR, chart 1 is named I.
  EXPECT_EQ(RuleResultText("IMR,#1,R1-1-3!-1"), "I Chart\r\nRule R1: 1 point beyond 3 sigma(lower side)");
}
