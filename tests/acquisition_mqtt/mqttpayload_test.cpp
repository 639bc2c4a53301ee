// Payload to reading, the resend filter and the column per characteristic, without a broker.
#include "acquisition/mqttpayload.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "acquisition/mqttsource.h"
#include "acquisition/serialplacement.h"
#include "acquisition/serialsettings.h"
#include "app/inifile.h"
#include "workbook/cellrules.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {

// The rules hold an exact topic with a set characteristic and a single-level wildcard with an
// empty one. As the cases show, an empty characteristic takes the topic's last level:
// "line1/st3/length" gives "length".
MqttPayloadRules Plain() {
  MqttPayloadRules r;
  r.topics = {{"line1/diameter", "Diameter"}, {"line1/+/length", ""}};
  return r;
}

// JSON rules read the value at $.m.value. With no characteristic path, the cases expect the last
// topic level as the characteristic: "plant/line1/Bore" gives "Bore".
MqttPayloadRules Json(const QString &time = "$.ts", const QString &characteristic = "") {
  MqttPayloadRules r;
  r.json = true;
  r.valuePath = "$.m.value";
  r.timePath = time;
  r.characteristicPath = characteristic;
  return r;
}

}  // namespace

TEST(MqttPayload, ReadingsAndEveryKindOfBrokenMessage) {
  // Forty nested arrays around one number is valid JSON. It is still expected to be refused as
  // NotJson, so nesting depth is bounded.
  const QByteArray deep = QByteArray(40, '[') + "1" + QByteArray(40, ']');
  // 10 MiB of digits would be a number in plain mode, yet both modes expect TooLarge, so size is
  // refused before the content is looked at.
  const QByteArray huge(10 * 1024 * 1024, '1');
  struct Case {
    MqttPayloadRules rules;
    QByteArray topic, payload;
    MqttBroken why;
    QString characteristic, value;
  } cases[] = {
      {Plain(), "line1/diameter", " 10.015\r\n", MqttBroken::None, "Diameter", "10.015"},
      {Plain(), "line1/st3/length", "-0.002", MqttBroken::None, "length", "-0.002"},
      {Plain(), "line1/diameter", "abc", MqttBroken::NotNumber, "", ""},
      {Plain(), "line1/diameter", "", MqttBroken::NotNumber, "", ""},
      {Plain(), "line1/diameter", "1.2.3", MqttBroken::NotNumber, "", ""},
      {Plain(), "line1/diameter", "nan", MqttBroken::NotNumber, "", ""},
      {Plain(), "line1/diameter", huge, MqttBroken::TooLarge, "", ""},
      {Plain(), "line2/diameter", "1", MqttBroken::UnknownTopic, "", ""},
      {Plain(), "line1/st3/x/length", "1", MqttBroken::UnknownTopic, "", ""},
      {Plain(), QByteArray(MqttLimits::MaxTopicBytes + 1, 'a'), "1", MqttBroken::TopicTooLong, "", ""},
      {Json(), "plant/line1/Bore", R"({"m":{"value":25.004},"ts":"2026-03-01T08:00:00.250Z"})",
       MqttBroken::None, "Bore", "25.004"},
      {Json(), "plant/line1/Bore", R"({"m":{"value":"25.004"}})", MqttBroken::None, "Bore", "25.004"},
      {Json("$.ts", "$.name"), "x", R"({"m":{"value":1},"name":"Width"})", MqttBroken::None, "Width", "1"},
      {Json(), "a/b", R"({"m":{"v":1}})", MqttBroken::MissingValue, "", ""},
      {Json(), "a/b", R"({"m":[1]})", MqttBroken::MissingValue, "", ""},
      {Json(), "a/b", R"({"m":{"value":"high"}})", MqttBroken::NotNumber, "", ""},
      {Json(), "a/b", R"({"m":{"value":true}})", MqttBroken::NotNumber, "", ""},
      {Json(), "a/b", R"({"m":{"value":1},"ts":"yesterday"})", MqttBroken::BadTime, "", ""},
      {Json(), "a/b", R"({"m":{"value":1},"ts":-5})", MqttBroken::BadTime, "", ""},
      {Json("$.ts", "$.name"), "a/b", R"({"m":{"value":1}})", MqttBroken::NoCharacteristic, "", ""},
      {Json("$.ts", "$.name"), "a/b", R"({"m":{"value":1},"name":"  "})", MqttBroken::NoCharacteristic, "",
       ""},
      {Json(), "a/b", "{\"m\":{\"value\":1}", MqttBroken::NotJson, "", ""},
      {Json(), "a/b", "12.5", MqttBroken::NotJson, "", ""},
      {Json(), "a/b", deep, MqttBroken::NotJson, "", ""},
      {Json(), "a/b", huge, MqttBroken::TooLarge, "", ""},
  };
  // For broken payloads only the reason is checked. For good ones, valueText must be the trimmed
  // text as sent (" 10.015\r\n" gives "10.015"), and value must be its number.
  for (const Case &c : cases) {
    MqttReading r;
    const MqttBroken why = ParseMqttPayload(c.rules, c.topic, c.payload, r);
    // Topic and payload are cut to 40 and 60 bytes in the message, so the 10 MiB cases stay
    // readable.
    EXPECT_EQ(int(why), int(c.why)) << c.topic.left(40).toStdString() << " "
                                    << c.payload.left(60).toStdString();
    if (c.why == MqttBroken::None) {
      EXPECT_EQ(r.characteristic, c.characteristic);
      EXPECT_EQ(r.valueText, c.value);
      EXPECT_DOUBLE_EQ(r.value, c.value.toDouble());
    }
  }
}

