// The instrument readers that take text files, and the table of all readers.
#include "acquisition/importers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "acquisition/importdatalines.h"
#include "acquisition/importsheet.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/texts.h"
#include "workbook/workbook.h"

namespace {
const ImporterFacts kImporters[] = {
    {ImporterKind::Delcam, "delcam", "actImportFromDelcamDataFile", true, ""},
    {ImporterKind::Ogp, "ogp", "actImportFromOGPDataFile", false, "prtFile"},
    {ImporterKind::Mitutoyo, "mitutoyo", "actImportFromMitutoyoDataFile", false, "xlsFile"},
    {ImporterKind::Nikon, "nikon", "actImportFromNikonCsvFile", true, "*.csv"},
    {ImporterKind::Microvu, "microvu", "actImportFromMicrovuFile", true, "txtFile"},
    {ImporterKind::Wx, "wx", "actImportFromWXExcelFile", true, "*.xlsx"},
    {ImporterKind::SpecificExcel, "specific-excel", "actImportFromUnknowExcelFile", true, "*.xlsx;*.xls"},
    {ImporterKind::Multimeter, "multimeter", "actImportFromDRDZCsvFile", true, "*.csv"},
    {ImporterKind::Aqdef, "aqdef", "actImportFromAqdefFile", false, "AqdefFile"},
};

// One pass over the lines of several text files into a new multi-header sheet. Lines are views into
// the file's text, and a line is never split whole, so memory follows the file and the cells.
struct NoFileStart {
  void operator()(std::string_view) const {}
};

// `fileStart` sees each file's text before its lines.
template <class PerLine, class FileStart = NoFileStart>
bool ImportTextFiles(Workbook &book, const QStringList &paths, PerLine perLine, FileStart fileStart = {}) {
  BusyScope busy(LangText("ProcessingDataNow"));
  ImportSheet out(SheetKinds::MultiTitle);
  out.deferStyles();
  int fileIndex = 0;
  for (const QString &path : paths) {
    if (path.trimmed().isEmpty()) continue;
    QByteArray text;
    if (!ReadInstrumentUtf8(path, text)) {
      ShowInfo(FileOpFailedText(path));
      return false;
    }
    out.sheet().setAddString(path);
    fileStart(std::string_view(text.constData(), size_t(text.size())));
    ForEachUtf8Line(std::string_view(text.constData(), size_t(text.size())),
                    [&](int i, std::string_view line) {
                      perLine(out, fileIndex, i, line);
                      return !out.overflowed();
                    });
    if (out.overflowed()) {
      ShowImportTooLarge();
      return false;
    }
    ++fileIndex;
  }
  if (fileIndex == 0) return false;
  if (out.usedCols() == 0) return ImportFoundNothing();
  CommitImportedSheet(book, out.take());
  book.setPrecision(5);
  return true;
}

// The line without double quotes; `buffer` holds the copy when there were any.
std::string_view WithoutQuotes(std::string_view line, std::string &buffer) {
  if (line.find('"') == std::string_view::npos) return line;
  buffer.resize(line.size());
  char *out = buffer.data();
  for (const char c : line) {
    *out = c;
    out += c != '"';
  }
  buffer.resize(size_t(out - buffer.data()));
  return buffer;
}

// Where the next `sep` stands in `text` from `pos` (npos when none); fields are short, so a loop
// beats a memchr call each.
size_t FindByte(std::string_view text, char sep, size_t pos) {
  for (size_t i = pos; i < text.size(); ++i)
    if (text[i] == sep) return i;
  return std::string_view::npos;
}

// A field without its double quotes: a view when it holds none or is one quoted text, else a copy
// in `buffer`.
std::string_view Unquoted(std::string_view field, std::string &buffer) {
  const size_t quote = FindByte(field, '"', 0);
  if (quote == std::string_view::npos) return field;
  if (quote == 0 && field.size() >= 2 && field.back() == '"' &&
      FindByte(field.substr(0, field.size() - 1), '"', 1) == std::string_view::npos)
    return field.substr(1, field.size() - 2);
  return WithoutQuotes(field, buffer);
}

// Whether `text` holds `word` once its double quotes are dropped.
bool ContainsWithoutQuotes(std::string_view text, std::string_view word) {
  for (size_t i = text.find(word[0]); i != std::string_view::npos; i = text.find(word[0], i + 1)) {
    size_t k = 1, j = i + 1;
    for (; k < word.size() && j < text.size(); ++j) {
      if (text[j] == '"') continue;
      if (text[j] != word[k]) break;
      ++k;
    }
    if (k == word.size()) return true;
  }
  return false;
}

QString FromUtf8(std::string_view v) { return StringFromUtf8(v); }

// The first `count` fields of `line` split at `sep`, as LeadingFields; `rest` is set (and
// `hasRest` true) when a separator follows the last of them.
int LeadingFieldsUtf8(std::string_view line, char sep, std::string_view *fields, int count,
                      std::string_view &rest, bool &hasRest) {
  hasRest = false;
  size_t pos = 0;
  for (int k = 0; k < count; ++k) {
    const size_t at = FindByte(line, sep, pos);
    fields[k] = line.substr(pos, (at == std::string_view::npos ? line.size() : at) - pos);
    if (at == std::string_view::npos) return k + 1;
    pos = at + 1;
  }
  rest = line.substr(pos);
  hasRest = true;
  return count;
}

// The second field of a line as SplitStrictComma(line, 2) gives it; false when the line has one
// field. `buffer` holds the field when it was quoted.
bool SecondStrictCommaField(std::string_view line, std::string &buffer, std::string_view &field) {
  const size_t n = line.size();
  // Behind a quoted part of a field: where its closing quote ends, with the quoted text in `buffer`.
  auto quoted = [&](size_t i) {
    buffer.clear();
    ++i;
    while (i < n) {
      if (line[i] == '"') {
        if (i + 1 < n && line[i + 1] == '"') {
          buffer += '"';
          i += 2;
          continue;
        }
        return i + 1;
      }
      buffer += line[i++];
    }
    return i;
  };
  const size_t afterFirst = n > 0 && line[0] == '"' ? quoted(0) : 0;
  const size_t comma = FindByte(line, ',', afterFirst);
  if (comma == std::string_view::npos) return false;
  size_t i = comma + 1;
  if (i < n && line[i] == '"') {
    i = quoted(i);
    const size_t stop = FindByte(line, ',', i);
    buffer.append(line.substr(i, (stop == std::string_view::npos ? n : stop) - i));
    field = buffer;
  } else {
    const size_t stop = FindByte(line, ',', i);
    field = line.substr(i, (stop == std::string_view::npos ? n : stop) - i);
  }
  return true;
}

// ConvertNumber on UTF-8 text. Decimals of up to 40 characters with an exponent of at most three
// digits (never near the ends of the number range, so both readers round them alike) are read
// here; the rest as ConvertNumber reads them.
bool ConvertNumberUtf8(std::string_view text, double &value) {
  const std::string_view t = TrimmedUtf8(text);
  const size_t n = t.size();
  size_t i = n > 0 && (t[0] == '+' || t[0] == '-') ? 1 : 0;
  const size_t from = t.size() > 0 && t[0] == '+' ? 1 : 0;  // from_chars takes no plus sign
  auto digitsFrom = [&](size_t &k) {
    const size_t start = k;
    while (k < n && t[k] >= '0' && t[k] <= '9') ++k;
    return k - start;
  };
  size_t mantissa = digitsFrom(i);
  if (i < n && t[i] == '.') {
    ++i;
    mantissa += digitsFrom(i);
  }
  bool plain = mantissa > 0 && n <= 40;
  if (plain && i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t e = digitsFrom(i);
    plain = e >= 1 && e <= 3 && (e < 3 || t.substr(i - 3, 3) <= "250");
  }
  if (plain && i == n) {
    double v = 0;
    const auto r = std::from_chars(t.data() + from, t.data() + n, v);
    if (r.ec == std::errc() && r.ptr == t.data() + n) {
      value = v;
      return true;
    }
  }
  return ConvertNumber(FromUtf8(t), value);
}
}  // namespace

