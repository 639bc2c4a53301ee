#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <deque>

// Sizes taken from a broker or from settings; anything larger is refused before it is copied.
namespace MqttLimits {
constexpr int MaxPayloadBytes = 64 * 1024;
constexpr int MaxTopicBytes = 1024;
constexpr int MaxPathChars = 256;
constexpr int MaxPathSegments = 16;
constexpr int MaxJsonDepth = 32;
constexpr int MaxCharacteristicChars = 256;
constexpr int MaxSubscriptions = 256;
}  // namespace MqttLimits

// One subscription of the topic-per-characteristic kind: the payload is the reading as text.
struct MqttTopicColumn {
  QString topic, characteristic;
};

// How a payload becomes a reading.
struct MqttPayloadRules {
  bool json = false;
  // Plain payloads: the topics and their characteristics (wildcards allowed).
  QVector<MqttTopicColumn> topics;
  // JSON payloads: field paths such as "$.value" or "$.m[0].v"; an empty characteristic path takes
  // the topic's last level, an empty time path the arrival time.
  QString valuePath = QStringLiteral("$.value"), timePath, characteristicPath;
};

struct MqttReading {
  QString characteristic, valueText;
  double value = 0;
  QDateTime time;  // invalid when the payload carries none
};

// Why a message gave no reading. Codes, not texts: the caller words them.
enum class MqttBroken {
  None,
  TooLarge,         // payload over MqttLimits::MaxPayloadBytes
  TopicTooLong,     // topic over MqttLimits::MaxTopicBytes
  UnknownTopic,     // plain payload on a topic no subscription names
  NotNumber,        // the value is not one number
  NotJson,          // not a JSON document, or nested deeper than MqttLimits::MaxJsonDepth
  MissingValue,     // no field at the value path
  BadTime,          // a time field that is neither epoch seconds/milliseconds nor an ISO date
  NoCharacteristic  // the characteristic field is missing, empty or too long
};
// A short English word for logs and the command line.
const char *MqttBrokenName(MqttBroken why);

// Splits "$.a.b[2]" (the "$." is optional) into segments "a", "b", "[2]"; false with a message
// for an empty, too long or malformed path.
bool ParseFieldPath(const QString &path, QStringList &segments, QString &error);
// MQTT topic filter match: "+" one level, "#" the rest.
bool TopicMatches(const QString &filter, const QString &topic);
// The reading in one message, or why there is none. Never throws; bounded by MqttLimits.
MqttBroken ParseMqttPayload(const MqttPayloadRules &rules, const QByteArray &topic, const QByteArray &payload,
                            MqttReading &out);

// Exactly once into the sheet. QoS 1 delivers at least once: the broker resends a message whose
// acknowledgement it did not see (after our reconnect), and a publisher resends its unacknowledged
// messages after its own reconnect; in both cases the bytes are the same, and the client library
// does not tell us the resend flag. So the identity of a message is its topic and payload:
// - a payload that carries its own time (the JSON kind with a time field) is unique per reading, so
//   an equal one among the last `window` messages is a resend;
// - a bare number repeats legitimately (a gauge reads 10.01 twice), so it is judged only in the
//   first `RedeliveryCount` messages after our own reconnect, against the last `RedeliveryCount`
//   before the drop — the broker's own resends. A publisher's resends after *its* reconnect are not
//   told apart from a gauge repeating itself (a broker restart mid-stream lets some through twice,
//   as a test showed); a publisher whose readings must land exactly once sends JSON with a time.
class MqttDedup {
 public:
  static constexpr int DefaultWindow = 65536;
  static constexpr int RedeliveryCount = 64;
  explicit MqttDedup(int window = DefaultWindow);
  // True when the message is new; it is remembered either way.
  bool accept(const QByteArray &topic, const QByteArray &payload, bool carriesIdentity);
  // Our connection came back: the next messages may be resends.
  void reconnected();
  long long duplicates() const { return m_duplicates; }

 private:
  void remember(quint64 digest);
  int m_window;
  std::deque<quint64> m_order;
  QHash<quint64, int> m_seen;  // digest -> how many times it is in m_order
  std::deque<quint64> m_recentPlain, m_beforeDrop;
  int m_afterReconnect = -1;  // messages judged since the reconnect; -1: none pending
  long long m_duplicates = 0;
};
