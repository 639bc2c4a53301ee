// Reading the transfer format's text files into a multi-header sheet.
#include <QDate>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTime>

#include "acquisition/aqdef.h"
#include "acquisition/importers.h"
#include "acquisition/importsheet.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/texts.h"
#include "workbook/workbook.h"

int KFieldNumber(QStringView line) {
  // Only the four characters after 'K' are read, so "K2002/3 Diameter" gives 2002 and leaves "/3
  // Diameter" to the caller; shorter lines or a non-digit give -1, which sends the line to the
  // compact-value parser.
  if (line.size() < 5 || line[0] != u'K') return -1;
  int n = 0;
  for (int i = 1; i < 5; ++i) {
    const char16_t c = line[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c - u'0');
  }
  return n;
}

int AqdefRecordKey(int field) {
  static const int keys[AqRecordFieldCount] = {4, 6, 8, 80, 81};
  // The table follows the enum's order, so AqBatch gives 6 and AqSubgroupInfo 81; a field outside
  // the enum gives -1.
  return field >= 0 && field < AqRecordFieldCount ? keys[field] : -1;
}

QString AqdefError::message() const {
  // The codes handled here carry no line; every other code is formatted below with the file and
  // the 1-based line.
  switch (code) {
    case None:
      return QString();
    case NotText:
      return FileOpFailedText(file);
    case NoValueFile:
      return LangText("AqdefNoValueFile").arg(file);
    case Nothing:
      return LangText("ImportFoundNothing");
    case TooLarge:
      return ImportTooLargeText();
    default:
      break;
  }
  // Indexed by the code itself: BadIndex is 2 and TooManyChars 6, and the two empty entries stand
  // for None and NotText, which return above.
  const char *keys[] = {
      "", "", "AqdefBadIndex", "AqdefBadCount", "AqdefBadValue", "AqdefBadAttribute", "AqdefTooManyChars"};
  return LangText(keys[code]).arg(file).arg(line);
}

namespace {
// Bytes 0x80-0x9F of Windows-1252; the rest of the upper half is Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Control characters a text of the format may hold: tab, line breaks, page break, end-of-file
// mark and the two separators of compact value lines.
bool AllowedControl(char16_t u) {
  return u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == 0x1A || u == 0x14 || u == 0x0F;
}

bool ParseIndex(QStringView text, long long max, long long &out) {
  // Zero is allowed because "/0" addresses every characteristic or the record as a whole.
  return InputLimits::ParseBoundedInt(text, 0, max, out);
}

// Two or four digits of a date part; -1 when not digits.
int Digits(QStringView s) {
  // Takes one to four digits, not only two or four; the callers check the length they need, and
  // QDate or QTime refuses values out of range.
  if (s.isEmpty() || s.size() > 4) return -1;
  int n = 0;
  for (QChar c : s) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c.unicode() - u'0');
  }
  return n;
}
}  // namespace

