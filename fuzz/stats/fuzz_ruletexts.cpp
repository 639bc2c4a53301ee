// Rule lists, rule result texts and grading-level texts come from settings files and the
// language file: any bytes must be judged and explained without crash, hang or large allocation.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stats/cpklevels.h"
#include "stats/rulecheck.h"
#include "stats/ruleresulttext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
  static const std::vector<double> means = {10, 11, 12, 13, 14, 9, 8, 7, 12, 10, 10.5, 9.5, 16, 3, 10};
  static const std::vector<double> ranges = {MissingValue, 1, 2, 3, 1, 1, 1, 5, 0, 0, 2, 2, 9, 1, 1};
  const ChartLimits c1{13, 10, 7}, c2{4, 2, 0};
  for (std::size_t i = 1; i <= means.size(); ++i) {
    const QString result = CheckVariablesRules("IMR", text, SeriesView(&means[i - 1], 1), c2, c1, 8, 12, {},
                                               SeriesView(ranges.data(), i), SeriesView(means.data(), i));
    RuleResultText(result);
  }
  CheckAttributeRulesVariable("U", text, means, 10, ranges, means);
  CheckAttributeRulesConstant("C", text, means, 7, 10, 13);
  RuleResultText(text);
  RuleDescription(text);

  CpkLevels levels;
  levels.SetCpkLevels(text);
  levels.GradeLevel(1.33);
  CpkRangeTexts(text.split(','));
  return 0;
}
