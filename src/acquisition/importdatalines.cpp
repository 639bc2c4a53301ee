#include "acquisition/importdatalines.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "acquisition/importrule.h"
#include "app/inputlimits.h"
#include "workbook/excelreader.h"

// ---- FieldSplitter ---------------------------------------------------------------------------

FieldSplitter::FieldSplitter(const SeparatorSet &separators, int quoteMode, bool collapseRuns,
                             const QString &custom)
    : m_sep(separators), m_quoteMode(quoteMode), m_collapse(collapseRuns), m_custom(custom) {
  m_customUsable = true;
  if (!m_sep.custom || m_custom.isEmpty()) {
    m_sep.custom = false;
  } else {
    // A custom separator that overlaps another separator or the comma-text syntax is left to the
    // general path.
    for (QChar c : m_custom) {
      const ushort u = c.unicode();
      if (u == '"' || u == ',' || u == 1 || u == 0xFF0C || u == '\t' || u == ' ' || u == 0x3000 || u == ';' ||
          u == 0xFF1B || u == '\'' || u == 0x2018 || u == 0x2019 || u == 0x201C || u == 0x201D)
        m_customUsable = false;
    }
  }
  initByteKinds();
}

namespace {
// Bytes of UTF-8 text as splitPlainUtf8 sees them: separators of one byte (their kind + 1), bytes
// that send the line to the general path, and bytes that may start a longer separator, a quote
// or the custom separator; line ends matter to the scan of a whole text only.
enum ByteKind : uint8_t { PlainByte = 0, BailByte = 8, CheckByte = 9, LineEndByte = 10 };
}  // namespace

void FieldSplitter::initByteKinds() {
  std::fill(std::begin(m_byteKind), std::end(m_byteKind), uint8_t(PlainByte));
  m_customUtf8.clear();
  m_utf8Usable = m_customUsable;
  if (!m_utf8Usable) return;
  m_byteKind[uint8_t('"')] = m_byteKind[uint8_t('\'')] = BailByte;
  m_byteKind[uint8_t('\n')] = m_byteKind[uint8_t('\r')] = LineEndByte;
  m_byteKind[0xE2] = CheckByte;  // U+2018, U+2019, U+201C, U+201D
  if (m_sep.comma) {
    m_byteKind[uint8_t(',')] = 1;
    m_byteKind[0xEF] = CheckByte;  // U+FF0C
  }
  if (m_sep.tab) m_byteKind[uint8_t('\t')] = 2;
  if (m_sep.blank) {
    m_byteKind[uint8_t(' ')] = 3;
    m_byteKind[0xE3] = CheckByte;  // U+3000
  }
  if (m_sep.semicolon) {
    m_byteKind[uint8_t(';')] = 4;
    m_byteKind[0xEF] = CheckByte;  // U+FF1B
  }
  if (m_sep.custom) {
    m_byteKind[1] = BailByte;
    const QByteArray u = m_custom.toUtf8();
    // A separator holding a lone surrogate has no UTF-8 form to look for.
    if (StringFromUtf8(std::string_view(u.constData(), size_t(u.size()))) != m_custom) {
      m_utf8Usable = false;
      return;
    }
    m_customUtf8 = u.toStdString();
    m_byteKind[uint8_t(m_customUtf8[0])] = CheckByte;
  }
}

FieldSplitter::FieldSplitter(const ImportRuleSettings &r)
    : FieldSplitter(SeparatorSet{r.comma, r.tab, r.blank, r.semicolon, r.other}, r.textFlagIndex, r.allAsOne,
                    r.otherValue) {}

