#include <cstddef>
#include <cstdint>

#include "acquisition/mqttpayload.h"

// A message from a broker: the first byte picks plain or JSON payloads and which field paths are
// set, the bytes up to the first newline are the topic, the rest the payload (and, read as text,
// a field path).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  const int newline = bytes.indexOf('\n');
  const QByteArray topic = newline < 0 ? QByteArray("line1/diameter") : bytes.left(newline);
  const QByteArray payload = newline < 0 ? bytes : bytes.mid(newline + 1);
  MqttPayloadRules rules;
  rules.json = data[0] & 1;
  rules.topics = {{QStringLiteral("line1/+"), QString()},
                  {QStringLiteral("cell/#"), QStringLiteral("Width")}};
  if (data[0] & 2) rules.timePath = QStringLiteral("$.ts");
  if (data[0] & 4) rules.characteristicPath = QStringLiteral("$.c[1].name");
  if (data[0] & 8) rules.valuePath = QString::fromUtf8(payload.left(300));
  MqttReading reading;
  (void)ParseMqttPayload(rules, topic, payload, reading);
  QStringList segments;
  QString error;
  (void)ParseFieldPath(QString::fromUtf8(payload.left(400)), segments, error);
  (void)TopicMatches(QString::fromUtf8(topic), QString::fromUtf8(payload.left(200)));
  MqttDedup dedup(8);
  for (int i = 0; i < 3; ++i) (void)dedup.accept(topic, payload.left(i * 4), i & 1);
  dedup.reconnected();
  (void)dedup.accept(topic, payload.left(4), false);
  return 0;
}
