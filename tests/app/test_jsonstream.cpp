// The streamed JSON is the document form's indented text byte for byte, whichever way a member is
// written: the command line's output must not change when a result is streamed.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/jsonstream.h"
#include "app/missingvalue.h"

namespace {
// Whole numbers, readings of a few decimals (written by a short path) in both the fixed and the
// exponent form, and figures of full precision.
const double Numbers[] = {0.0,     -0.0,   1,          -7,        0.1,       0.30000000000000004,
                          1.0 / 3, 0.0001, 0.00012,    1.5e-5,    0.001,     -0.0161,
                          1e-7,    5e-324, 2.5e8,      1e-300,    999999998, -999999998.0,
                          74.0123, -10.5,  1234567.25, 9999999.5, 1e-4 / 3,  0.01609999999999978};
const QString Texts[] = {QString(),
                         QStringLiteral("XR,#1,R1!1,R2!-1"),
                         QStringLiteral("say \"no\""),
                         QStringLiteral("back\\slash"),
                         QStringLiteral("tab\there\nline"),
                         QString(QChar(1)),
                         QStringLiteral("直径 ⌀"),
                         QString(121, QLatin1Char('x')),
                         QString(120, QLatin1Char('y'))};

QString Streamed(bool byMember, const QJsonArray &numbers, const QJsonArray &texts) {
  JsonStream s;
  s.beginObject();
  s.key("list");
  s.beginArray();
  for (int i = 0; i < numbers.size(); ++i) {
    s.beginObject();
    if (byMember) {
      s.member("a", numbers[i].toDouble());
      s.member("text", texts[i % texts.size()].toString());
    } else {
      s.key("a").value(numbers[i].toDouble());
      s.key("text").value(texts[i % texts.size()].toString());
    }
    s.endObject();
  }
  s.endArray();
  // Bare array elements, numbers and texts.
  s.key("numbers");
  s.beginArray();
  for (int i = 0; i < numbers.size(); ++i) s.value(numbers[i].toDouble());
  s.endArray();
  s.key("texts");
  s.beginArray();
  for (int i = 0; i < texts.size(); ++i) s.value(texts[i].toString());
  s.endArray();
  s.endObject();
  return QString::fromStdString(s.text());
}
// What a stream writing to a file puts there; empty with a test failure when the file cannot be
// made or the stream reports a failed write.
std::string WrittenToFile(const std::function<void(JsonStream &)> &write) {
  std::FILE *file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return {};
  {
    JsonStream toFile(file);
    write(toFile);
    toFile.flush();
    EXPECT_FALSE(toFile.failed());
  }
  std::string written(size_t(std::ftell(file)), '\0');
  std::rewind(file);
  EXPECT_EQ(std::fread(written.data(), 1, written.size(), file), written.size());
  std::fclose(file);
  return written;
}
}  // namespace

TEST(JsonStream, MembersMatchTheDocumentForm) {
  QJsonArray numbers, texts, expected;
  for (double v : Numbers) numbers.append(v);
  for (const QString &t : Texts) texts.append(t);
  for (int i = 0; i < numbers.size(); ++i)
    expected.append(QJsonObject{{"a", numbers[i]}, {"text", texts[i % texts.size()]}});
  const QString document = QString::fromUtf8(
      QJsonDocument(QJsonObject{{"list", expected}, {"numbers", numbers}, {"texts", texts}}).toJson());
  EXPECT_EQ(Streamed(true, numbers, texts), document);
  EXPECT_EQ(Streamed(false, numbers, texts), document);
}

// Figures of full precision repeated down a list, more of them than are remembered at once, and
// the same figure's neighbours: each written as the document writes it.
TEST(JsonStream, RepeatedFiguresAsTheDocument) {
  const double cycle[] = {1.0 / 3, -1.0 / 3, 0.01609999999999978,         74.01797201666668,
                          2.0 / 3, 1e-4 / 3, std::nextafter(1.0 / 3, 1.0)};
  QJsonArray numbers, texts{QStringLiteral("t")};
  for (int i = 0; i < 60; ++i) numbers.append(cycle[(i * i + i / 7) % 7]);
  QJsonArray expected;
  for (int i = 0; i < numbers.size(); ++i)
    expected.append(QJsonObject{{"a", numbers[i]}, {"text", texts[0]}});
  const QString document = QString::fromUtf8(
      QJsonDocument(QJsonObject{{"list", expected}, {"numbers", numbers}, {"texts", texts}}).toJson());
  EXPECT_EQ(Streamed(true, numbers, texts), document);
  EXPECT_EQ(Streamed(false, numbers, texts), document);
}

