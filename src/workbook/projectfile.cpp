#include "workbook/projectfile.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "app/vectorstate.h"
#include "workbook/cellrules.h"
#include "workbook/csvbytes.h"
#include "workbook/projectfilereader.h"
#include "workbook/projectfilewriter.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"
#include "workbook/styletable.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

QStringList &CarriedLines() {
  static QStringList lines;
  return lines;
}

namespace {
bool ParseCount(const QString &text, long long max, long long &out) {
  bool ok = false;
  const long long v = text.trimmed().toLongLong(&ok);
  if (!ok || v < 0 || v > max) return false;
  out = v;
  return true;
}

QString HeaderLine(int sheets, int active, int carried) {
  QString h;
  h = SetKeyValue(h, "FileType", RunState::ProjectExtension().toUpper());
  h = SetKeyValue(h, "FileVersion", "1.0");
  h = SetKeyValue(h, "DataGroupCount", QString::number(sheets));
  h = SetKeyValue(h, "ActiveIndex", QString::number(active));
  h = SetKeyValue(h, "SessionCount", QString::number(carried));
  return h;
}
}  // namespace

// ---- line level -----------------------------------------------------------------------------

bool WriteProjectLines(const QString &path, const QString &header, const QStringList &attributeLines,
                       const QStringList &dataLines, const QStringList &carriedLines,
                       const QString &encoding) {
  ProjectFileWriter w;
  if (!w.open(path, encoding)) return false;
  w.writeText(header);
  for (const QString &l : attributeLines) w.writeText(l);
  for (const QString &l : carriedLines) w.writeText(l);
  for (const QString &l : dataLines) w.writeText(l);
  return w.commit();
}

bool ReadProjectLines(const QString &path, QString &header, QStringList &attributeLines,
                      QStringList &dataLines, QStringList &carriedLines) {
  header.clear();
  attributeLines.clear();
  dataLines.clear();
  carriedLines.clear();
  ProjectFileReader r;
  if (!r.open(path) || r.lineCount() < 1) return false;
  if (!r.nextText(header)) return false;
  long long n = 0, s = 0;
  if (!ParseCount(GetKeyValue(header, "DataGroupCount", "0"), r.lineCount(), n) ||
      !ParseCount(GetKeyValue(header, "SessionCount", "0"), r.lineCount(), s) || 1 + n + s > r.lineCount())
    return false;
  QString line;
  for (long long i = 0; i < n; ++i) {
    if (!r.nextText(line)) return false;
    attributeLines << line;
  }
  for (long long i = 0; i < s; ++i) {
    if (!r.nextText(line)) return false;
    carriedLines << line;
  }
  while (r.nextText(line)) dataLines << line;
  return !r.failed();
}

// ---- saving ---------------------------------------------------------------------------------

namespace {
// True when an inline cell's text goes out as it is: nothing to quote and, when the file's
// encoding converts, nothing beyond ASCII.
inline bool PlainInline(const Cell &cell, bool converts) {
#if defined(__SSE2__)
  // The inline bytes past the text are zero; the mask keeps the text's bytes only.
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&cell));
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(' ')), v);
  const __m128i marks = _mm_or_si128(
      _mm_cmpeq_epi8(v, _mm_set1_epi8(',')),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))));
  int bad = _mm_movemask_epi8(_mm_or_si128(low, marks));
  if (converts) bad |= _mm_movemask_epi8(v);
  return (bad & ((1 << cell.len) - 1)) == 0;
#else
  for (int i = 0; i < cell.len; ++i) {
    const unsigned char c = static_cast<unsigned char>(cell.inl[i]);
    if (c <= ' ' || c == ',' || c == '"' || c == '\'' || (converts && c >= 0x80)) return false;
  }
  return true;
#endif
}