TEST(MqttPayload, TimeFieldInEverySupportedForm) {
  const QDateTime expected = QDateTime::fromString("2026-03-01T08:00:00.250Z", Qt::ISODateWithMs);
  // The four forms must all name one instant. They are a UTC string, the same moment written with
  // a +01:00 offset (09:00+01:00 is 08:00Z), whole epoch milliseconds, and epoch seconds with
  // three decimals.
  for (const QByteArray &ts :
       {QByteArray("\"2026-03-01T08:00:00.250Z\""), QByteArray("\"2026-03-01T09:00:00.250+01:00\""),
        QByteArray::number(expected.toMSecsSinceEpoch()),
        QByteArray::number(expected.toMSecsSinceEpoch() / 1000.0, 'f', 3)}) {
    MqttReading r;
    ASSERT_EQ(int(ParseMqttPayload(Json(), "a/b", "{\"m\":{\"value\":1},\"ts\":" + ts + "}", r)), 0)
        << ts.toStdString();
    EXPECT_EQ(r.time.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch()) << ts.toStdString();
  }
  MqttReading r;  // no time field: the caller stamps the arrival
  ASSERT_EQ(int(ParseMqttPayload(Json(), "a/b", R"({"m":{"value":1}})", r)), 0);
  EXPECT_FALSE(r.time.isValid());
}