const ImporterFacts *ImporterTable(int *count) {
  if (count) *count = int(std::size(kImporters));
  return kImporters;
}

const ImporterFacts *FindImporter(const QString &cliName) {
  for (const ImporterFacts &f : kImporters)
    if (cliName == QLatin1String(f.cliName)) return &f;
  return nullptr;
}

bool RunImporter(ImporterKind kind, Workbook &book, const QStringList &paths) {
  const QString first = paths.isEmpty() ? QString() : paths.first();
  switch (kind) {
    case ImporterKind::Delcam:
      return ImportDelcamFiles(book, paths);
    case ImporterKind::Ogp:
      return !first.isEmpty() && ImportOgpFile(book, first);
    case ImporterKind::Mitutoyo:
      return !first.isEmpty() && ImportMitutoyoFile(book, first);
    case ImporterKind::Nikon:
      return ImportNikonFiles(book, paths);
    case ImporterKind::Microvu:
      return ImportMicrovuFiles(book, paths);
    case ImporterKind::Wx:
      return ImportWxExcelFiles(book, paths);
    case ImporterKind::SpecificExcel:
      return ImportSpecificExcelFiles(book, paths);
    case ImporterKind::Multimeter:
      return ImportMultimeterFiles(book, paths);
    case ImporterKind::Aqdef:
      return !first.isEmpty() && ImportAqdefFile(book, first);
  }
  return false;
}