bool FieldSplitter::splitPlain(QStringView line, std::vector<std::pair<int, int>> &spans) const {
  spans.clear();
  if (!m_customUsable) return false;
  const int n = int(line.size());
  const QChar *p = line.data();
  int start = 0;
  int lastKind = -1;  // kind of the separator that ended the previous field, when directly before
  int lastEnd = -1;
  const int customLen = int(m_custom.size());
  for (int i = 0; i < n;) {
    const ushort u = p[i].unicode();
    int kind = -1, len = 1;
    // Quote characters change field texts in the general path.
    if (u == '"' || u == '\'' || u == 0x2018 || u == 0x2019 || u == 0x201C || u == 0x201D) {
      if (u == '"' || u == '\'') return false;
      if (m_quoteMode != 0) return false;
    } else if (u == 1 && m_sep.custom) {
      return false;
    }
    if (m_sep.comma && (u == ',' || u == 0xFF0C))
      kind = 0;
    else if (m_sep.tab && u == '\t')
      kind = 1;
    else if (m_sep.blank && (u == ' ' || u == 0x3000))
      kind = 2;
    else if (m_sep.semicolon && (u == ';' || u == 0xFF1B))
      kind = 3;
    else if (m_sep.custom && p[i] == m_custom[0] && i + customLen <= n &&
             QStringView(p + i, customLen) == QStringView(m_custom)) {
      kind = 4;
      len = customLen;
    }
    if (kind < 0) {
      ++i;
      continue;
    }
    if (!(m_collapse && kind == lastKind && lastEnd == i)) {
      spans.emplace_back(start, i - start);
    }
    i += len;
    start = i;
    lastKind = kind;
    lastEnd = i;
  }
  spans.emplace_back(start, n - start);
  return true;
}

bool FieldSplitter::splitPlainUtf8(std::string_view line, uint32_t base,
                                   std::vector<FieldSpan> &spans) const {
  return splitUtf8<false>(reinterpret_cast<const unsigned char *>(line.data()), line.size(), base, spans,
                          nullptr);
}

size_t FieldSplitter::splitUtf8Line(const char *text, size_t size, uint32_t base,
                                    std::vector<FieldSpan> &spans, bool &plain) const {
  size_t length = 0;
  plain = splitUtf8<true>(reinterpret_cast<const unsigned char *>(text), size, base, spans, &length);
  if (!plain) {
    length = 0;
    while (length < size && text[length] != '\n' && text[length] != '\r') ++length;
  }
  return length;
}

template <bool WholeText>
bool FieldSplitter::splitUtf8(const unsigned char *p, size_t size, uint32_t base,
                              std::vector<FieldSpan> &spans, size_t *lineLength) const {
  if (!m_utf8Usable) return false;
  const size_t first = spans.size();
  auto bail = [&] {
    spans.resize(first);
    return false;
  };
  int n = int(std::min<size_t>(size, size_t(std::numeric_limits<int>::max())));
  int start = 0;
  int lastKind = -1;  // kind of the separator that ended the previous field, when directly before
  int lastEnd = -1;
  const int customLen = int(m_customUtf8.size());
  for (int i = 0; i < n;) {
    const uint8_t k = m_byteKind[p[i]];
    if (k == PlainByte) {
      ++i;
      continue;
    }
    int kind = -1, len = 1;
    if (k == BailByte) return bail();
    if (k == LineEndByte) {
      if (WholeText) {
        n = i;
        break;
      }
      ++i;
      continue;
    }
    if (k != CheckByte) {
      kind = k - 1;
    } else {
      const unsigned char b = p[i];
      const bool three = i + 2 < n;
      if (three && b == 0xE2 && p[i + 1] == 0x80 &&
          (p[i + 2] == 0x98 || p[i + 2] == 0x99 || p[i + 2] == 0x9C || p[i + 2] == 0x9D)) {
        if (m_quoteMode != 0) return bail();
      } else if (three && m_sep.comma && b == 0xEF && p[i + 1] == 0xBC && p[i + 2] == 0x8C) {
        kind = 0;
        len = 3;
      } else if (three && m_sep.blank && b == 0xE3 && p[i + 1] == 0x80 && p[i + 2] == 0x80) {
        kind = 2;
        len = 3;
      } else if (three && m_sep.semicolon && b == 0xEF && p[i + 1] == 0xBC && p[i + 2] == 0x9B) {
        kind = 3;
        len = 3;
      } else if (m_sep.custom && i + customLen <= n &&
                 std::memcmp(p + i, m_customUtf8.data(), size_t(customLen)) == 0) {
        kind = 4;
        len = customLen;
      }
    }
    if (kind < 0) {
      ++i;
      continue;
    }
    if (!(m_collapse && kind == lastKind && lastEnd == i))
      spans.push_back({base + uint32_t(start), uint32_t(i - start)});
    i += len;
    start = i;
    lastKind = kind;
    lastEnd = i;
  }
  spans.push_back({base + uint32_t(start), uint32_t(n - start)});
  if (lineLength) *lineLength = size_t(n);
  return true;
}