TEST(MqttPayload, FieldPathsAreBounded) {
  QStringList segments;
  QString error;
  ASSERT_TRUE(ParseFieldPath("$.a.b[2].c", segments, error)) << error.toStdString();
  EXPECT_EQ(segments, (QStringList{"a", "b", "[2]", "c"}));
  ASSERT_TRUE(ParseFieldPath("value", segments, error));
  EXPECT_EQ(segments, QStringList{"value"});
  QString tooDeep = "$";
  // The loop runs MaxPathSegments + 1 times, so tooDeep has exactly one segment more than allowed.
  // With a limit of 3 it would be "$.a.a.a.a".
  for (int i = 0; i <= MqttLimits::MaxPathSegments; ++i) tooDeep += ".a";
  for (const QString &bad :
       {QString(), QString("$"), QString("$."), QString("a..b"), QString("a."), QString("a[x]"),
        QString("a[-1]"), QString("a[1"), QString(MqttLimits::MaxPathChars + 1, 'a'), tooDeep}) {
    EXPECT_FALSE(ParseFieldPath(bad, segments, error)) << bad.left(40).toStdString();
    // Every refused path must also come with a reason in error.
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(MqttPayload, TopicFilters) {
  struct {
    const char *filter, *topic;
    bool match;
  } cases[] = {{"a/b", "a/b", true},    {"a/b", "a/c", false}, {"a/+", "a/b", true}, {"a/+", "a/b/c", false},
               {"a/#", "a/b/c", true},  {"a/#", "a", true},    {"+/+", "a/b", true}, {"#", "x/y/z", true},
               {"a/+/c", "a//c", true}, {"a/b", "a/b/", false}};
  for (const auto &c : cases)
    EXPECT_EQ(TopicMatches(c.filter, c.topic), c.match) << c.filter << " " << c.topic;
}

// Equal JSON payloads with a time are one message sent twice; equal bare numbers are two readings
// unless they come again right after our reconnect.
TEST(MqttDedup, ResendsDroppedRepeatedReadingsKept) {
  // With a window of 4, the second t "a" is dropped. After four more distinct payloads on t, t's
  // "a" is no longer in the window and is accepted again. Only the one drop counts as a duplicate.
  MqttDedup d(4);
  EXPECT_TRUE(d.accept("t", R"({"v":1,"ts":"a"})", true));
  EXPECT_TRUE(d.accept("t", R"({"v":1,"ts":"b"})", true));
  EXPECT_FALSE(d.accept("t", R"({"v":1,"ts":"a"})", true));
  EXPECT_TRUE(d.accept("u", R"({"v":1,"ts":"a"})", true));  // another topic is another message
  for (const char *ts : {"c", "d", "e", "f"})
    d.accept("t", QByteArray(R"({"v":1,"ts":")") + ts + "\"}", true);
  EXPECT_TRUE(d.accept("t", R"({"v":1,"ts":"a"})", true));  // out of the window of 4
  EXPECT_EQ(d.duplicates(), 1);

  // The third argument is false for bare numbers, which may repeat freely until reconnected() is
  // called.
  MqttDedup p;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(p.accept("t", "10.01", false));  // a gauge repeating itself
  EXPECT_TRUE(p.accept("t", "10.02", false));
  p.reconnected();
  EXPECT_FALSE(p.accept("t", "10.02", false));  // resent after the drop
  EXPECT_TRUE(p.accept("t", "10.03", false));
  EXPECT_TRUE(p.accept("t", "10.02", false));  // the resend was taken once only
  // After RedeliveryCount further readings, 10.01, which was seen before the drop, is accepted
  // again. Duplicates stay at the one resend dropped after the reconnect.
  for (int i = 0; i < MqttDedup::RedeliveryCount; ++i) p.accept("t", "9", false);
  EXPECT_TRUE(p.accept("t", "10.01", false));  // the span after the reconnect is over
  EXPECT_EQ(p.duplicates(), 1);
}

TEST(CharacteristicColumns, ColumnPerCharacteristicBelowWhatIsThere) {
  Workbook book;
  PrepareWorkbook(book, 1);
  AddMultiTitleSheet(book);
  book.setActiveIndex(0);
  Sheet &s = *book.sheet(0);
  const int fc = s.frozenColCount(), fr = s.frozenRowCount();
  ASSERT_GT(fr, 0);
  PutCellValue(s, fc + 2, 0, "Width");
  PutCellValue(s, fc + 2, fr, "3.5");
  s.setActiveCell(fc, fr);
  // At most three characteristics get a column. With the active cell at (fc, fr), Diameter lands
  // in column fc, and Width is found by its title in row 0.
  CharacteristicColumns cols(3);
  int col = -1;
  ASSERT_TRUE(cols.place(book, "Diameter", "10.1", &col));
  EXPECT_EQ(col, fc);
  ASSERT_TRUE(cols.place(book, "Width", "3.6", &col));
  EXPECT_EQ(col, fc + 2);  // found by its title, below the reading already there
  ASSERT_TRUE(cols.place(book, "Length", "7", &col));
  EXPECT_EQ(col, fc + 3);  // a new one right of those in use
  ASSERT_TRUE(cols.place(book, "Diameter", "10.2"));
  // A text that is not a number is refused and writes nothing, which is why row fr + 2 of Diameter
  // stays empty below.
  EXPECT_FALSE(cols.place(book, "Diameter", "ten"));
  // A fourth characteristic is refused, so no title appears in column fc + 4.
  EXPECT_FALSE(cols.place(book, "Height", "1"));  // over the limit of three
  EXPECT_EQ(s.text(fc, fr), "10.1");
  EXPECT_EQ(s.text(fc, fr + 1), "10.2");
  EXPECT_TRUE(s.text(fc, fr + 2).isEmpty());
  EXPECT_EQ(s.text(fc + 2, fr + 1), "3.6");
  EXPECT_EQ(s.text(fc + 3, 0), "Length");
  EXPECT_EQ(s.text(fc + 3, fr), "7");
  EXPECT_TRUE(s.text(fc + 4, 0).isEmpty());
}

TEST(MqttSettings, RoundTripThroughTheIniAndRefusedSettings) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("ComPorts.ini");
  // The MQTT settings share the ini file with the serial ports. This port section must survive
  // Save, and the MQTT section must not be listed as a port.
  IniWriteString(ini, "/dev/ttyS0", "BaudRate", "9600");
  MqttSettings s;
  s.host = "broker.plant";
  s.port = 8883;
  s.user = "station7";
  s.tls = true;
  s.rules.topics = {{"line1/dia", "Diameter"}, {"line1/len", "Length"}};
  ASSERT_TRUE(s.Save(ini));
  const MqttSettings back = MqttSettings::Load(ini);
  EXPECT_EQ(back.host, "broker.plant");
  EXPECT_EQ(back.port, 8883);
  EXPECT_EQ(back.user, "station7");
  EXPECT_TRUE(back.tls);
  ASSERT_EQ(back.rules.topics.size(), 2);
  EXPECT_EQ(back.rules.topics[1].characteristic, "Length");
  EXPECT_EQ(IniReadString(ini, "/dev/ttyS0", "BaudRate"), "9600");  // the ports' sections stay
  EXPECT_FALSE(ListSerialPorts(ini).contains("MQTT"));
  for (const QString &line : IniReadSection(ini, "MQTT"))
    EXPECT_FALSE(line.startsWith("Password", Qt::CaseInsensitive));

  // Values read back from the file are bounded. An oversized topic count loads no topics, and a
  // port above 65535 falls back to 1883.
  IniWriteString(ini, "MQTT", "TopicCount", "100000000");  // a count from the file is bounded
  IniWriteString(ini, "MQTT", "Port", "99999");
  const MqttSettings bounded = MqttSettings::Load(ini);
  EXPECT_EQ(bounded.rules.topics.size(), 0);
  EXPECT_EQ(bounded.port, 1883);

  struct {
    const char *what;
    std::function<void(MqttSettings &)> change;
  } bad[] = {{"host", [](MqttSettings &m) { m.host = " "; }},
             {"topic", [](MqttSettings &m) { m.rules.topics.clear(); }},
             {"wildcard",
              [](MqttSettings &m) {
                m.rules.topics = {{"a/#/b", ""}};
              }},
             {"json topic", [](MqttSettings &m) { m.rules.json = true; }},
             {"value path",
              [](MqttSettings &m) {
                m.rules.json = true;
                m.jsonTopic = "a/#";
                m.rules.valuePath = "$..x";
              }},
             {"ca file", [&](MqttSettings &m) { m.caFile = dir.path(); }},
             {"key", [](MqttSettings &m) { m.certFile = "/etc/hostname"; }}};
  for (const auto &b : bad) {
    // Each bad case starts from the valid settings with TLS on and changes one thing. The check
    // after the loop shows the unchanged settings pass, so each refusal comes from its own change.
    MqttSettings m = s;
    m.tls = true;
    b.change(m);
    EXPECT_FALSE(m.Validate().isEmpty()) << b.what;
  }
  EXPECT_TRUE(s.Validate().isEmpty()) << s.Validate().toStdString();
  QString host;
  int port = 0;
  EXPECT_TRUE(MqttSettings::ParseAddress("10.0.0.5:1884", host, port));
  EXPECT_EQ(port, 1884);
  // Port 0 and a port that is not a number are both refused.
  EXPECT_FALSE(MqttSettings::ParseAddress("h:0", host, port));
  EXPECT_FALSE(MqttSettings::ParseAddress("h:x", host, port));
}