QStringList SplitStrictComma(QStringView line, int maxFields) {
  QStringList out;
  const qsizetype n = line.size();
  qsizetype i = 0;
  while (out.size() < maxFields) {
    QString field;
    if (i < n && line[i] == u'"') {
      ++i;
      while (i < n) {
        if (line[i] == u'"') {
          if (i + 1 < n && line[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      const qsizetype comma = line.indexOf(u',', i);
      field += line.mid(i, comma < 0 ? n - i : comma - i);
      i = comma < 0 ? n : comma;
    } else {
      const qsizetype comma = line.indexOf(u',', i);
      field = line.mid(i, comma < 0 ? n - i : comma - i).toString();
      i = comma < 0 ? n : comma;
    }
    out << field;
    if (i >= n) break;
    ++i;  // the comma
  }
  return out;
}

int LeadingFields(QStringView line, QChar sep, QStringView *fields, int count, QStringView *rest) {
  if (rest) *rest = QStringView();
  qsizetype pos = 0;
  for (int k = 0; k < count; ++k) {
    const qsizetype at = line.indexOf(sep, pos);
    fields[k] = line.mid(pos, (at < 0 ? line.size() : at) - pos);
    if (at < 0) return k + 1;
    pos = at + 1;
  }
  if (rest) *rest = line.mid(pos);
  return count;
}

bool ReadInstrumentText(const QString &path, QString &text) {
  text.clear();
  QByteArray bytes;
  if (InputLimits::ReadRegularFile(path, MaxInstrumentFileBytes, bytes) != InputLimits::ReadResult::Ok)
    return false;
  text = DecodeDataFileText(bytes);
  bytes = QByteArray();  // the text alone from here on
  // Control characters other than line and page breaks mean a binary file, not an export.
  for (const QChar ch : std::as_const(text)) {
    const char16_t u = ch.unicode();
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A) {
      text.clear();
      return false;
    }
  }
  return true;
}

bool ReadInstrumentUtf8(const QString &path, QByteArray &text) {
  text.clear();
  QByteArray bytes;
  if (InputLimits::ReadRegularFile(path, MaxInstrumentFileBytes, bytes) != InputLimits::ReadResult::Ok)
    return false;
  text = DataFileTextUtf8(std::move(bytes));
  if (HoldsBinaryControls(std::string_view(text.constData(), size_t(text.size())))) {
    text.clear();
    return false;
  }
  return true;
}

bool ReadTextFileLines(const QString &path, QStringList &lines) {
  QString text;
  if (!ReadInstrumentText(path, text)) return false;
  lines.clear();
  ForEachTextLine(text, [&](int, QStringView line) {
    lines << line.toString();
    return true;
  });
  return true;
}

bool ImportNikonFiles(Workbook &book, const QStringList &paths) {
  // The reader drops every double quote of a line and splits it at commas; quotes never hold a
  // comma, so the fields are split first and lose their quotes one by one, mostly as views.
  std::string buffers[4];
  return ImportTextFiles(book, paths, [&](ImportSheet &out, int, int, std::string_view line) {
    if (ContainsWithoutQuotes(line, "Nom.")) return;
    // More than six fields: number, name, kind, nominal, tolerances, then the values.
    std::string_view f[6], values;
    bool hasValues = false;
    if (LeadingFieldsUtf8(line, ',', f, 6, values, hasValues) < 6 || !hasValues) return;
    const std::string_view name = TrimmedUtf8(Unquoted(f[1], buffers[0]));
    // Limits only matter for the first line of an item.
    ImportSheet::Slot *slot = out.findItem(name);
    if (!slot) {
      const ItemLimits lim =
          LimitsFromTolerances(FromUtf8(Unquoted(f[3], buffers[1])), FromUtf8(Unquoted(f[4], buffers[2])),
                               FromUtf8(Unquoted(f[5], buffers[3])));
      slot = &out.openItemUtf8(name, lim.target, lim.usl, lim.lsl);
    }
    // Every value between commas, empty ones too.
    for (size_t pos = 0;;) {
      if (out.overflowed()) break;
      const size_t comma = FindByte(values, ',', pos);
      const size_t end = comma == std::string_view::npos ? values.size() : comma;
      out.appendValueUtf8(*slot, TrimmedUtf8(Unquoted(values.substr(pos, end - pos), buffers[1])));
      if (comma == std::string_view::npos) break;
      pos = comma + 1;
    }
  });
}

bool ImportMicrovuFiles(Workbook &book, const QStringList &paths) {
  std::string buffer;
  return ImportTextFiles(book, paths, [&](ImportSheet &out, int, int, std::string_view raw) {
    const std::string_view line = WithoutQuotes(TrimmedUtf8(raw), buffer);
    std::string_view f[5], rest;
    bool hasRest = false;
    if (LeadingFieldsUtf8(line, '\t', f, 5, rest, hasRest) < 5) return;
    const std::string_view name = TrimmedUtf8(f[0]);
    ImportSheet::Slot *slot = out.findItem(name);
    if (!slot) {
      const ItemLimits lim = LimitsFromTolerances(FromUtf8(f[2]), FromUtf8(f[3]), FromUtf8(f[4]));
      slot = &out.openItemUtf8(name, lim.target, lim.usl, lim.lsl);
    }
    out.appendValueUtf8(*slot, TrimmedUtf8(f[1]));
  });
}

bool ImportMultimeterFiles(Workbook &book, const QStringList &paths) {
  std::string buffer;
  long long lines = 0;  // about how many lines the file holds
  int sizedFile = -1;
  return ImportTextFiles(
      book, paths,
      [&](ImportSheet &out, int fileIndex, int lineIndex, std::string_view line) {
        std::string_view field;
        if (!SecondStrictCommaField(line, buffer, field)) return;
        double v = 0;
        if (!ConvertNumberUtf8(field, v) || !std::isfinite(v * 1e9)) v = 0;
        // A file's readings fill one column, a line each: it is sized once, at its first reading.
        if (sizedFile != fileIndex && fileIndex < Sheet::MaxCols) {
          out.sheet().columnForWrite(fileIndex).reserve(int(std::min(lines + 4, ImportSheet::MaxCells)));
          sizedFile = fileIndex;
        }
        char text[ShortestTextMaxChars];
        out.putUtf8(fileIndex, lineIndex + 4, ShortestTextChars(v * 1000000000.0, text));
      },
      [&](std::string_view text) {
        // Line ends are LF, CR LF or CR; a mixed file is only under-counted (its column grows).
        lines = 1 + std::max(std::count(text.begin(), text.end(), '\n'),
                             std::count(text.begin(), text.end(), '\r'));
      });
}
