#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/texts.h"

struct ImportRuleSettings;

// A field of a line: where it starts in a text and its length, in bytes.
struct FieldSpan {
  uint32_t offset;
  uint32_t length;
};

// Splits one line of a text or HTML data file into fields exactly as converting it with
// SeparatorsToCsv and reading the comma text back would, without building either text for the
// common line that holds no quote characters.
class FieldSplitter {
 public:
  FieldSplitter(const SeparatorSet &separators, int quoteMode, bool collapseRuns, const QString &custom);
  explicit FieldSplitter(const ImportRuleSettings &rule);
  // Field spans (offset, length) within `line`; false when the line needs the general path.
  bool splitPlain(QStringView line, std::vector<std::pair<int, int>> &spans) const;
  // The same on a line of UTF-8 text: appends the spans in bytes from `base` on; false (and
  // `spans` as it was) when the line needs the general path.
  bool splitPlainUtf8(std::string_view line, uint32_t base, std::vector<FieldSpan> &spans) const;
  // The fields of the line that starts `text` (up to its first CR or LF) from `base` on; returns
  // the line's length. `plain` false when the line needs the general path (no spans appended).
  size_t splitUtf8Line(const char *text, size_t size, uint32_t base, std::vector<FieldSpan> &spans,
                       bool &plain) const;
  QStringList split(const QString &line) const;

 private:
  SeparatorSet m_sep;
  int m_quoteMode;
  bool m_collapse;
  QString m_custom;
  bool m_customUsable = false;  // false: lines are handled by the general path when it is on
  void initByteKinds();
  // WholeText: the line ends at the first CR or LF (its length into *lineLength).
  template <bool WholeText>
  bool splitUtf8(const unsigned char *p, size_t size, uint32_t base, std::vector<FieldSpan> &spans,
                 size_t *lineLength) const;
  // What each byte of UTF-8 text means to splitPlainUtf8 (see ByteKind).
  uint8_t m_byteKind[256];
  std::string m_customUtf8;
  bool m_utf8Usable = false;
};

// The lines of one or more data files: each line a list of fields. Texts live in one UTF-8 buffer
// (the file's own bytes when it was UTF-8) and fields are spans of it, so a large file costs its
// text plus 8 bytes a field.
class DataLines {
 public:
  int count() const { return int(m_lines.size()); }
  int fieldCount(int line) const;
  // Field `col` (1-based) of line `line` (0-based); empty when either does not exist.
  QString field(int line, int col) const;
  std::string_view fieldUtf8(int line, int col) const;
  QStringList fields(int line) const;

  // Appending.
  void appendText(const QString &text, const FieldSplitter &splitter);  // lines of a text file
  // The lines of a UTF-8 text, taken over without a copy when nothing was appended before.
  void appendUtf8(QByteArray &&text, const FieldSplitter &splitter);
  void appendLine(const QString &line, const FieldSplitter &splitter);
  void appendFields(const QStringList &fields);
  // Keeps the lines from `first` on for which keep(i - first) is true.
  template <class F>
  void filterFrom(int first, F keep) {
    size_t out = size_t(first);
    for (size_t i = size_t(first); i < m_lines.size(); ++i)
      if (keep(int(i) - first)) m_lines[out++] = m_lines[i];
    m_lines.resize(out);
  }
  qint64 textSize() const { return m_text.size() + m_owned.size(); }
  // Offsets are 32 bits; a field (inside one file's line) is far shorter than 2^31 bytes, so its
  // length keeps the top bit to tell the buffer.
  static constexpr qint64 MaxTextBytes = qint64(std::numeric_limits<uint32_t>::max());
  void clear();

 private:
  using Span = FieldSpan;  // with OwnedBit in the length: a field of m_owned
  static constexpr uint32_t OwnedBit = 0x80000000u;
  struct Line {
    uint32_t first;  // index of the first field span
    uint32_t count;
  };
  void addOwnedFields(const QStringList &fields);
  void splitLines(qsizetype from, const FieldSplitter &splitter);

  QByteArray m_text;
  // Fields of lines that needed the general path; apart, so m_text (often the file's own buffer)
  // never grows.
  QByteArray m_owned;
  std::vector<Span> m_spans;
  std::vector<Line> m_lines;
};

// Text of a data file: byte-order marks (UTF-8, UTF-16, UTF-32) honoured; otherwise UTF-8, or
// GB18030 when the bytes are not valid UTF-8.
QString DecodeDataFileText(const QByteArray &bytes);
// DecodeDataFileText(bytes).toUtf8(), without decoding when the bytes are UTF-8 already: then they
// are returned themselves, byte-order marks dropped.
QByteArray DataFileTextUtf8(QByteArray &&bytes);
// True when a decoded text holds control characters other than tab, line and page breaks and the
// end-of-file mark: a binary file, or UTF-16 without a byte-order mark, not a text export.
bool HoldsBinaryControls(QStringView text);
bool HoldsBinaryControls(std::string_view utf8);
// The text of UTF-8 bytes. QString::fromUtf8 drops a leading U+FEFF; a field keeps it.
QString StringFromUtf8(std::string_view utf8);
// The text without the blanks QString::trimmed() removes, on UTF-8.
std::string_view TrimmedUtf8(std::string_view text);
// Calls f(index, line) for each line of a UTF-8 text (ended by CR LF, CR or LF), until f returns
// false.
template <class F>
void ForEachUtf8Line(std::string_view text, F &&f) {
  const char *d = text.data();
  const size_t n = text.size();
  size_t i = 0;
  int index = 0;
  while (i < n) {
    size_t j = i;
    while (j < n && d[j] != '\n' && d[j] != '\r') ++j;
    if (!f(index++, std::string_view(d + i, j - i))) return;
    if (j < n && d[j] == '\r' && j + 1 < n && d[j + 1] == '\n') ++j;
    i = j + 1;
  }
}
// Splits at CR LF, LF or CR; a final line break adds no empty line.
QStringList SplitTextLines(const QString &text);

// The rows of the HTML tables of a page, one line per row with tab-separated, lower-cased cells.
QStringList HtmlTableRows(const QString &text);
QStringList ReadHtmlTableRows(const QString &path);

// Reads one data file with a rule and appends its kept lines (header, footer and the block's
// invalid lines removed). `keptBlockRows` receives the lines per block that remain. False with a
// reason in `error` when the file cannot be read: not a regular file, too large, or (text and
// HTML formats) not text at all.
bool LoadDataFileLines(const QString &path, const ImportRuleSettings &rule, DataLines &lines,
                       int &keptBlockRows, QString *error = nullptr);
// The same on a text already read (fuzzing, tests).
void AppendRuleLines(const QStringList &rawLines, const ImportRuleSettings &rule, DataLines &lines,
                     int &keptBlockRows);

class ImportedSheet;
// The rows of an imported worksheet, each the cell texts from column 0 to its last cell.
std::vector<QStringList> ImportedSheetRows(const ImportedSheet &sheet);

// Files larger than this are refused (the lines of a file are held in memory).
inline constexpr qint64 MaxDataFileBytes = qint64(1) << 30;