QString DecodeAqdefBytes(const QByteArray &bytes) {
  QByteArrayView b(bytes);
  // After a UTF-8 mark the rest still goes through the UTF-8 check below and may fall back to
  // Windows-1252; a UTF-16 mark decodes the rest with no fallback.
  if (b.startsWith("\xEF\xBB\xBF"))
    b = b.sliced(3);
  else if (b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF"))
    return QStringDecoder(b.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE)
        .decode(b.sliced(2));
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(b);
  if (!utf8.hasError()) return text;
  // The fallback gives exactly one character per byte, so the text is sized to the byte count and
  // written in place.
  text.resize(b.size());
  QChar *out = text.data();
  for (qsizetype i = 0; i < b.size(); ++i) {
    const uint8_t c = uint8_t(b[i]);
    // Bytes below 0x80 and from 0xA0 keep their own code point, as in Latin-1; only 0x80 to 0x9F
    // go through the table.
    out[i] = QChar(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
  }
  return text;
}

bool ReadAqdefText(const QString &path, QString &text) {
  text.clear();
  QByteArray bytes;
  // A failed read of any kind, whether the path is not a regular file or it exceeds
  // MaxInstrumentFileBytes, comes back as a plain false.
  if (InputLimits::ReadRegularFile(path, MaxInstrumentFileBytes, bytes) != InputLimits::ReadResult::Ok)
    return false;
  text = DecodeAqdefBytes(bytes);
  // The bytes are released before the scan, so the raw and the decoded copy are not both held
  // longer than the decoding needs.
  bytes = QByteArray();
  for (const QChar ch : std::as_const(text))
    if (ch.unicode() < 0x20 && !AllowedControl(ch.unicode())) {
      text.clear();
      return false;
    }
  return true;
}

QString AqdefDateToSheet(QStringView text) {
  const QStringView t = text.trimmed();
  // Date and time are separated by a slash after the year, or by a blank or 'T'.
  int y = -1, m = -1, d = -1;
  qsizetype at = 0;
  // Reads the digit run at `at`; with a stop character it also requires and skips that character,
  // so "05.03.24" takes "05." then "03." and leaves "24".
  auto part = [&](QChar stop) -> int {
    qsizetype j = at;
    while (j < t.size() && t[j].isDigit()) ++j;
    const int v = Digits(t.mid(at, j - at));
    if (v < 0 || (!stop.isNull() && (j >= t.size() || t[j] != stop))) return -1;
    at = j + (stop.isNull() ? 0 : 1);
    return v;
  };
  const qsizetype firstRun = [&] {
    qsizetype j = 0;
    while (j < t.size() && t[j].isDigit()) ++j;
    return j;
  }();
  // The year-first form is chosen only when the first digit run has exactly four digits followed
  // by '-'; "2024-03-05" takes it, "05.03.2024" takes the dotted form.
  if (firstRun == 4 && firstRun < t.size() && t[firstRun] == u'-') {
    y = part(u'-');
    m = part(u'-');
    d = part(QChar());
  } else {
    d = part(u'.');
    m = part(u'.');
    const qsizetype yStart = at;
    y = part(QChar());
    // A two-digit year is windowed: 24 becomes 2024 and 85 becomes 1985; a year of one or three
    // digits is refused.
    if (y >= 0 && at - yStart == 2)
      y += y < 70 ? 2000 : 1900;
    else if (y >= 0 && at - yStart != 4)
      y = -1;
  }
  if (y < 0 || m < 0 || d < 0) return QString();
  const QDate date(y, m, d);
  if (!date.isValid()) return QString();
  int hh = 0, mm = 0, ss = 0;
  if (at < t.size()) {
    // Whatever follows the date must start with '/', a blank or 'T'; further blanks are skipped,
    // so "05.03.24/ 14:30" reaches the hours.
    if (t[at] != u'/' && t[at] != u' ' && t[at] != u'T') return QString();
    ++at;
    while (at < t.size() && t[at] == u' ') ++at;
    hh = part(u':');
    const qsizetype save = at;
    mm = part(QChar());
    if (mm >= 0 && at < t.size() && t[at] == u':') {
      ++at;
      ss = part(QChar());
    }
    // Hours and minutes are required and seconds optional; any trailing text refuses the whole
    // value, and "05.03.24/ 14:30" yields "2024-03-05 14:30:00".
    if (hh < 0 || mm < 0 || ss < 0 || at != t.size() || at - save < 1) return QString();
  }
  const QTime time(hh, mm, ss);
  if (!time.isValid()) return QString();
  return QStringLiteral("%1 %2").arg(date.toString(QStringLiteral("yyyy-MM-dd")),
                                     time.toString(QStringLiteral("HH:mm:ss")));
}

bool AqdefParser::fail(AqdefError::Code code, int lineNo) {
  // Only the first failure is recorded, so the line that stopped parsing is the one reported; the
  // constant false lets callers write return fail(...).
  if (m_error.code == AqdefError::None) {
    m_error.code = code;
    m_error.file = m_file;
    m_error.line = lineNo;
  }
  return false;
}

AqdefBlock &AqdefParser::block() {
  // The first block is created on demand, so key lines before any K0100 still have a block to go
  // into.
  if (m_data.blocks.empty()) m_data.blocks.emplace_back();
  return m_data.blocks.back();
}

// Only the last block is filled, which is why closeBlock calls this before it resets m_allChars
// and finish calls it for the final block.
void AqdefParser::applyToAll() {
  if (m_data.blocks.empty()) return;
  const AqdefCharacteristic &all = m_allChars;
  // Fields given for all characteristics fill what a characteristic leaves empty.
  for (AqdefCharacteristic &c : m_data.blocks.back().chars)
    for (auto [field, value] : {std::pair{&c.number, &all.number},
                                {&c.description, &all.description},
                                {&c.nominal, &all.nominal},
                                {&c.lower, &all.lower},
                                {&c.upper, &all.upper},
                                {&c.unit, &all.unit},
                                {&c.type, &all.type}})
      if (field->isEmpty()) *field = *value;
}

bool AqdefParser::closeBlock(int lineNo) {
  applyToAll();
  // Every block holds a part at least, so the parts bound the blocks too.
  if (++m_totalParts > MaxAqdefParts) return fail(AqdefError::TooLarge, lineNo);
  m_data.blocks.emplace_back();
  m_declared = 0;
  m_part = 0;
  m_blockHasValues = false;
  m_keyRecordOpen = false;
  m_inRecord.clear();
  m_allChars = AqdefCharacteristic();
  return true;
}

AqdefCharacteristic *AqdefParser::charAt(long long index, int lineNo) {
  AqdefBlock &b = block();
  // An index beyond the K0100 count is TooManyChars; below 1, or any index while no count is
  // declared but under 1, is BadIndex.
  if (index < 1 || (m_declared > 0 && index > m_declared)) {
    fail(m_declared > 0 && index > m_declared ? AqdefError::TooManyChars : AqdefError::BadIndex, lineNo);
    return nullptr;
  }
  if (index > (long long)b.chars.size()) {
    long long cells = 0;
    const long long total = m_totalChars + index - (long long)b.chars.size();
    if (total > MaxAqdefCharacteristics ||
        !InputLimits::ProductWithin(index + AqRecordFieldCount, b.records, ImportSheet::MaxCells, cells)) {
      fail(AqdefError::TooLarge, lineNo);
      return nullptr;
    }
    const size_t from = b.chars.size();
    m_totalChars = total;
    b.chars.resize(size_t(index));
    // New characteristics belong to the part that was current when they first appeared.
    for (size_t i = from; i < b.chars.size(); ++i) b.chars[i].part = m_part;
    // While a key-form record is open, its flags grow with the characteristics so that keyLine can
    // index them.
    if (m_keyRecordOpen) m_inRecord.resize(b.chars.size(), 0);
  }
  return &b.chars[size_t(index - 1)];
}

bool AqdefParser::newRecord(int lineNo) {
  AqdefBlock &b = block();
  long long cells = 0;
  // The record's fields count as cells beside its values.
  if (!InputLimits::ProductWithin(b.records + 1LL, (long long)b.chars.size() + AqRecordFieldCount,
                                  ImportSheet::MaxCells, cells))
    return fail(AqdefError::TooLarge, lineNo);
  ++b.records;
  // A record counts as a value for block splitting even if no reading is later stored in it.
  m_blockHasValues = true;
  return true;
}

bool AqdefParser::setValue(AqdefCharacteristic &c, QStringView value, int lineNo) {
  const QStringView v = value.trimmed();
  // A blank value leaves the slot empty, which later means missing.
  if (v.isEmpty()) return true;
  double number = 0;
  // The number is only checked here; what is stored is the trimmed text as a view into the file's
  // text.
  if (!ConvertNumber(v.toString(), number)) return fail(AqdefError::BadValue, lineNo);
  const int r = block().records - 1;
  // Values grow only up to the current record; finish pads every characteristic to the block's
  // record count.
  if (c.values.size() < size_t(r + 1)) c.values.resize(size_t(r + 1));
  c.values[size_t(r)] = v;
  return true;
}

bool AqdefParser::setAttribute(AqdefCharacteristic &c, QStringView text, int lineNo) {
  const QStringView t = text.trimmed();
  if (t.isEmpty()) return true;
  long long a = 0;
  if (!InputLimits::ParseBoundedInt(t, 0, 65535, a)) return fail(AqdefError::BadAttribute, lineNo);
  // Zero attributes before the first nonzero one are not stored, so a characteristic with only
  // zeros keeps an empty list.
  if (a == 0 && c.attributes.empty()) return true;
  const int r = block().records - 1;
  if (c.attributes.size() < size_t(r + 1)) c.attributes.resize(size_t(r + 1), 0);
  c.attributes[size_t(r)] = uint16_t(a);
  return true;
}

void AqdefParser::setRecordField(int field, QStringView text) {
  const QStringView t = text.trimmed();
  if (t.isEmpty()) return;
  AqdefBlock &b = block();
  std::vector<QString> &f = b.fields[field];
  const int r = b.records - 1;
  if (f.size() < size_t(r + 1)) f.resize(size_t(r + 1));
  // The first non-blank text for a record wins; a later group or line giving the same field for
  // that record is ignored.
  if (f[size_t(r)].isEmpty()) f[size_t(r)] = t.toString();
}

bool AqdefParser::keyLine(int key, QStringView line, int lineNo) {
  // "Kdddd", an optional "/index", then the content after a blank.
  qsizetype at = 5;
  long long index = -1;
  if (at < line.size() && line[at] == u'/') {
    qsizetype end = at + 1;
    while (end < line.size() && line[end] != u' ' && line[end] != u'\t') ++end;
    if (!ParseIndex(line.mid(at + 1, end - at - 1), std::max(MaxAqdefCharacteristics, MaxAqdefParts), index))
      return fail(AqdefError::BadIndex, lineNo);
    at = end;
  }
  const QStringView content = line.mid(at).trimmed();
  if (key == 100) {
    AqdefBlock &b = block();
    // K0100 opens a new block only when the current one already holds characteristics or records,
    // so a repeated K0100 on an empty block just replaces the count.
    if ((!b.chars.empty() || m_blockHasValues) && !closeBlock(lineNo)) return false;
    long long n = 0;
    if (!InputLimits::ParseBoundedInt(content, 1, MaxAqdefCharacteristics, n))
      return fail(AqdefError::BadCount, lineNo);
    m_declared = n;
    return true;
  }
  if (key >= 1000 && key < 2000) {
    // Part fields after readings without a new K0100: the next part of a file of several.
    if (m_blockHasValues && index < 0 && key == 1001 && !closeBlock(lineNo)) return false;
    AqdefBlock &b = block();
    if (index > MaxAqdefParts) return fail(AqdefError::BadIndex, lineNo);
    // No index or "/0" keeps the current part; "/n" selects part n and makes it current for
    // characteristics that appear next.
    const int p = index >= 1 ? int(index - 1) : m_part;
    if (b.parts.size() < size_t(p + 1)) {
      m_totalParts += (long long)(p + 1) - (long long)b.parts.size();
      if (m_totalParts > MaxAqdefParts) return fail(AqdefError::TooLarge, lineNo);
      b.parts.resize(size_t(p + 1));
    }
    m_part = p;
    if (key == 1001) b.parts[size_t(p)].number = content.toString();
    if (key == 1002) b.parts[size_t(p)].title = content.toString();
    return true;
  }
  if (key >= 2000 && key < 3000) {
    // "/0" fills the block-wide defaults, no index means characteristic 1, and any K2xxx/n creates
    // characteristic n even when its key is not kept.
    AqdefCharacteristic *c = index == 0 ? &m_allChars : charAt(index < 0 ? 1 : index, lineNo);
    if (!c) return false;
    QString *field = nullptr;
    switch (key) {
      case 2001:
        field = &c->number;
        break;
      case 2002:
        field = &c->description;
        break;
      case 2004:
        field = &c->type;
        break;
      case 2101:
        field = &c->nominal;
        break;
      case 2110:
        field = &c->lower;
        break;
      case 2111:
        field = &c->upper;
        break;
      case 2142:
        field = &c->unit;
        break;
      default:
        break;
    }
    if (field) *field = content.toString();
    return true;
  }
  if (key >= 1 && key < 100) {
    int recordField = -1;
    for (int f = 0; f < AqRecordFieldCount; ++f)
      if (AqdefRecordKey(f) == key) recordField = f;
    // Keys under 100 other than K0001, K0002 and the five record keys are dropped before they can
    // create a characteristic.
    if (key != 1 && key != 2 && recordField < 0) return true;
    // A record field for all characteristics needs no characteristic.
    if (index == 0 && recordField >= 0) {
      // A "/0" record field opens a record when none is open but marks no characteristic, so a
      // value after it stays in the same record.
      if (!m_keyRecordOpen && !newRecord(lineNo)) return false;
      if (!m_keyRecordOpen) m_inRecord.assign(block().chars.size(), 0);
      m_keyRecordOpen = true;
      setRecordField(recordField, content);
      return true;
    }
    AqdefCharacteristic *c = charAt(index < 0 ? 1 : index, lineNo);
    if (!c) return false;
    const size_t i = size_t((index < 0 ? 1 : index) - 1);
    // A value for a characteristic that has one in the open record starts the next record.
    if (!m_keyRecordOpen || (key == 1 && m_inRecord[i])) {
      if (!newRecord(lineNo)) return false;
      m_inRecord.assign(block().chars.size(), 0);
      m_keyRecordOpen = true;
    }
    if (key == 1) {
      m_inRecord[i] = 1;
      return setValue(*c, content, lineNo);
    }
    if (key == 2) return setAttribute(*c, content, lineNo);
    setRecordField(recordField, content);
    return true;
  }
  return true;  // fields this reader does not keep
}

bool AqdefParser::compactLine(QStringView line, int lineNo) {
  // A compact line is always a record of its own, and key-form values after it start another.
  m_keyRecordOpen = false;
  if (!newRecord(lineNo)) return false;
  long long k = 0;
  for (QStringView group : line.tokenize(AqdefCharSep)) {
    // Groups are counted even when blank, so a group's position is its characteristic number;
    // blank groups create no characteristic.
    ++k;
    if (group.trimmed().isEmpty()) continue;
    AqdefCharacteristic *c = charAt(k, lineNo);
    if (!c) return false;
    QStringView f[7];
    const int n = LeadingFields(group, AqdefFieldSep, f, 7);
    if (!setValue(*c, f[0], lineNo)) return false;
    if (n > 1 && !setAttribute(*c, f[1], lineNo)) return false;
    // Group fields are value, attribute, time at position 2, batch at 4 and operator at 6;
    // positions 3 and 5 are read but not kept.
    if (n > 2) setRecordField(AqTime, f[2]);
    if (n > 4) setRecordField(AqBatch, f[4]);
    if (n > 6) setRecordField(AqOperator, f[6]);
  }
  return true;
}

bool AqdefParser::feed(QString owned, const QString &fileName) {
  m_file = fileName;
  // The readings stay views into the text, which the data keep.
  m_data.texts.push_back(std::move(owned));
  const QStringView text = m_data.texts.back();
  bool ok = true;
  ForEachTextLine(text, [&](int i, QStringView raw) {
    const QStringView line = raw.trimmed();
    // Blank lines and a lone end-of-file mark are skipped; line numbers passed on are 1-based.
    if (line.isEmpty() || (line.size() == 1 && line[0] == QChar(0x1A))) return true;
    const int key = KFieldNumber(line);
    ok = key >= 0 ? keyLine(key, line, i + 1) : compactLine(raw, i + 1);
    // Returning false stops the scan at the first line that fails.
    return ok;
  });
  return ok && m_error.code == AqdefError::None;
}

bool AqdefParser::finish(AqdefData &out) {
  if (m_error.code != AqdefError::None) return false;
  // The last block's "/0" defaults are applied here since no closeBlock follows it.
  applyToAll();
  long long kept = 0;
  for (AqdefBlock &b : m_data.blocks) {
    const size_t records = size_t(b.records);
    for (AqdefCharacteristic &c : b.chars) {
      // Characteristics with no value in the last records are padded with empty views, so every
      // characteristic has one slot per record.
      c.values.resize(records);
      if (!c.attributes.empty()) {
        c.attributes.resize(records, 0);
        bool any = false;
        for (size_t r = 0; r < records; ++r) {
          // Deleted (255) and invalid (256) values are left out.
          if (c.attributes[r] == 255 || c.attributes[r] == 256) {
            c.values[r] = QStringView();
            c.attributes[r] = 0;
          }
          // An attribute on an empty value is dropped, and the list is cleared when nothing
          // nonzero is left: attributes {0, 255} over three records pad to {0, 255, 0}, the second
          // value is cleared, and the list empties.
          if (c.values[r].isEmpty()) c.attributes[r] = 0;
          any = any || c.attributes[r] != 0;
        }
        if (!any) c.attributes.clear();
      }
      for (const QStringView v : c.values) kept += v.isEmpty() ? 0 : 1;
    }
    for (auto &f : b.fields)
      if (!f.empty()) f.resize(records);
    // A block without part lines gets one empty part, so AqdefToSheet can always read parts[0].
    if (b.parts.empty()) b.parts.resize(1);
  }
  if (kept == 0) {
    m_error.code = AqdefError::Nothing;
    m_error.file = m_file;
    return false;
  }
  m_data.values = kept;
  out = std::move(m_data);
  return true;
}

bool ReadAqdefFile(const QString &path, AqdefData &out, AqdefError &error) {
  AqdefParser parser;
  QStringList files{path};
  if (QFileInfo(path).suffix().compare(QLatin1String("dfd"), Qt::CaseInsensitive) == 0) {
    // Only the last three characters are replaced, keeping the dot: "a.dfd" or "a.DFD" looks for
    // "a.dfx" first, then "a.DFX".
    const QString base = path.left(path.size() - 3);
    const QString lower = base + "dfx", upper = base + "DFX";
    // The lower-case name is also chosen when it is a link whose target is missing.
    const QString values = QFileInfo::exists(lower) || QFileInfo(lower).isSymLink() ? lower
                           : QFileInfo::exists(upper)                               ? upper
                                                                                    : QString();
    if (values.isEmpty()) {
      error.code = AqdefError::NoValueFile;
      error.file = lower;
      return false;
    }
    // Both files go through the same parser in order, so the .dfd's characteristics and the .dfx's
    // readings land in the same blocks.
    files << values;
  }
  for (const QString &f : files) {
    QString text;
    if (!ReadAqdefText(f, text)) {
      // The error is reset first so that no field from an earlier use of `error` is left beside
      // NotText.
      error = AqdefError();
      error.code = AqdefError::NotText;
      error.file = f;
      return false;
    }
    // Messages name the file without its directory.
    if (!parser.feed(std::move(text), QFileInfo(f).fileName())) {
      error = parser.error();
      return false;
    }
  }
  if (!parser.finish(out)) {
    error = parser.error();
    return false;
  }
  return true;
}

namespace {
// Pads to four digits: 4 gives "K0004", 80 gives "K0080".
QString KeyText(int key) { return QStringLiteral("K%1").arg(key, 4, 10, QChar('0')); }

const char *kFieldLabels[AqRecordFieldCount] = {"AqdefTime", "AqdefBatch", "AqdefOperator", "AqdefSubgroup",
                                                "AqdefSubgroupInfo"};
}  // namespace

bool AqdefToSheet(const AqdefData &data, ImportSheet &out) {
  // Columns first, so that a file wider than a sheet is refused before anything is written.
  long long cols = 0;
  size_t parts = 0;
  for (const AqdefBlock &b : data.blocks) {
    // Parts are counted only in blocks with characteristics, matching the blocks laid out below;
    // with more than one, names carry the part number.
    parts += b.chars.empty() ? 0 : b.parts.size();
    for (const auto &f : b.fields) cols += f.empty() ? 0 : 1;
    // Each characteristic takes one column, plus one for its attributes when it has any.
    for (const AqdefCharacteristic &c : b.chars) cols += c.attributes.empty() ? 1 : 2;
  }
  if (cols > Sheet::MaxCols) return false;
  int col = 0;
  // Blocks are laid side by side, and each block's records start again at row 4.
  for (const AqdefBlock &b : data.blocks) {
    if (b.chars.empty()) continue;
    for (int f = 0; f < AqRecordFieldCount; ++f) {
      if (b.fields[f].empty()) continue;
      // Record-field columns take a label in row 0 and the key, such as "K0004", in row 1.
      out.putText(col, 0, LangText(kFieldLabels[f]));
      // A date and time is wider than a reading.
      if (f == AqTime) out.sheet().setColumnWidth(col, 2 * Sheet::DefaultColumnWidth);
      out.putText(col, 1, KeyText(AqdefRecordKey(f)));
      for (size_t r = 0; r < b.fields[f].size(); ++r) {
        const QString &t = b.fields[f][r];
        if (t.isEmpty()) continue;
        // A time that AqdefDateToSheet cannot read is kept as the file's text.
        const QString date = f == AqTime ? AqdefDateToSheet(t) : QString();
        out.putText(col, int(r) + 4, date.isEmpty() ? t : date);
      }
      ++col;
    }
    for (size_t i = 0; i < b.chars.size(); ++i) {
      const AqdefCharacteristic &c = b.chars[i];
      // The column name falls back from description to number to the 1-based position.
      QString name = !c.description.isEmpty() ? c.description
                     : !c.number.isEmpty()    ? c.number
                                              : QString::number(i + 1);
      // The part index is clamped to the block's last part.
      const AqdefPart &part = b.parts[size_t(std::min<int>(c.part, int(b.parts.size()) - 1))];
      if (parts > 1 && !part.number.isEmpty()) name = part.number + QStringLiteral(" / ") + name;
      // Rows 0 to 3 take the name, nominal, upper and lower limits; readings start at row 4.
      out.put(col, 0, name);
      if (!c.nominal.isEmpty()) out.put(col, 1, c.nominal);
      if (!c.upper.isEmpty()) out.put(col, 2, c.upper);
      if (!c.lower.isEmpty()) out.put(col, 3, c.lower);
      for (size_t r = 0; r < c.values.size(); ++r)
        if (!c.values[r].isEmpty()) out.put(col, int(r) + 4, c.values[r].toString());
      ++col;
      if (c.attributes.empty()) continue;
      out.putText(col, 0, LangText("AqdefAttribute"));
      // An attribute column carries K0002 in the key row.
      out.putText(col, 1, KeyText(2));
      for (size_t r = 0; r < c.attributes.size(); ++r)
        if (c.attributes[r]) out.putText(col, int(r) + 4, QString::number(c.attributes[r]));
      ++col;
    }
    // Checked after each block, so laying out stops at the first block that no longer fits.
    if (out.overflowed()) return false;
  }
  for (const AqdefBlock &b : data.blocks)
    if (!b.chars.empty()) {
      // Only the first block with characteristics gives its first part's number and title to the
      // sheet's settings.
      if (!b.parts[0].number.isEmpty())
        out.sheet().setAnalysisSetting(QStringLiteral("K1001"), b.parts[0].number);
      if (!b.parts[0].title.isEmpty())
        out.sheet().setAnalysisSetting(QStringLiteral("K1002"), b.parts[0].title);
      break;
    }
  return !out.overflowed();
}

bool ImportAqdefFile(Workbook &book, const QString &path) {
  BusyScope busy(LangText("ProcessingDataNow"));
  AqdefData data;
  AqdefError error;
  // Read errors are shown with their own message; a sheet that does not fit is shown as too large.
  if (!ReadAqdefFile(path, data, error)) {
    ShowInfo(error.message());
    return false;
  }
  ImportSheet out(SheetKinds::MultiTitle);
  out.deferStyles();
  out.sheet().setAddString(path);
  if (!AqdefToSheet(data, out)) {
    ShowImportTooLarge();
    return false;
  }
  CommitImportedSheet(book, out.take());
  // The precision is set only after the sheet has been committed.
  book.setPrecision(5);
  return true;
}