QStringList FieldSplitter::split(const QString &line) const {
  std::vector<std::pair<int, int>> spans;
  if (splitPlain(line, spans)) {
    QStringList out;
    out.reserve(int(spans.size()));
    for (const auto &[o, l] : spans) out << line.mid(o, l);
    return out;
  }
  return SplitCsvRow(SeparatorsToCsv(line, m_quoteMode, m_sep, m_collapse, m_custom));
}

// ---- DataLines -------------------------------------------------------------------------------

namespace {
// toUtf8() sizes its buffer for three bytes a character; ASCII text, the common case, takes one.
QByteArray Utf8Of(QStringView text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x80) return text.toUtf8();
  return text.toLatin1();
}
}  // namespace

int DataLines::fieldCount(int line) const {
  return line >= 0 && line < count() ? int(m_lines[size_t(line)].count) : 0;
}

std::string_view DataLines::fieldUtf8(int line, int col) const {
  if (line < 0 || line >= count() || col < 1) return {};
  const Line &l = m_lines[size_t(line)];
  if (uint32_t(col) > l.count) return {};
  const Span &s = m_spans[size_t(l.first) + size_t(col - 1)];
  const QByteArray &buffer = (s.length & OwnedBit) ? m_owned : m_text;
  return std::string_view(buffer.constData() + s.offset, s.length & ~OwnedBit);
}

QString DataLines::field(int line, int col) const {
  const std::string_view v = fieldUtf8(line, col);
  return StringFromUtf8(v);
}

QStringList DataLines::fields(int line) const {
  QStringList out;
  for (int c = 1; c <= fieldCount(line); ++c) out << field(line, c);
  return out;
}

void DataLines::clear() {
  m_text.clear();
  m_owned.clear();
  m_spans.clear();
  m_lines.clear();
}

void DataLines::addOwnedFields(const QStringList &fields) {
  m_lines.push_back({uint32_t(m_spans.size()), uint32_t(fields.size())});
  for (const QString &f : fields) {
    const QByteArray u = Utf8Of(f);
    m_spans.push_back({uint32_t(m_owned.size()), uint32_t(u.size()) | OwnedBit});
    m_owned += u;
  }
}

void DataLines::appendLine(const QString &line, const FieldSplitter &splitter) {
  const QByteArray u = Utf8Of(line);
  const size_t first = m_spans.size();
  if (splitter.splitPlainUtf8(std::string_view(u.constData(), size_t(u.size())), uint32_t(m_text.size()),
                              m_spans)) {
    m_lines.push_back({uint32_t(first), uint32_t(m_spans.size() - first)});
    m_text += u;
  } else {
    addOwnedFields(splitter.split(line));
  }
}

void DataLines::appendFields(const QStringList &fields) { addOwnedFields(fields); }

void DataLines::appendText(const QString &text, const FieldSplitter &splitter) {
  appendUtf8(Utf8Of(text), splitter);
}

void DataLines::appendUtf8(QByteArray &&text, const FieldSplitter &splitter) {
  const qsizetype base = m_text.size();
  if (base == 0)
    m_text = std::move(text);
  else
    m_text += text;
  splitLines(base, splitter);
}

void DataLines::splitLines(qsizetype from, const FieldSplitter &splitter) {
  const char *d = m_text.constData();
  const std::string_view text(d + from, size_t(m_text.size() - from));
  // Room for every line at once: a file of short lines would otherwise peak at twice its index.
  m_lines.reserve(m_lines.size() + size_t(std::count(text.begin(), text.end(), '\n')) + 1);
  // The fields of the first lines tell how many the whole text holds: room for them at once (a
  // little over), so the index is not copied as it grows. A wrong guess only grows it again.
  constexpr int SampleLines = 256;
  const size_t spansBefore = m_spans.size();
  // Lines needing the general path append their fields to m_owned, so m_text never moves.
  const size_t end = size_t(m_text.size());
  size_t i = size_t(from);
  for (int index = 0; i < end; ++index) {
    if (index == SampleLines) {
      const double perByte = double(m_spans.size() - spansBefore) / double(i - size_t(from));
      m_spans.reserve(m_spans.size() + size_t(perByte * double(end - i) * 1.05) + 64);
    }
    const size_t first = m_spans.size();
    bool plain = false;
    const size_t length = splitter.splitUtf8Line(d + i, end - i, uint32_t(i), m_spans, plain);
    if (plain)
      m_lines.push_back({uint32_t(first), uint32_t(m_spans.size() - first)});
    else
      addOwnedFields(splitter.split(StringFromUtf8(std::string_view(d + i, length))));
    size_t j = i + length;
    if (j < end && d[j] == '\r' && j + 1 < end && d[j + 1] == '\n') ++j;
    i = j + 1;
  }
}

