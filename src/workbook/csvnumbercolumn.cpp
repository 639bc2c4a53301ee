#include "workbook/csvnumbercolumn.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "app/vectorstate.h"
#include "workbook/projectfilereader.h"

namespace {
// Up to 15 digits and these powers are exact doubles: one division gives the correctly rounded
// value, the double the full parser gives.
constexpr double ExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Hands the pages of the mapped file back to the system once a walk has passed them, so that a
// long file does not add its size to the memory of the values read from it (650 MB at 10^8).
class ReadBehind {
 public:
  static constexpr qint64 Step = qint64(16) << 20;
  // Pages from `from` on (the page it starts in is left to whoever read before it).
  explicit ReadBehind(const char *mapped, qint64 from = 0)
      : m_base(mapped), m_released((from + PageSize() - 1) / PageSize() * PageSize()) {}
  void passed(qint64 at) {
    if (m_base && at - m_released >= Step) release(at);
  }
  static qint64 PageSize() {
#if defined(__unix__)
    static const qint64 page = std::max<qint64>(1, sysconf(_SC_PAGESIZE));
    return page;
#else
    return 4096;
#endif
  }
  void release(qint64 at) {
#if defined(__unix__)
    if (!m_base) return;
    const qint64 upto = at / PageSize() * PageSize();
    if (upto > m_released)
      madvise(const_cast<char *>(m_base) + m_released, size_t(upto - m_released), MADV_DONTNEED);
    m_released = std::max(m_released, upto);
#else
    (void)at;
#endif
  }

 private:
  const char *m_base;
  qint64 m_released = 0;
};

// One number alone on the line at `i`, [-]digits[.digits], with the same parser's result: its
// value and where the next line starts (`end` for a last line without a line end). False for any
// other line, which the general walk reads.
bool TakePlainLine(const char *data, qint64 i, qint64 end, double &v, qint64 &next) {
  // The digits gathered as they are passed, as the plain parser does.
  qint64 j = i + (data[i] == '-');
  std::uint64_t mantissa = 0;
  int digits = 0, decimals = 0, dots = 0;
  for (; j < end; ++j) {
    const unsigned d = unsigned(static_cast<unsigned char>(data[j])) - '0';
    if (d < 10) {
      mantissa = mantissa * 10 + d;  // only used while digits <= 15
      ++digits;
      decimals += dots;
    } else if (data[j] == '.') {
      ++dots;
    } else {
      break;
    }
  }
  const bool lineEnd = j == end || data[j] == '\n' || (data[j] == '\r' && j + 1 < end && data[j + 1] == '\n');
  if (!lineEnd || digits == 0 || dots > 1) return false;
  if (digits <= 15) {
    const double x = double(mantissa) / ExactPowersOfTen[decimals];
    v = data[i] == '-' ? -x : x;
  } else if (ParsePlainNumber(data + i, data + j, &v) != PlainParse::Number) {
    return false;
  }
  next = j == end ? end : j + (data[j] == '\r' ? 2 : 1);
  return true;
}

// The values of [from, end) when every line there is one plain number; false at the first line
// that is not.
bool TakePlainLines(const char *data, qint64 from, qint64 end, const char *mapped, std::vector<double> &out) {
  ClearVectorUpperState();
  std::size_t lines = 0;
  for (qint64 k = from; k < end; ++k) lines += data[k] == '\n';
  out.reserve(lines + 1);
  ReadBehind behind(mapped, from);
  for (qint64 i = from; i < end;) {
    double v = 0;
    if (!TakePlainLine(data, i, end, v, i)) return false;
    out.push_back(v);
    behind.passed(i);
  }
  return true;
}

// Files longer than this read their second half on a second thread.
constexpr qint64 SplitFrom = qint64(2) << 20;
}  // namespace

CsvNumberColumn ReadCsvNumberColumn(const QString &path, const QString &column) {
  return ReadCsvNumberColumn(path, column, QString());
}