void WriteDataSheet(ProjectFileWriter &w, const Sheet &s, int cols, int rows) {
  ClearVectorUpperState();
  // Each column's first run, where dense data lies; other rows ask the column.
  struct Column {
    const CellColumn *col = nullptr;
    const Cell *cells = nullptr;
    unsigned start = 0, size = 0;
  };
  std::vector<Column> columns(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    Column &k = columns[size_t(c)];
    k.col = s.column(c);
    if (k.col && k.col->runCount() > 0) {
      const CellColumn::Run &run = k.col->run(0);
      k.cells = run.cells.data();
      k.start = unsigned(run.start);
      k.size = unsigned(run.cells.size());
    }
  }
  const bool converts = w.converts();
  // Room for one inline cell copied whole (16 bytes) and its comma.
  constexpr int Slack = 32;
  // Lines around one far cell end at their last cell; the reader takes short lines.
  const std::vector<int> ends = s.lineWidths();
  for (int r = 0; r < rows && w.ok(); ++r) {
    w.beginLine();
    const int end = ends[size_t(r)];
    char *p = w.cursor(Slack);
    const char *stop = w.end() - Slack;
    for (int c = 0; c < end; ++c) {
      if (p > stop) {
        w.advance(p);
        p = w.cursor(Slack);
        stop = w.end() - Slack;
      }
      const Column &k = columns[size_t(c)];
      const unsigned at = unsigned(r) - k.start;
      const Cell *cell = at < k.size ? k.cells + at : (k.col ? k.col->at(r) : nullptr);
      if (cell && !cell->isEmpty()) {
        if (!cell->onHeap() && PlainInline(*cell, converts)) {
          std::memcpy(p, cell, sizeof(Cell));
          p += cell->len;
        } else {
          w.advance(p);
          w.appendField(cell->bytes(), cell->byteLength());
          p = w.cursor(Slack);
          stop = w.end() - Slack;
        }
      }
      *p++ = ',';
    }
    if (end > 0) --p;  // fields are separated, not ended, by commas
    w.advance(p);
    w.endLine();
  }
}

QString DataAttributeLine(const Sheet &s) {
  QString a;
  a = SetKeyValue(a, "DataFormat", s.dataFormat());
  a = SetKeyValue(a, "Caption", s.caption());
  a = SetKeyValue(a, "AddString", s.addString());
  a = SetKeyValue(a, "ColCount", QString::number(s.usedColCount()));
  a = SetKeyValue(a, "RowCount", QString::number(s.usedRowCount()));
  a = SetKeyValue(a, "FrozenColCount", QString::number(s.frozenColCount()));
  a = SetKeyValue(a, "FrozenRowCount", QString::number(s.frozenRowCount()));
  if (!s.analysisSettings().isEmpty()) a = SetKeyValue(a, "AnalysisSettings", s.analysisSettings());
  return a;
}
}  // namespace

QString ProjectEncodingFor(const Workbook &book) {
  if (!book.projectEncoding().isEmpty()) return book.projectEncoding();
  const QString setting = AppSetting(QStringLiteral("ProjectFileEncoding")).trimmed();
  return setting.compare(ProjectEncodings::Gb18030, Qt::CaseInsensitive) == 0 ? ProjectEncodings::Gb18030
                                                                              : ProjectEncodings::Utf8;
}

namespace {
// Writes the whole workbook through `w` (opened on a file or on memory); false when a study
// sheet cannot be written or the writer failed.
bool WriteProject(const Workbook &book, ProjectFileWriter &w) {
  const int n = book.sheetCount();
  QStringList attributes;
  std::vector<QStringList> studyLines(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Sheet *s = book.sheet(i);
    if (s->isStudySheet()) {
      QString attr;
      if (!BuildStudySheetLines(*s, attr, studyLines[size_t(i)])) return false;
      attributes << attr;
    } else {
      attributes << DataAttributeLine(*s);
    }
  }
  w.writeText(HeaderLine(n, std::max(0, book.activeIndex()), int(CarriedLines().size())));
  for (const QString &a : attributes) w.writeText(a);
  for (const QString &l : CarriedLines()) w.writeText(l);
  for (int i = 0; i < n; ++i) {
    const Sheet *s = book.sheet(i);
    if (s->isStudySheet()) {
      for (const QString &l : studyLines[size_t(i)]) w.writeText(l);
    } else {
      WriteDataSheet(w, *s, s->usedColCount(), s->usedRowCount());
    }
  }
  return w.ok();
}
}  // namespace

bool SaveProject(const Workbook &book, const QString &path) {
  BusyScope busy(LangText("SavingFileNow"));
  ProjectFileWriter w;
  if (w.open(path, ProjectEncodingFor(book))) {
    if (WriteProject(book, w)) {
      if (w.commit()) return true;
    } else {
      w.fail();
      w.commit();  // discards the temporary file
    }
  }
  ShowInfo(LangText("SaveFileFailed"));
  return false;
}