// Missing and non-finite figures are null in both forms.
TEST(JsonStream, MissingFiguresAreNull) {
  for (double v : {MissingValue, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity(), 1e12}) {
    JsonStream byMember, byValue;
    for (JsonStream *s : {&byMember, &byValue}) s->beginObject();
    byMember.member("a", v);
    byValue.key("a").value(v);
    for (JsonStream *s : {&byMember, &byValue}) s->endObject();
    EXPECT_EQ(byMember.text(), "{\n    \"a\": null\n}\n") << v;
    EXPECT_EQ(byValue.text(), byMember.text()) << v;
  }
}

// A file receives the same bytes as text(), across block ends, long texts written past the block
// and the periodic flush.
TEST(JsonStream, FileOutputEqualsTheText) {
  const auto write = [](JsonStream &s) {
    s.beginObject();
    s.key("list");
    s.beginArray();
    for (int i = 0; i < 60000; ++i) {
      s.beginObject();
      s.member("a", Numbers[size_t(i) % std::size(Numbers)]);
      s.member("text", Texts[size_t(i) % std::size(Texts)]);
      if (i % 9999 == 0) s.key("long").value(QString(5000 + i % 7, QLatin1Char('z')));
      s.endObject();
    }
    s.endArray();
    s.endObject();
  };
  JsonStream inText;
  write(inText);
  const std::string written = WrittenToFile(write);
  EXPECT_GT(written.size(), size_t(2) << 20);
  EXPECT_TRUE(written == inText.text());
}

// A long array formatted by two threads is the text one thread writes, in a file and in text(),
// whatever the length against the blocks (a block is 2,048 elements); nested arrays and objects,
// texts that need escapes and figures of every form included.
TEST(JsonStream, ArrayOfTwoThreadsIsTheTextOfOne) {
  const auto element = [](JsonStream &s, size_t i) {
    s.beginObject();
    s.member("a", Numbers[i % std::size(Numbers)]);
    s.member("text", Texts[i % std::size(Texts)]);
    if (i % 5000 == 3) {
      s.key("inner");
      s.beginArray();
      s.value(double(i));
      s.value(Texts[(i / 7) % std::size(Texts)]);
      s.endArray();
    }
    s.endObject();
  };
  for (size_t count : {size_t(0), size_t(1), size_t(16383), size_t(16384), size_t(16385), size_t(40961)}) {
    const auto write = [&](JsonStream &s, bool parallel) {
      s.beginObject();
      s.key("n").value(int(count));
      s.key("list");
      if (parallel) {
        s.array(count, element);
      } else {
        s.beginArray();
        for (size_t i = 0; i < count; ++i) element(s, i);
        s.endArray();
      }
      s.key("z").value(1.5);
      s.endObject();
    };
    JsonStream one, two;
    write(one, false);
    write(two, true);
    EXPECT_TRUE(one.text() == two.text()) << count;
    EXPECT_TRUE(WrittenToFile([&](JsonStream &s) { write(s, true); }) == one.text()) << count;
  }
}

// An element that throws, on either thread, reaches the caller; nothing is left running.
TEST(JsonStream, ArrayPassesOnAnElementsFailure) {
  for (size_t bad : {size_t(10), size_t(5000), size_t(39000)}) {
    JsonStream s;
    s.beginObject();
    s.key("list");
    EXPECT_THROW(s.array(40000,
                         [bad](JsonStream &out, size_t i) {
                           if (i == bad) throw std::runtime_error("element");
                           out.value(double(i));
                         }),
                 std::runtime_error)
        << bad;
  }
}