// ---- decoding --------------------------------------------------------------------------------

QString DecodeDataFileText(const QByteArray &bytes) {
  auto decode = [&](QStringDecoder::Encoding enc, int skip) {
    QStringDecoder d(enc);
    return QString(d.decode(QByteArrayView(bytes.constData() + skip, bytes.size() - skip)));
  };
  if (bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4))) return decode(QStringDecoder::Utf32LE, 4);
  if (bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4))) return decode(QStringDecoder::Utf32BE, 4);
  if (bytes.startsWith("\xFF\xFE")) return decode(QStringDecoder::Utf16LE, 2);
  if (bytes.startsWith("\xFE\xFF")) return decode(QStringDecoder::Utf16BE, 2);
  if (bytes.startsWith("\xEF\xBB\xBF")) return decode(QStringDecoder::Utf8, 3);
  return DecodeText(bytes);
}

QByteArray DataFileTextUtf8(QByteArray &&bytes) {
  qsizetype start = -1;
  if (!bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF") &&
      !bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4))) {
    // After a byte-order mark the decoder drops one more.
    static const QByteArray bom("\xEF\xBB\xBF");
    start = bytes.startsWith(bom) ? (QByteArrayView(bytes).sliced(3).startsWith(bom) ? 6 : 3) : 0;
    if (!QByteArrayView(bytes).sliced(start).isValidUtf8()) start = -1;
  }
  if (start < 0) {
    const QString text = DecodeDataFileText(bytes);
    bytes = QByteArray();
    return Utf8Of(text);
  }
  bytes.remove(0, start);  // moves the start only
  return std::move(bytes);
}

QString StringFromUtf8(std::string_view utf8) {
  QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF" && !s.startsWith(QChar(0xFEFF))) s.prepend(QChar(0xFEFF));
  return s;
}

std::string_view TrimmedUtf8(std::string_view text) {
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  size_t b = 0, e = text.size();
  // Decodes the character of `len` bytes at `at` (valid UTF-8).
  auto isSpace = [&](size_t at, size_t len) {
    char32_t c = len == 2 ? p[at] & 0x1F : len == 3 ? p[at] & 0x0F : p[at] & 0x07;
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (p[at + k] & 0x3F);
    return QChar::isSpace(c);
  };
  auto lengthAt = [&](size_t at) -> size_t { return p[at] >= 0xF0 ? 4 : p[at] >= 0xE0 ? 3 : 2; };
  while (b < e) {
    if (p[b] < 0x80) {
      if (!QChar::isSpace(char32_t(p[b]))) break;
      ++b;
    } else {
      const size_t len = std::min(lengthAt(b), e - b);
      if (len < 2 || !isSpace(b, len)) break;
      b += len;
    }
  }
  while (e > b) {
    if (p[e - 1] < 0x80) {
      if (!QChar::isSpace(char32_t(p[e - 1]))) break;
      --e;
    } else {
      size_t lead = e - 1;
      while (lead > b && (p[lead] & 0xC0) == 0x80 && e - lead < 4) --lead;
      if (lengthAt(lead) != e - lead || !isSpace(lead, e - lead)) break;
      e = lead;
    }
  }
  return text.substr(b, e - b);
}

QStringList SplitTextLines(const QString &text) {
  QStringList out;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    qsizetype j = i;
    while (j < n && text[j] != '\n' && text[j] != '\r') ++j;
    out << text.mid(i, j - i);
    if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') ++j;
    i = j + 1;
  }
  return out;
}

// ---- HTML ------------------------------------------------------------------------------------

