#include "acquisition/importdatalines.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <limits>

#include "acquisition/importrule.h"
#include "app/inputlimits.h"
#include "workbook/excelreader.h"

// ---- FieldSplitter ---------------------------------------------------------------------------

FieldSplitter::FieldSplitter(const SeparatorSet &separators, int quoteMode, bool collapseRuns,
                             const QString &custom)
    : m_sep(separators), m_quoteMode(quoteMode), m_collapse(collapseRuns), m_custom(custom) {
  if (!m_sep.custom || m_custom.isEmpty()) {
    m_sep.custom = false;
    m_customUsable = true;
    return;
  }
  // A custom separator that overlaps another separator or the comma-text syntax is left to the
  // general path.
  m_customUsable = true;
  for (QChar c : m_custom) {
    const ushort u = c.unicode();
    if (u == '"' || u == ',' || u == 1 || u == 0xFF0C || u == '\t' || u == ' ' || u == 0x3000 || u == ';' ||
        u == 0xFF1B || u == '\'' || u == 0x2018 || u == 0x2019 || u == 0x201C || u == 0x201D)
      m_customUsable = false;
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

int DataLines::fieldCount(int line) const {
  return line >= 0 && line < count() ? int(m_lines[size_t(line)].count) : 0;
}

QStringView DataLines::fieldView(int line, int col) const {
  if (line < 0 || line >= count() || col < 1) return {};
  const Line &l = m_lines[size_t(line)];
  if (uint32_t(col) > l.count) return {};
  const Span &s = m_spans[size_t(l.first) + size_t(col - 1)];
  return QStringView(m_text).mid(s.offset, s.length);
}

QString DataLines::field(int line, int col) const { return fieldView(line, col).toString(); }

QStringList DataLines::fields(int line) const {
  QStringList out;
  for (int c = 1; c <= fieldCount(line); ++c) out << field(line, c);
  return out;
}

void DataLines::clear() {
  m_text.clear();
  m_spans.clear();
  m_lines.clear();
}

void DataLines::addSpans(qsizetype base, const std::vector<std::pair<int, int>> &spans) {
  m_lines.push_back({uint32_t(m_spans.size()), uint32_t(spans.size())});
  for (const auto &[o, l] : spans) m_spans.push_back({uint32_t(base + o), uint32_t(l)});
}

void DataLines::addOwnedFields(const QStringList &fields) {
  m_lines.push_back({uint32_t(m_spans.size()), uint32_t(fields.size())});
  for (const QString &f : fields) {
    m_spans.push_back({uint32_t(m_text.size()), uint32_t(f.size())});
    m_text += f;
  }
}

void DataLines::appendLine(const QString &line, const FieldSplitter &splitter) {
  const qsizetype base = m_text.size();
  if (splitter.splitPlain(line, m_scratch)) {
    m_text += line;
    addSpans(base, m_scratch);
  } else {
    addOwnedFields(splitter.split(line));
  }
}

void DataLines::appendFields(const QStringList &fields) { addOwnedFields(fields); }

void DataLines::appendText(const QString &text, const FieldSplitter &splitter) {
  const qsizetype base = m_text.size();
  m_text += text;
  const qsizetype end = m_text.size();
  // Spans are taken from the buffer's own copy; lines needing the general path append their
  // fields behind it, which never moves the offsets already taken.
  qsizetype i = base;
  while (i < end) {
    const QChar *d = m_text.constData();
    qsizetype j = i;
    while (j < end && d[j] != '\n' && d[j] != '\r') ++j;
    const QStringView line(d + i, j - i);
    if (splitter.splitPlain(line, m_scratch)) {
      addSpans(i, m_scratch);
    } else {
      addOwnedFields(splitter.split(line.toString()));
    }
    if (j < end && m_text.at(j) == '\r' && j + 1 < end && m_text.at(j + 1) == '\n') ++j;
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
    const QString text = DecodeDataFileText(bytes);
    bytes.clear();
    // UTF-16 without a byte-order mark and binary files decode to control characters.
    if (HoldsBinaryControls(text)) return fail(QStringLiteral("%1 is not a text file").arg(path));
    if (lines.textSize() + text.size() * 2 >= qint64(std::numeric_limits<uint32_t>::max()))
      return fail(QStringLiteral("the data files are too large"));
    if (format == "htm") {
      ForEachHtmlTableRow(text, [&](QString &&row) { lines.appendLine(row, splitter); });
    } else {
      lines.appendText(text, splitter);
    }
  }
  RemoveRuleLines(lines, first, rule, keptBlockRows);
  return true;
}
