/*
 * Tests the input guards. They parse bounded integers from text, compute range counts, products
 * and sums with overflow checks, and read a file only when it is regular and within a byte bound.
 * Every guard reports refusal through its return value. On a refused read the output buffer is
 * left empty, so content from an earlier call never survives.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>

#include "app/inputlimits.h"

using namespace InputLimits;

TEST(InputLimits, BoundedIntegerTexts) {
  struct Case {
    const char *text;
    long long min, max;
    bool ok;
    long long value;
  };
  // Surrounding spaces and a leading plus are accepted, and the exact LLONG_MAX and LLONG_MIN are
  // accepted while one beyond either is refused. Exponents, decimal points, empty text, a lone
  // sign and trailing letters are refused, as is a value that fits in long long but exceeds max.
  const Case cases[] = {
      {"0", 0, 10, true, 0},
      {" 10 ", 0, 10, true, 10},
      {"11", 0, 10, false, 0},
      {"-1", 0, 10, false, 0},
      {"+7", 0, 10, true, 7},
      {"9223372036854775807", 0, LLONG_MAX, true, LLONG_MAX},
      {"9223372036854775808", 0, LLONG_MAX, false, 0},
      {"-9223372036854775808", LLONG_MIN, 0, true, LLONG_MIN},
      {"-9223372036854775809", LLONG_MIN, 0, false, 0},
      {"99999999999999999999999999999999999999", 0, LLONG_MAX, false, 0},
      {"2147483647", 0, 1000000, false, 0},
      {"1e3", 0, 10000, false, 0},
      {"1.0", 0, 10, false, 0},
      {"", 0, 10, false, 0},
      {"-", -10, 10, false, 0},
      {"12a", 0, 100, false, 0},
  };
  for (const Case &c : cases) {
    // The sentinel is checked only on success, so what a failed parse leaves in v is not tested.
    long long v = -12345;
    EXPECT_EQ(ParseBoundedInt(QString::fromLatin1(c.text), c.min, c.max, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(InputLimits, ArithmeticNeverOverflows) {
  long long n = 0;
  // The count is hi - lo + 1: 5..9 gives 5, within a limit of 5, while 5..10 gives 6 and is
  // refused. A reversed range is refused, and so is a count that would overflow.
  EXPECT_FALSE(RangeCountWithin(0, LLONG_MAX, 1000000, n));
  EXPECT_FALSE(RangeCountWithin(LLONG_MIN, LLONG_MAX, LLONG_MAX, n));
  EXPECT_TRUE(RangeCountWithin(5, 9, 5, n));
  EXPECT_EQ(n, 5);
  EXPECT_FALSE(RangeCountWithin(5, 10, 5, n));
  EXPECT_FALSE(RangeCountWithin(9, 5, 100, n));
  EXPECT_FALSE(ProductWithin(LLONG_MAX, 2, LLONG_MAX, n));
  // 1000 * 1000000 = 1000000000 is refused against 999999999 and accepted against exactly that
  // value, so the limit is inclusive.
  EXPECT_FALSE(ProductWithin(1000, 1000000, 1000000000 - 1, n));
  EXPECT_TRUE(ProductWithin(1000, 1000000, 1000000000, n));
  EXPECT_EQ(n, 1000000000);
  EXPECT_FALSE(SumWithin(LLONG_MAX, 1, LLONG_MAX, n));
  EXPECT_TRUE(SumWithin(3, 4, 7, n));
  EXPECT_EQ(n, 7);
}

TEST(InputLimits, SpecialFilesAreRefused) {
  QTemporaryDir dir;
  const QString regular = dir.filePath("a.txt");
  {
    QFile f(regular);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345");
  }
  const QString fifo = dir.filePath("fifo");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString zeroLink = dir.filePath("zero");
  ASSERT_TRUE(QFile::link("/dev/zero", zeroLink));
  const QString dangling = dir.filePath("dangling");
  ASSERT_TRUE(QFile::link(dir.filePath("nothing"), dangling));

  QByteArray bytes;
  EXPECT_EQ(ReadRegularFile(regular, 100, bytes), ReadResult::Ok);
  EXPECT_EQ(bytes, QByteArray("12345"));
  // One byte over the bound gives TooLarge and clears the buffer filled by the previous call.
  EXPECT_EQ(ReadRegularFile(regular, 4, bytes), ReadResult::TooLarge);
  EXPECT_TRUE(bytes.isEmpty());
  // A FIFO, a link to a device, a dangling link, a folder and an empty path are all refused before
  // any read.
  for (const QString &p : {fifo, zeroLink, dangling, dir.path(), QString()}) {
    EXPECT_FALSE(IsRegularFile(p)) << p.toStdString();
    EXPECT_EQ(ReadRegularFile(p, 100, bytes), ReadResult::NotRegular) << p.toStdString();
  }
}

// Files and archive entries are read in pieces: a file of several pieces comes back whole at and
// below its bound, one byte over the bound is refused with nothing kept, and the buffer never
// holds the bound itself (a 1 GiB bound on a small file allocates about the file).
TEST(InputLimits, ReadAtMostReadsWholeFilesUpToTheBound) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.bin");
  QByteArray content;
  for (int i = 0; i < 200000; ++i) content.append(char('a' + i % 26));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(content), content.size());
  }
  const struct {
    long long bound;
    bool ok;
  } cases[] = {{200000, true}, {199999, false}, {1LL << 30, true}, {0, false}};
  for (const auto &c : cases) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The "stale" start shows that success replaces the buffer and failure empties it.
    QByteArray out("stale");
    EXPECT_EQ(ReadAtMost(f, c.bound, out), c.ok) << c.bound;
    if (c.ok) {
      EXPECT_EQ(out, content) << c.bound;
      // A capacity below twice the file size shows the buffer grows with the data read, not with
      // the bound.
      EXPECT_LT(out.capacity(), 2 * content.size()) << c.bound;
    } else {
      EXPECT_TRUE(out.isEmpty()) << c.bound;
    }
  }
  QByteArray whole;
  EXPECT_EQ(ReadRegularFile(path, 1LL << 30, whole), ReadResult::Ok);
  EXPECT_EQ(whole, content);
  EXPECT_LT(whole.capacity(), 2 * content.size());
}