namespace {
// Cells of one lower-cased, trimmed line: the text between the end of a tag and the next tag.
// After a cell the scan goes on behind the end of the tag that follows it, never inside the cell,
// so a cell holding ">" is taken once and the row grows no longer than the line.
void AppendHtmlCells(QStringView rem, QString &row) {
  while (true) {
    const qsizetype gt = rem.indexOf('>');
    if (gt < 0 || gt == rem.size() - 1) return;
    rem = rem.mid(gt + 1);
    const qsizetype lt = rem.indexOf('<');
    if (lt > 0) {
      row += '\t';
      row += rem.left(lt).trimmed();
      const qsizetype close = rem.indexOf('>', lt);
      if (close < 0) return;
      rem = rem.mid(close + 1);
    }
  }
}

// Hands each table row to `take` as soon as it closes, so a file's rows are never all held twice:
// a single line of 100 MB costs the text, one row and what `take` keeps of it.
template <class Take>
void ForEachHtmlTableRow(const QString &text, Take take) {
  QString row;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    qsizetype j = i;
    while (j < n && text[j] != '\n' && text[j] != '\r') ++j;
    QString line = text.mid(i, j - i).toLower().trimmed();
    if (j < n && text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') ++j;
    i = j + 1;
    if (line.contains(QLatin1String("<tr"))) row.clear();
    AppendHtmlCells(line, row);
    const bool closes = line.contains(QLatin1String("/tr>"));
    line = QString();
    if (closes) {
      row = std::move(row).trimmed();
      row.remove(QLatin1String("&nbsp;"));
      take(std::move(row));
      row = QString();
    }
  }
}
}  // namespace

QStringList HtmlTableRows(const QString &text) {
  QStringList rows;
  ForEachHtmlTableRow(text, [&](QString &&row) { rows << std::move(row); });
  return rows;
}

QStringList ReadHtmlTableRows(const QString &path) {
  QByteArray bytes;
  if (InputLimits::ReadRegularFile(path, MaxDataFileBytes, bytes) != InputLimits::ReadResult::Ok) return {};
  const QString text = DecodeDataFileText(bytes);
  if (HoldsBinaryControls(text)) return {};
  return HtmlTableRows(text);
}

bool HoldsBinaryControls(std::string_view utf8) {
  auto control = [](unsigned char u) {
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A;
  };
  const char *p = utf8.data();
  const size_t n = utf8.size();
  size_t i = 0;
  // Eight bytes at a time: the top bit of each zero byte of x, exactly (no carry between bytes).
  constexpr uint64_t ones = 0x0101010101010101ULL, low7 = 0x7F7F7F7F7F7F7F7FULL;
  auto zeroBytes = [](uint64_t x) { return ~(((x & low7) + low7) | x | low7); };
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    const uint64_t below20 = zeroBytes(w & (ones * 0xE0));
    if (below20 == 0) continue;
    const uint64_t allowed = zeroBytes(w ^ (ones * '\t')) | zeroBytes(w ^ (ones * '\n')) |
                             zeroBytes(w ^ (ones * '\r')) | zeroBytes(w ^ (ones * '\f')) |
                             zeroBytes(w ^ (ones * 0x1A));
    if (below20 & ~allowed) return true;
  }
  for (; i < n; ++i)
    if (control(static_cast<unsigned char>(p[i]))) return true;
  return false;
}

bool HoldsBinaryControls(QStringView text) {
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A) return true;
  }
  return false;
}

std::vector<QStringList> ImportedSheetRows(const ImportedSheet &sheet) {
  std::vector<int> order(size_t(sheet.cellCount()));
  for (int i = 0; i < sheet.cellCount(); ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const ImportedCell &x = sheet.cellAt(a), &y = sheet.cellAt(b);
    return x.row != y.row ? x.row < y.row : x.col < y.col;
  });
  std::vector<QStringList> rows(size_t(sheet.rowCount()));
  for (int i : order) {
    const ImportedCell &c = sheet.cellAt(i);
    QStringList &fields = rows[size_t(c.row)];
    while (fields.size() < c.col) fields << QString();
    if (fields.size() == c.col)
      fields << sheet.text(c);
    else
      fields[c.col] = sheet.text(c);  // a later cell at the same place wins
  }
  return rows;
}

// ---- one file with a rule --------------------------------------------------------------------

