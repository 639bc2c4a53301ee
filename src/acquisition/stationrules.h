#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <map>
#include <vector>

#include "stats/chartlimits.h"
#include "stats/rulecode.h"

// The rules R2-R8 a station judges on the readings it sends, one characteristic of individual values
// at a time, against the characteristic's locked limits (R1, a single reading beyond them, the server
// judges itself). A rule reports the reading where it starts to fire; while it keeps firing on the
// readings after, that is the same alarm.
class StationRuleWatch {
 public:
  // The rules and limits of a characteristic (the rules of R2-R8 its rule list names, as its chart
  // judges them; none without), and the values it holds already, oldest first, the last of them taken at
  // `lastTime` (ms since 1970). Without three limits in order, or of subgroups, it is not judged.
  void setCharacteristic(const QString &name, const QString &ruleSet, int subgroupSize, double ucl,
                         double center, double lcl, const std::vector<double> &recent, qint64 lastTime);
  void clear() { m_tracks.clear(); }
  // The next reading of a characteristic: the rules ("R2", ...) that start to fire at it. A reading
  // not after the last one held (sent again) is passed over.
  QStringList add(const QString &characteristic, qint64 time, double value);

 private:
  struct Track {
    std::vector<RuleCode> rules;
    ChartLimits limits;
    std::size_t window = 0;     // values the rules look back on
    std::deque<double> recent;  // the last `window` values
    std::vector<bool> firing;   // per rule, whether it fired at the last value
    qint64 lastTime = 0;
  };
  std::map<QString, Track> m_tracks;
};
