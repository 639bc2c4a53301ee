/*
 * Turns MQTT messages into readings and filters out repeats. ParseMqttPayload first checks size
 * limits. It then either takes the payload as one number, with the characteristic from the topic
 * rules, or parses it as JSON and follows field paths to the value, an optional time and the
 * characteristic. Each failure comes back as an MqttBroken code that MqttBrokenName turns into
 * text. MqttDedup hashes topic and payload together: messages that carry an identity are checked
 * against a sliding window of digests, and other messages are only compared, right after
 * reconnected(), with those received just before the drop.
 */
#include "acquisition/mqttpayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

#include "app/numbertext.h"

const char *MqttBrokenName(MqttBroken why) {
  switch (why) {
    case MqttBroken::None:
      return "none";
    case MqttBroken::TooLarge:
      return "payload too large";
    case MqttBroken::TopicTooLong:
      return "topic too long";
    case MqttBroken::UnknownTopic:
      return "unknown topic";
    case MqttBroken::NotNumber:
      return "not a number";
    case MqttBroken::NotJson:
      return "not JSON";
    case MqttBroken::MissingValue:
      return "no value field";
    case MqttBroken::BadTime:
      return "bad time field";
    case MqttBroken::NoCharacteristic:
      return "no characteristic";
  }
  // Reached only by a value outside the listed enumerators.
  return "broken";
}

bool ParseFieldPath(const QString &path, QStringList &segments, QString &error) {
  segments.clear();
  QString p = path.trimmed();
  if (p.isEmpty() || p.size() > MqttLimits::MaxPathChars) {
    error = QStringLiteral("a field path needs 1 to %1 characters").arg(MqttLimits::MaxPathChars);
    return false;
  }
  // Either prefix is dropped, so "$.data[2].value" and "data[2].value" both give the segments
  // "data", "[2]" and "value".
  if (p.startsWith(QLatin1String("$.")))
    p = p.mid(2);
  else if (p.startsWith(QLatin1Char('$')))
    p = p.mid(1);
  int i = 0;
  while (i < p.size()) {
    if (p[i] == QLatin1Char('[')) {
      const int end = p.indexOf(QLatin1Char(']'), i);
      bool ok = false;
      // An unclosed bracket gives end -1, and "[]" gives end i + 1; both leave index at -1 and
      // fail below.
      const int index = end > i + 1 ? p.mid(i + 1, end - i - 1).toInt(&ok) : -1;
      if (!ok || index < 0 || index > 100000) {
        error = QStringLiteral("\"%1\": an index is a whole number in brackets").arg(path);
        return false;
      }
      // The brackets stay in the segment, so FieldAt tells an index from a field name by its first
      // character.
      segments << p.mid(i, end - i + 1);
      i = end + 1;
      // A dot after an index is optional: "a[0].b" and "a[0]b" both split as a, [0], b.
      if (i < p.size() && p[i] == QLatin1Char('.')) ++i;
    } else {
      int end = i;
      while (end < p.size() && p[end] != QLatin1Char('.') && p[end] != QLatin1Char('[')) ++end;
      if (end == i) {
        error = QStringLiteral("\"%1\": an empty field name").arg(path);
        return false;
      }
      segments << p.mid(i, end - i);
      i = end;
      // A dot must be followed by a name, so "a." fails, as ".a" already did above as an empty
      // name.
      if (i < p.size() && p[i] == QLatin1Char('.')) {
        ++i;
        if (i == p.size()) {
          error = QStringLiteral("\"%1\": an empty field name").arg(path);
          return false;
        }
      }
    }
    // Checked after each segment, so a long path stops at the first segment past the limit.
    if (segments.size() > MqttLimits::MaxPathSegments) {
      error = QStringLiteral("\"%1\": more than %2 levels").arg(path).arg(MqttLimits::MaxPathSegments);
      return false;
    }
  }
  if (segments.isEmpty()) {
    error = QStringLiteral("\"%1\" names no field").arg(path);
    return false;
  }
  return true;
}

// '+' matches exactly one level, and '#' matches the rest of the topic, even no level: "s/#"
// matches "s" and "s/a/b"; "s/+/t" matches "s/a/t" but not "s/t". A '#' that is not the last level
// matches nothing.
bool TopicMatches(const QString &filter, const QString &topic) {
  const QStringList f = filter.split(QLatin1Char('/')), t = topic.split(QLatin1Char('/'));
  for (int i = 0; i < f.size(); ++i) {
    if (f[i] == QLatin1String("#")) return i == f.size() - 1;
    if (i >= t.size()) return false;
    if (f[i] != QLatin1String("+") && f[i] != t[i]) return false;
  }
  // Without a '#', both need the same number of levels.
  return f.size() == t.size();
}