namespace {
// Drops the footer, the invalid lines of every whole block and the header of the lines appended
// from `first` on.
void RemoveRuleLines(DataLines &lines, int first, const ImportRuleSettings &rule, int &keptBlockRows) {
  const int total = lines.count() - first;
  if (total <= 0) return;  // an empty file leaves the block size of the files before it
  const int blockRows = std::min(rule.recycleAreaRows, total);
  const std::vector<int> invalid = rule.removedBlockRows(blockRows);
  keptBlockRows = blockRows - int(invalid.size());
  const int footer = std::min(rule.footerRows, total);
  const long long body = (long long)total - rule.titleRows - rule.footerRows;
  const long long blocks = body > 0 ? body / blockRows : 0;
  std::vector<char> removeRow(size_t(blockRows), 0);
  for (int v : invalid) removeRow[size_t(v - 1)] = 1;
  const int title = rule.titleRows;
  const long long blockEnd = title + blocks * blockRows;
  lines.filterFrom(first, [&](int i) {
    if (i >= total - footer) return false;
    if (i < title) return false;
    if (i < blockEnd && !invalid.empty()) return !removeRow[size_t((i - title) % blockRows)];
    return true;
  });
}

bool ReadExcelLines(const QString &path, DataLines &lines, QString *error) {
  ImportedWorkbook wb;
  if (!ReadExcelWorkbook(path, wb, error)) return false;
  if (wb.sheets.empty()) return true;
  for (const QStringList &row : ImportedSheetRows(wb.sheets.front())) lines.appendFields(row);
  return true;
}
}  // namespace

void AppendRuleLines(const QStringList &rawLines, const ImportRuleSettings &rule, DataLines &lines,
                     int &keptBlockRows) {
  const int first = lines.count();
  const FieldSplitter splitter(rule);
  for (const QString &l : rawLines) lines.appendLine(l, splitter);
  RemoveRuleLines(lines, first, rule, keptBlockRows);
}

bool LoadDataFileLines(const QString &path, const ImportRuleSettings &rule, DataLines &lines,
                       int &keptBlockRows, QString *error) {
  const QString format = rule.dataFormat.isEmpty() ? DataFormatFromExtension(path) : rule.dataFormat;
  const int first = lines.count();
  auto fail = [&](const QString &why) {
    if (error) *error = why;
    lines.filterFrom(first, [](int) { return false; });
    return false;
  };
  if (format == "xls" || format == "xml") {
    if (!InputLimits::IsRegularFile(path)) return fail(QStringLiteral("%1 is not a regular file").arg(path));
    if (!ReadExcelLines(path, lines, error)) return fail(error && !error->isEmpty() ? *error : path);
  } else {
    QByteArray bytes;
    switch (InputLimits::ReadRegularFile(path, MaxDataFileBytes, bytes)) {
      case InputLimits::ReadResult::Ok:
        break;
      case InputLimits::ReadResult::TooLarge:
        return fail(QStringLiteral("%1 is too large").arg(path));
      default:
        return fail(QStringLiteral("cannot open %1").arg(path));
    }
    const FieldSplitter splitter(rule);
    if (format == "htm") {
      const QString text = DecodeDataFileText(bytes);
      bytes.clear();
      // UTF-16 without a byte-order mark and binary files decode to control characters.
      if (HoldsBinaryControls(text)) return fail(QStringLiteral("%1 is not a text file").arg(path));
      if (lines.textSize() + text.size() * 2 >= qint64(std::numeric_limits<uint32_t>::max()))
        return fail(QStringLiteral("the data files are too large"));
      ForEachHtmlTableRow(text, [&](QString &&row) { lines.appendLine(row, splitter); });
    } else {
      QByteArray text = DataFileTextUtf8(std::move(bytes));
      if (HoldsBinaryControls(std::string_view(text.constData(), size_t(text.size()))))
        return fail(QStringLiteral("%1 is not a text file").arg(path));
      // Fields of lines that take the general path are held a second time.
      if (lines.textSize() + text.size() * 2 >= qint64(DataLines::MaxTextBytes))
        return fail(QStringLiteral("the data files are too large"));
      lines.appendUtf8(std::move(text), splitter);
    }
  }
  RemoveRuleLines(lines, first, rule, keptBlockRows);
  return true;
}