CsvNumberColumn ReadCsvNumberColumn(const QString &path, const QString &column, const QString &textColumn) {
  CsvNumberColumn out;
  const QFileInfo info(path);
  QFile f(path);
  if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
    out.error = QStringLiteral("cannot read %1").arg(path);
    return out;
  }
  const qint64 n = f.size();
  QByteArray copy;
  const char *data = "";
  if (n > 0) {
    data = reinterpret_cast<const char *>(f.map(0, n));
    if (!data) {
      copy = f.readAll();
      data = copy.constData();
    }
  }
  ClearVectorUpperState();
  const char *mapped = copy.isEmpty() && n > 0 ? data : nullptr;
  // Checked and counted a window at a time, each window handed back behind the walk. A window
  // ends before a byte that starts a character, so no character is split between two.
  std::size_t lines = 0;
  {
    ReadBehind behind(mapped);
    for (qint64 at = 0; at < n;) {
      qint64 end = std::min(n, at + ReadBehind::Step);
      for (int k = 0; k < 3 && end < n && (static_cast<unsigned char>(data[end]) & 0xC0) == 0x80; ++k) ++end;
      if (!IsValidUtf8(data + at, end - at)) {
        out.status = CsvNumberColumn::Status::NotUtf8;
        return out;
      }
      // Room for a value per line, counted first, so that the column is not copied as it grows.
      for (qint64 k = at; k < end; ++k) lines += data[k] == '\n';  // a loop the compiler runs in vectors
      at = end;
      behind.passed(at);
    }
    behind.release(n);
  }
  // Never more than a value per four bytes of the file (a longer column grows as it is read).
  out.values.reserve(std::min(lines + 1, std::size_t(n / 4) + 1));
  ReadBehind behind(mapped);

  // The walk of ImportSheetCsv: only the title line and the wanted column keep their text.
  QStringList titles;
  int target = -1;  // known once the title line is read
  int number = -1;  // a column asked for by number
  int textTarget = -1, textNumber = -1;
  const bool wantText = !textColumn.isEmpty();
  {
    bool ok = false;
    const int k = column.trimmed().toInt(&ok);
    if (ok && k >= 1) number = k - 1;
    const int t = textColumn.trimmed().toInt(&ok);
    if (ok && t >= 1) textNumber = t - 1;
  }
  std::string field, lastTextBytes;
  QString lastText;
  bool lastTextBlank = true;
  // A field that is one run of plain bytes is read where it lies in the file, not copied.
  const char *direct = nullptr;
  qint64 fieldLength = 0;  // of any column (a quote opens a quoted part only at a field's start)
  long long row = 0;
  int col = 0, maxCol = 0;
  qint64 i = (n >= 3 && data[0] == '\xEF' && data[1] == '\xBB' && data[2] == '\xBF') ? 3 : 0;
  auto keeping = [&]() { return row == 0 || col == target || (wantText && col == textTarget); };
  auto resolve = [&]() {
    for (int c = 0; c < titles.size() && target < 0; ++c)
      if (!titles[c].isEmpty() && titles[c].trimmed() == column.trimmed()) target = c;
    if (target < 0) target = number;
    if (target < 0) target = -2;  // nothing matches; still walk the file for the column count
    if (!wantText) return;
    for (int c = 0; c < titles.size() && textTarget < 0; ++c)
      if (!titles[c].isEmpty() && titles[c].trimmed() == textColumn.trimmed()) textTarget = c;
    if (textTarget < 0) textTarget = textNumber;
    if (textTarget < 0) textTarget = -2;
  };
  auto own = [&]() {
    if (direct) field.assign(direct, size_t(fieldLength));
    direct = nullptr;
  };
  auto put = [&]() -> bool {
    if (fieldLength > 0 && direct && row > 0 && col == target) {
      // The common case: a plain number in the wanted column.
      double v = 0;
      const int parsed = int(ParsePlainNumber(direct, direct + fieldLength, &v));
      if (parsed == 1) {
        maxCol = std::max(maxCol, col + 1);
        if (out.values.size() + 1 < size_t(row)) out.values.resize(size_t(row - 1), MissingValue);
        out.values.push_back(v);
        direct = nullptr;
        fieldLength = 0;
        return true;
      }
    }
    own();
    if (fieldLength > 0) {
      maxCol = std::max(maxCol, col + 1);
      if (row == 0) {
        while (titles.size() < col) titles.append(QString());
        titles.append(QString::fromUtf8(field.data(), qsizetype(field.size())));
      } else if (wantText && col == textTarget) {
        // A text repeating the one before (a part number over its run) shares that one's data:
        // a million rows of a few parts hold a few strings, not a million.
        if (field != lastTextBytes) {
          lastTextBytes = field;
          lastText = QString::fromUtf8(field.data(), qsizetype(field.size()));
          lastTextBlank = lastText.trimmed().isEmpty();
        }
        if (!lastTextBlank) {
          while (out.texts.size() < row - 1) out.texts.append(QString());
          out.texts.append(lastText);
        }
      } else if (col == target) {
        double v = 0;
        int parsed = int(ParsePlainNumber(field.data(), field.data() + field.size(), &v));
        if (parsed == -1) {
          // Text with other characters: the sheet's own rules decide.
          const QString t = QString::fromUtf8(field.data(), qsizetype(field.size())).trimmed();
          parsed = t.isEmpty() ? 2 : IsNumericText(t) ? 1 : 0;
          if (parsed == 1) v = TextToFloatOrMissing(t);
        }
        if (parsed == 0) {
          out.badRow = row + 1;
          return false;
        }
        if (parsed == 1) {
          if (out.values.size() + 1 < size_t(row)) out.values.resize(size_t(row - 1), MissingValue);
          out.values.push_back(v);
        }
      }
    }
    field.clear();
    fieldLength = 0;
    return true;
  };
  bool atLineStart = true;
  // One number alone on its line in the first column, the usual file of readings: taken at once,
  // with the same parser, without the walk through its characters. Anything else on the line
  // goes the general way.
  const bool lineFastPath = !wantText;
  bool stopped = false;
  // Walks on to `end`; with `titlesOnly`, stops after the title line.
  const auto walk = [&](qint64 end, bool titlesOnly) {
    while (i < end && !stopped) {
      if (lineFastPath && atLineStart && row > 0 && target == 0) {
        double v = 0;
        qint64 next = 0;
        if (TakePlainLine(data, i, end, v, next)) {
          maxCol = std::max(maxCol, 1);
          if (out.values.size() + 1 < size_t(row)) out.values.resize(size_t(row - 1), MissingValue);
          out.values.push_back(v);
          if (next < end || (next > 0 && data[next - 1] == '\n')) ++row;
          i = next;
          behind.passed(i);
          continue;
        }
      }
      const char ch = data[i];
      if (ch == '"' && fieldLength == 0) {
        ++i;
        const bool keep = keeping();
        own();
        // A quoted text may run on past `end`: it is read whole.
        while (i < n) {
          if (data[i] == '"') {
            if (i + 1 < n && data[i + 1] == '"') {
              if (keep) field.push_back('"');
              ++fieldLength;
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (keep) field.push_back(data[i]);
          ++fieldLength;
          ++i;
        }
        atLineStart = false;
        continue;
      }
      if (ch == ',') {
        if (!put()) {
          stopped = true;
          break;
        }
        ++col;
        atLineStart = false;
      } else if (ch == '\r' || ch == '\n') {
        if (!put()) {
          stopped = true;
          break;
        }
        if (ch == '\r' && i + 1 < end && data[i + 1] == '\n') ++i;
        if (row == 0) resolve();
        ++row;
        col = 0;
        atLineStart = true;
        behind.passed(i);
        if (titlesOnly && row == 1) {
          ++i;
          return;
        }
      } else {
        // Runs of plain bytes at once.
        qint64 j = i;
        while (j < end && data[j] != ',' && data[j] != '\r' && data[j] != '\n' && data[j] != '"') ++j;
        if (j == i) j = i + 1;  // a quote inside a field is plain text
        if (keeping()) {
          const bool whole =
              fieldLength == 0 && (j == end || data[j] == ',' || data[j] == '\r' || data[j] == '\n');
          if (whole) {
            direct = data + i;
          } else {
            own();
            field.append(data + i, size_t(j - i));
          }
        }
        fieldLength += j - i;
        atLineStart = false;
        i = j;
        continue;
      }
      ++i;
    }
  };
  walk(n, true);
  // One number a line from here on: the second half is read on another thread while this one reads
  // the first; should a line there be anything else, that half is read the general way after all.
  qint64 split = -1;
  if (lineFastPath && target == 0 && row == 1 && !stopped && n - i >= SplitFrom) {
    const char *newline =
        static_cast<const char *>(std::memchr(data + i + (n - i) / 2, '\n', size_t(n - i - (n - i) / 2)));
    if (newline && newline + 1 < data + n) split = newline + 1 - data;
  }
  if (split < 0) {
    walk(n, false);
  } else {
    std::vector<double> tail;
    bool tailTaken = false;
    std::thread second([&] { tailTaken = TakePlainLines(data, split, n, mapped, tail); });
    struct Join {
      std::thread &t;
      ~Join() {
        if (t.joinable()) t.join();
      }
    } join{second};
    walk(split, false);
    second.join();
    // A quoted text across the split leaves this walk past it: the second half is read again.
    if (!stopped && tailTaken && atLineStart && i == split) {
      if (!tail.empty()) maxCol = std::max(maxCol, 1);
      if (out.values.size() + 1 < size_t(row)) out.values.resize(size_t(row - 1), MissingValue);
      out.values.insert(out.values.end(), tail.begin(), tail.end());
      i = n;
    } else {
      tail = std::vector<double>();
      walk(n, false);
    }
  }
  if (out.badRow < 0 && !atLineStart) put();
  if (row == 0) resolve();
  out.columnCount = maxCol;
  out.column = target;
  out.textColumn = textTarget;
  if (target < 0 || target >= maxCol || (wantText && (textTarget < 0 || textTarget >= maxCol))) {
    out.status = CsvNumberColumn::Status::NoColumn;
    out.values.clear();
    return out;
  }
  out.title = target < titles.size() ? titles[target].trimmed() : QString();
  if (wantText) out.textTitle = textTarget < titles.size() ? titles[textTarget].trimmed() : QString();
  if (out.badRow >= 0) {
    out.status = CsvNumberColumn::Status::NotANumber;
    out.values.clear();
    return out;
  }
  out.status = CsvNumberColumn::Status::Read;
  return out;
}