namespace {

// Nesting depth of a JSON text, counted outside strings, stopping once it passes `limit`.
bool DepthWithin(const QByteArray &text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    // Brackets inside strings are not counted. A backslash escapes the next character, so \" does
    // not end the string.
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      // The count runs before the JSON parser sees the text, so a deeply nested payload is refused
      // unparsed; the text need not be valid JSON here.
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

bool FieldAt(const QJsonValue &root, const QString &path, QJsonValue &out) {
  QStringList segments;
  QString error;
  if (!ParseFieldPath(path, segments, error)) return false;
  QJsonValue v = root;
  for (const QString &s : segments) {
    if (s.startsWith(QLatin1Char('['))) {
      // ParseFieldPath has already checked the segment, so the index is a whole number from 0 to
      // 100000; an index past the array's end fails the lookup.
      const int index = s.mid(1, s.size() - 2).toInt();
      if (!v.isArray() || index >= v.toArray().size()) return false;
      v = v.toArray().at(index);
    } else {
      if (!v.isObject()) return false;
      const QJsonObject o = v.toObject();
      const auto it = o.constFind(s);
      if (it == o.constEnd()) return false;
      v = *it;
    }
  }
  out = v;
  return true;
}

bool NumberOf(const QJsonValue &v, QString &text, double &value) {
  if (v.isDouble()) {
    value = v.toDouble();
    if (!std::isfinite(value)) return false;
    // A JSON number is written with up to 15 significant digits; a numeric string keeps its own
    // text, up to 64 characters.
    text = QString::number(value, 'g', 15);
    return true;
  }
  if (!v.isString()) return false;
  const QString s = v.toString().trimmed();
  if (s.size() > 64 || !IsNumericText(s)) return false;
  text = s;
  value = TextToFloatOrMissing(s);
  return true;
}

bool TimeOf(const QJsonValue &v, QDateTime &out) {
  if (v.isDouble()) {
    const double t = v.toDouble();
    // Epoch seconds, or milliseconds when the number is too large for seconds of this era.
    if (!std::isfinite(t) || t < 0 || t > 1e14) return false;
    // 1.7e9 is taken as seconds and becomes 1.7e12 ms, while 1.7e12 is above 1e11 and is used as
    // milliseconds already.
    const qint64 ms = t > 1e11 ? qint64(t) : qint64(std::llround(t * 1000));
    out = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return out.isValid();
  }
  if (!v.isString() || v.toString().size() > 64) return false;
  // A string is read as ISO 8601, with optional milliseconds.
  out = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
  return out.isValid();
}

}  // namespace

MqttBroken ParseMqttPayload(const MqttPayloadRules &rules, const QByteArray &topic, const QByteArray &payload,
                            MqttReading &out) {
  // Reset first, so no field of an earlier reading carries over into this one.
  out = MqttReading();
  if (topic.size() > MqttLimits::MaxTopicBytes) return MqttBroken::TopicTooLong;
  if (payload.size() > MqttLimits::MaxPayloadBytes) return MqttBroken::TooLarge;
  const QString topicText = QString::fromUtf8(topic);
  if (!rules.json) {
    // The first topic rule in list order whose filter matches decides. An empty characteristic
    // there means the last topic level, so "plant/line1/diameter" gives "diameter".
    for (const MqttTopicColumn &t : rules.topics)
      if (TopicMatches(t.topic, topicText)) {
        out.characteristic =
            t.characteristic.isEmpty() ? topicText.section(QLatin1Char('/'), -1) : t.characteristic;
        break;
      }
    if (out.characteristic.isEmpty()) return MqttBroken::UnknownTopic;
    const QString text = QString::fromUtf8(payload).trimmed();
    if (text.size() > 64 || !IsNumericText(text)) return MqttBroken::NotNumber;
    out.valueText = text;
    out.value = TextToFloatOrMissing(text);
    return MqttBroken::None;
  }
  if (!DepthWithin(payload, MqttLimits::MaxJsonDepth)) return MqttBroken::NotJson;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
  if (error.error != QJsonParseError::NoError || !(doc.isObject() || doc.isArray()))
    return MqttBroken::NotJson;
  const QJsonValue root = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
  QJsonValue v;
  if (!FieldAt(root, rules.valuePath, v)) return MqttBroken::MissingValue;
  if (!NumberOf(v, out.valueText, out.value)) return MqttBroken::NotNumber;
  // The time is optional: with no time path, or with the field absent, the reading has no time.
  // Only a field that is present but not a valid time fails.
  if (!rules.timePath.trimmed().isEmpty() && FieldAt(root, rules.timePath, v) && !TimeOf(v, out.time))
    return MqttBroken::BadTime;
  if (rules.characteristicPath.trimmed().isEmpty()) {
    out.characteristic = topicText.section(QLatin1Char('/'), -1);
  } else {
    if (!FieldAt(root, rules.characteristicPath, v) || !v.isString()) return MqttBroken::NoCharacteristic;
    out.characteristic = v.toString().trimmed();
    // A name longer than the limit is cleared and so reported as no characteristic below.
    if (out.characteristic.size() > MqttLimits::MaxCharacteristicChars) out.characteristic.clear();
  }
  if (out.characteristic.isEmpty()) return MqttBroken::NoCharacteristic;
  return MqttBroken::None;
}

namespace {
// Hashes the topic, then the payload, in the manner of 64-bit FNV-1a. The extra 0xff byte between
// them makes ("ab","c") and ("a","bc") different byte streams.
quint64 Digest(const QByteArray &topic, const QByteArray &payload) {
  quint64 h = 1469598103934665603ULL;
  auto mix = [&h](const QByteArray &bytes) {
    for (const char c : bytes) {
      h ^= quint8(c);
      h *= 1099511628211ULL;
    }
  };
  mix(topic);
  h ^= 0xff;
  h *= 1099511628211ULL;
  mix(payload);
  return h;
}
}  // namespace

// A window below 1 is raised to 1.
MqttDedup::MqttDedup(int window) : m_window(window < 1 ? 1 : window) {}

// m_order keeps digests in arrival order, and m_seen counts each digest's copies in the window.
// When the window overflows, the oldest is dropped and its count lowered, and the entry is erased
// at zero.
void MqttDedup::remember(quint64 digest) {
  m_order.push_back(digest);
  ++m_seen[digest];
  if (int(m_order.size()) > m_window) {
    const auto it = m_seen.find(m_order.front());
    if (it != m_seen.end() && --*it == 0) m_seen.erase(it);
    m_order.pop_front();
  }
}

bool MqttDedup::accept(const QByteArray &topic, const QByteArray &payload, bool carriesIdentity) {
  const quint64 d = Digest(topic, payload);
  // A message with an identity is a duplicate while the same topic and payload is still in the
  // window. A duplicate is not remembered again, so it does not keep its digest alive.
  if (carriesIdentity) {
    if (m_seen.contains(d)) {
      ++m_duplicates;
      return false;
    }
    remember(d);
    return true;
  }
  bool fresh = true;
  // m_afterReconnect is -1 outside the window that follows a reconnect. Inside it, each plain
  // message is compared with those received before the drop. A match consumes that entry, so a
  // message seen once before the drop suppresses only one resend.
  if (m_afterReconnect >= 0) {
    for (auto it = m_beforeDrop.begin(); it != m_beforeDrop.end(); ++it)
      if (*it == d) {
        m_beforeDrop.erase(it);  // one resend per message received before the drop
        fresh = false;
        break;
      }
    // The window closes after RedeliveryCount messages, matched or not, and the remaining pre-drop
    // digests are discarded.
    if (++m_afterReconnect >= RedeliveryCount) {
      m_afterReconnect = -1;
      m_beforeDrop.clear();
    }
  }
  if (!fresh) {
    ++m_duplicates;
    return false;
  }
  // Only fresh plain messages are kept, the newest RedeliveryCount of them, as the list a later
  // reconnect compares against.
  m_recentPlain.push_back(d);
  if (int(m_recentPlain.size()) > RedeliveryCount) m_recentPlain.pop_front();
  return true;
}

// The recent list becomes the pre-drop list and starts again empty, so messages after the
// reconnect are only compared with those before it.
void MqttDedup::reconnected() {
  m_beforeDrop = m_recentPlain;
  m_recentPlain.clear();
  m_afterReconnect = 0;
}