bool EncodeProject(const Workbook &book, QByteArray &out) {
  ProjectFileWriter w;
  if (!w.openMemory(ProjectEncodingFor(book)) || !WriteProject(book, w) || !w.commit()) return false;
  out = w.takeBytes();
  return true;
}

// ---- opening --------------------------------------------------------------------------------

long long LoaderCellBudget(qint64 fileSize) {
  return std::clamp<long long>(8 * fileSize, 16LL << 20, 256LL << 20);
}

namespace {

// Numbers of the common plain form (-12.345) parse here; anything else goes to IsNumericText.
bool CellNumber(const char *p, int n, double &out) {
  static const double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  int i = 0;
  const bool negative = n > 0 && p[0] == '-';
  if (i < n && (p[i] == '-' || p[i] == '+')) ++i;
  const int digits0 = i;
  long long mantissa = 0;
  int digits = 0, decimals = 0;
  while (i < n && p[i] >= '0' && p[i] <= '9') {
    mantissa = digits < 18 ? mantissa * 10 + (p[i] - '0') : mantissa;
    ++digits;
    ++i;
  }
  bool plain = i > digits0;
  if (plain && i < n && p[i] == '.') {
    const int frac0 = ++i;
    while (i < n && p[i] >= '0' && p[i] <= '9') {
      mantissa = digits < 18 ? mantissa * 10 + (p[i] - '0') : mantissa;
      ++digits;
      ++i;
    }
    decimals = i - frac0;
    plain = i > frac0;
  }
  if (plain && i == n && digits <= 15) {
    // Both operands are exact, so one division gives the correctly rounded value.
    out = double(mantissa) / pow10[decimals];
    if (negative) out = -out;
    return true;
  }
  if (plain && i == n) {
    const char *b = p[0] == '+' ? p + 1 : p;
    return std::from_chars(b, p + n, out).ec == std::errc();
  }
  const QString t = QString::fromUtf8(p, n).trimmed();
  if (!IsNumericText(t)) return false;
  out = TextToFloatOrMissing(t);
  return true;
}

#if defined(__SSE2__) && defined(__SIZEOF_INT128__)
#define VAROMET_INLINE_CELLS 1
// CellNumber of an inline text of the plain form ([sign] digits [. digits], with digits on both
// sides of the point) held in `v`, read at once: the digits, with the point taken out,
// right-aligned in sixteen bytes and summed eight at a time. False for other texts.
bool PlainValue(__m128i v, int n, double &out) {
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  const unsigned all = (1u << n) - 1;
  const unsigned digits = unsigned(_mm_movemask_epi8(isDigit)) & all;
  const unsigned points = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')))) & all;
  const int first = _mm_cvtsi128_si32(v) & 0xFF;
  const unsigned sign = first == '-' || first == '+' ? 1u : 0u;
  const int at = points ? __builtin_ctz(points) : n;
  if ((digits | points | sign) != all || (points & (points - 1)) != 0 || at <= int(sign) ||
      (points != 0 && at >= n - 1))
    return false;
  const auto eight = [](uint64_t w) {
    w = w * 10 + (w >> 8);
    return uint64_t((((w & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
                     (((w >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
                    32);
  };
  const int end = points ? n - 1 : n;
  uint64_t mantissa;
  if (n <= 8) {
    // Most readings: one word.
    uint64_t x = uint64_t(_mm_cvtsi128_si64(d));
    x &= ~0ULL >> (64 - 8 * n);
    if (sign) x &= ~0xFFULL;
    if (points) {
      const uint64_t below = (1ULL << (8 * at)) - 1;
      x = (x & below) | ((x >> 8) & ~below);
    }
    mantissa = eight(x << (8 * (8 - end)));
  } else {
    unsigned __int128 x;
    std::memcpy(&x, &d, 16);
    x &= ~(unsigned __int128)0 >> (128 - 8 * n);  // the text only
    if (sign) x &= ~(unsigned __int128)0xFF;
    if (points) {
      const unsigned __int128 below = (((unsigned __int128)1) << (8 * at)) - 1;
      x = (x & below) | ((x >> 8) & ~below);
    }
    x <<= 8 * (16 - end);
    mantissa = eight(uint64_t(x)) * 100000000ULL + eight(uint64_t(x >> 64));
  }
  static const double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  // As CellNumber: both operands are exact, so one division gives the correctly rounded value.
  out = double(mantissa) / pow10[points ? n - 1 - at : 0];
  if (first == '-') out = -out;
  return true;
}
#endif

bool CellValue(const Cell &cell, double &out) {
#if defined(VAROMET_INLINE_CELLS)
  if (!cell.onHeap() && cell.len > 0 &&
      PlainValue(_mm_loadu_si128(reinterpret_cast<const __m128i *>(&cell)), cell.len, out))
    return true;
#endif
  return CellNumber(cell.bytes(), cell.byteLength(), out);
}
}  // namespace

namespace {
// The style rules of PutCellValue for loaded cells. Limits are read once per column; rows 0 to 3
// are styled after the column's limits are known.
class LoadStyler {
 public:
  LoadStyler(Sheet &s, int cols)
      : m_sheet(s), m_multi(s.isMultiTitle()), m_limits(static_cast<size_t>(std::max(cols, 0))) {
    StyleTable &table = StyleTable::instance();
    m_base[0] = table.withHAlign(0, haCenter);
    m_base[1] = table.withNumberFormat(0, s.isSingleTitle() ? NumberFormatGeneral : NumberFormatAsTyped);
    const int8_t colours[4] = {palBlack, palRed, palFuchsia, palGreen};
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < 4; ++i) m_coloured[k][i] = table.withFontColour(m_base[k], colours[i]);
  }
  void readLimits() {
    if (!m_multi) return;
    for (size_t c = 0; c < m_limits.size(); ++c) {
      const CellColumn *col = m_sheet.column(int(c));
      Limits &l = m_limits[c];
      if (!col) continue;
      if (const Cell *u = col->at(2))
        l.hasUsl = !u->isEmpty() && CellNumber(u->bytes(), u->byteLength(), l.usl);
      if (const Cell *d = col->at(3))
        l.hasLsl = !d->isEmpty() && CellNumber(d->bytes(), d->byteLength(), l.lsl);
    }
  }
  void apply(Cell &cell, int c, int r) const {
    if (cell.isEmpty()) return;
    cell.style = styleOf(c, r, [&](double &x) { return CellValue(cell, x); });
  }
#if defined(VAROMET_INLINE_CELLS)
  // The style of a data cell whose inline text is in `v`.
  uint16_t styleOf(__m128i v, int n, int c, int r) const {
    return styleOf(c, r, [&](double &x) {
      return PlainValue(v, n, x) || CellNumber(reinterpret_cast<const char *>(&v), n, x);
    });
  }
#endif
  void applyRows(int firstRow, int endRow) {
    for (size_t c = 0; c < m_limits.size() && int(c) < m_sheet.columnCount(); ++c) {
      CellColumn *col = m_sheet.columnIfStored(int(c));
      if (!col) continue;
      for (int i = col->firstRunAfter(firstRow); i < col->runCount() && col->run(i).start < endRow; ++i) {
        const CellColumn::Run &run = col->run(i);
        const int last = std::min(endRow, run.end());
        for (int r = std::max(firstRow, run.start); r < last; ++r) apply(col->ensure(r), int(c), r);
      }
    }
  }

 private:
  template <class Value>
  uint16_t styleOf(int c, int r, Value value) const {
    const int kind = (c < m_sheet.frozenColCount() || r == 0) ? 0 : 1;
    if (!m_multi) return m_base[kind];
    if (r >= 1 && r <= 3) return m_coloured[kind][3];
    double x;
    if (!value(x)) return m_base[kind];
    // Readings fall on either side of a limit at random: chosen without branches.
    const Limits &l = m_limits[size_t(c)];
    const int over = int(l.hasUsl) & int(x > l.usl);
    const int under = int(l.hasLsl) & int(x < l.lsl) & (over ^ 1);
    return m_coloured[kind][over | (under << 1)];
  }
  struct Limits {
    double usl = 0, lsl = 0;
    bool hasUsl = false, hasLsl = false;
  };
  Sheet &m_sheet;
  bool m_multi;
  std::vector<Limits> m_limits;
  uint16_t m_base[2];
  uint16_t m_coloured[2][4];
};
}  // namespace

void StyleLoadedSheet(Sheet &s, int cols) {
  LoadStyler styler(s, cols);
  styler.readLimits();
  styler.applyRows(0, Sheet::MaxRows);
}

namespace {
bool LoadDataSheet(ProjectFileReader &r, Sheet &s, const QString &attr, long long rowCount,
                   long long &cellsLeft) {
  long long colCount = 0, frozenCols = 0, frozenRows = 1;
  if (!ParseCount(GetKeyValue(attr, "ColCount", "0"), Sheet::MaxCols, colCount) ||
      !ParseCount(GetKeyValue(attr, "FrozenColCount", "0"), Sheet::MaxCols, frozenCols) ||
      !ParseCount(GetKeyValue(attr, "FrozenRowCount", "1"), Sheet::MaxRows, frozenRows) ||
      rowCount > Sheet::MaxRows)
    return false;
  s.setDataFormat(GetKeyValue(attr, "DataFormat", SheetKinds::SingleTitle));
  s.setCaption(GetKeyValue(attr, "Caption"));
  s.setAddString(GetKeyValue(attr, "AddString"));
  s.setAnalysisSettings(GetKeyValue(attr, "AnalysisSettings"));
  s.setFrozenCounts(int(frozenCols), int(frozenRows));
  s.setAbsoluteHeadings(false, false);
  QByteArray line, scratch;
  int maxCol = 0;
  bool ok = true;
  // Columns whose data starts near the top are sized once for all rows when the budget allows,
  // so they never regrow; a column whose first cell is far down is sparse and grows as it goes.
  const bool presize = qint64(colCount) * rowCount <= cellsLeft;
  long long left = cellsLeft;
  constexpr int PresizeFirstRows = 64;
  std::vector<CellColumn *> columns(static_cast<size_t>(colCount), nullptr);
  LoadStyler styler(s, int(colCount));
  const int headerRows = s.isMultiTitle() ? 4 : 0;  // styled once the limits are known
  ClearVectorUpperState();
  for (long long row = 0; row < rowCount && ok; ++row) {
    if (!r.nextLine(line)) return false;
    const int rr = int(row);
    const char *lineEnd = line.constData() + line.size();
    const auto field = [&](int c, const char *p, int n) {
      if (!ok || c >= colCount || n == 0) return;
      CellColumn *&slot = columns[size_t(c)];
      if (!slot) {
        slot = &s.columnForWrite(c);
        if (presize && rr < PresizeFirstRows) slot->presize(int(rowCount));
      }
      if (--left < 0) {
        ok = false;
        return;
      }
      Cell &cell = slot->loadText(rr, p, n);
      if (rr >= headerRows) styler.apply(cell, c, rr);
      maxCol = std::max(maxCol, c + 1);
    };
#if defined(VAROMET_INLINE_CELLS)
    // Short texts of columns begun already become cells in a register: loaded where they lie (or
    // copied near the line's end), cut to their length, styled and stored whole.
    const auto shortField = [&](int c, const char *p, int n) {
      CellColumn *slot = c < colCount ? columns[size_t(c)] : nullptr;
      if (!slot || n == 0 || n > Cell::InlineMax || left <= 0 || !ok) {
        field(c, p, n);
        return;
      }
      --left;
      __m128i v;
      if (lineEnd - p >= 16) {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
      } else {
        alignas(16) char near[16] = {};
        std::memcpy(near, p, size_t(n));
        v = _mm_load_si128(reinterpret_cast<const __m128i *>(near));
      }
      const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
      v = _mm_insert_epi16(_mm_and_si128(v, _mm_cmpgt_epi8(_mm_set1_epi8(char(n)), index)), n, 6);
      if (rr >= headerRows) v = _mm_insert_epi16(v, styler.styleOf(v, n, c, rr), 7);
      Cell cell;
      std::memcpy(static_cast<void *>(&cell), &v, sizeof cell);
      slot->loadCell(rr, cell);
      maxCol = std::max(maxCol, c + 1);
    };
#else
    const auto &shortField = field;
#endif
    if (!ForEachPlainCsvField(line.constData(), int(line.size()), shortField))
      ForEachCsvField(line.constData(), int(line.size()), scratch, field);
    if (rr + 1 == headerRows) styler.readLimits();
    if (ok && maxCol > 0) s.growArea(maxCol, rr + 1);
  }
  cellsLeft = left;
  if (!ok) return false;
  if (rowCount < headerRows) styler.readLimits();
  styler.applyRows(0, headerRows);
  s.setActiveCell(0, 0);
  return true;
}
}  // namespace

bool LoadProjectFile(const QString &path, ProjectContents &out) {
  out = ProjectContents();
  ProjectFileReader r;
  if (!r.open(path) || r.lineCount() < 1) return false;
  QString header;
  if (!r.nextText(header)) return false;
  // FileType is ignored and every count defaults to 0, but a first line holding none of the
  // header keys is not a project file (binary or foreign data).
  const QString none = QStringLiteral("\x01");
  bool anyKey = false;
  for (const char *key : {"FileType", "FileVersion", "DataGroupCount", "ActiveIndex", "SessionCount"})
    anyKey = anyKey || GetKeyValue(header, key, none) != none;
  if (!anyKey) return false;
  long long n = 0, s = 0;
  const long long lines = r.lineCount();
  if (!ParseCount(GetKeyValue(header, "DataGroupCount", "0"), lines, n) ||
      !ParseCount(GetKeyValue(header, "SessionCount", "0"), lines, s) || 1 + n + s > lines)
    return false;
  // An active index outside the sheets (-1 from writers with no sheet selected) makes the first
  // sheet active.
  bool activeOk = false;
  const long long active = GetKeyValue(header, "ActiveIndex", "0").trimmed().toLongLong(&activeOk);
  QStringList attributes;
  QString text;
  for (long long i = 0; i < n; ++i) {
    if (!r.nextText(text)) return false;
    attributes << text;
  }
  for (long long i = 0; i < s; ++i) {
    if (!r.nextText(text)) return false;
    out.carriedLines << text;
  }
  long long cellsLeft = LoaderCellBudget(r.fileSize());
  for (long long i = 0; i < n; ++i) {
    const QString &attr = attributes[int(i)];
    const QString kind = GetKeyValue(attr, "DataFormat", SheetKinds::SingleTitle);
    const bool study = SheetKinds::IsStudyForm(kind);
    long long rowCount = 0;
    if (study) {
      rowCount = StudySheetRowCount(attr);
      if (rowCount < 0) return false;
    } else if (!ParseCount(GetKeyValue(attr, "RowCount", "0"), lines, rowCount)) {
      return false;
    }
    if (rowCount > lines - r.linesRead()) return false;  // counts promise more lines than there are
    auto sheet = std::make_unique<Sheet>();
    if (study) {
      QStringList data;
      for (long long k = 0; k < rowCount; ++k) {
        if (!r.nextText(text)) return false;
        data << text;
      }
      if (!RestoreStudySheet(*sheet, attr, data, &out.reason)) return false;
      cellsLeft -= qint64(sheet->areaColCount()) * sheet->areaRowCount() / 8;
      if (cellsLeft < 0) return false;
    } else if (!LoadDataSheet(r, *sheet, attr, rowCount, cellsLeft)) {
      return false;
    }
    if (sheet->caption().isEmpty()) sheet->setCaption(QStringLiteral("Sheet%1").arg(i + 1));
    out.sheets.push_back(std::move(sheet));
  }
  // Lines after the last sheet's data are not part of any sheet and are left unread.
  if (r.failed()) return false;
  out.encoding = r.encoding();
  if (out.sheets.empty()) {
    auto sheet = std::make_unique<Sheet>();
    sheet->setCaption(QStringLiteral("Sheet1"));
    out.sheets.push_back(std::move(sheet));
  }
  for (auto &sh : out.sheets) sh->shrinkColumns();
  out.activeIndex = activeOk && active >= 0 && active < (long long)out.sheets.size() ? int(active) : 0;
  return true;
}

bool OpenProject(Workbook &book, const QString &path) {
  BusyScope busy(LangText("OpeningFileNow"));
  ProjectContents contents;
  if (!LoadProjectFile(path, contents)) {
    ShowInfo(contents.reason.isEmpty() ? FileOpFailedText(path)
                                       : FileOpFailedText(path) + '\n' + contents.reason);
    return false;
  }
  CarriedLines() = contents.carriedLines;
  book.adoptSheets(std::move(contents.sheets), contents.activeIndex);
  book.setProjectEncoding(contents.encoding);
  ApplyDirectionLabel(book);
  book.setModified(false);
  RefreshSheetStatus(book, book.activeIndex());
  return true;
}
