// Delcam description (.dfd) and value (.dfx) files, and OGP report (.prt) files.
#include <QFileInfo>

#include "acquisition/aqdef.h"
#include "acquisition/importarrange.h"
#include "acquisition/importdatalines.h"
#include "acquisition/importers.h"
#include "acquisition/importsheet.h"
#include "app/csvrowreader.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/texts.h"
#include "workbook/cellrules.h"
#include "workbook/workbook.h"

namespace {
struct Characteristic {
  QString name, nominal, upper, lower, value;
};

// Characteristics one import may read: each writes five cells, and a part has a few hundred.
constexpr long long MaxDelcamCharacteristics = 1 << 18;

enum class DelcamRead { Ok, Unreadable, TooLarge };

// One description file with its value file. A file without a value file gives nothing; a value
// file that is no regular file (a FIFO, a device) or too large makes the file unreadable.
// `room` is how many characteristics may still be read.
DelcamRead ReadDelcamFile(const QString &path, std::vector<Characteristic> &out, long long room) {
  QString description;
  if (path.size() < 3 || !ReadInstrumentText(path, description)) return DelcamRead::Unreadable;
  const QString valuePath = path.left(path.size() - 3) + "dfx";
  const QFileInfo valueInfo(valuePath);
  if (!valueInfo.exists() && !valueInfo.isSymLink()) return DelcamRead::Ok;
  QByteArray valueBytes;
  if (InputLimits::ReadRegularFile(valuePath, MaxInstrumentFileBytes, valueBytes) !=
      InputLimits::ReadResult::Ok)
    return DelcamRead::Unreadable;
  const size_t first = out.size();
  int k = -1;
  Characteristic cur;
  bool tooMany = false;
  auto flush = [&] {
    if (k >= 0) out.push_back(cur);
  };
  ForEachTextLine(description, [&](int, QStringView line) {
    const int key = KFieldNumber(line);
    if (key == 2002) {
      flush();
      if (++k >= room) {
        tooMany = true;
        return false;
      }
      cur = Characteristic();
      QStringList fields = SplitCsvRow(line.toString());
      if (!fields.isEmpty()) fields.removeFirst();
      cur.name = fields.join(' ');
      return true;
    }
    if (line.startsWith(u"K5")) return false;
    if (key != 2101 && key != 2110 && key != 2111) return true;
    const QStringList fields = CsvRowReader(line).take(2);
    const QString second = fields.size() > 1 ? fields[1] : QString();
    if (key == 2101) cur.nominal = second;
    if (key == 2110) cur.lower = second;
    if (key == 2111) cur.upper = second;
    return true;
  });
  if (tooMany) return DelcamRead::TooLarge;
  flush();
  // Token k of the value file is the value of characteristic k; later tokens are never needed.
  const int count = int(out.size() - first);
  const QString values = DecodeDataFileText(valueBytes);
  const QStringList tokens =
      CsvRowReader(QStringView(values).sliced(std::min<qsizetype>(6, values.size()))).take(count);
  for (int i = 0; i < count && i < tokens.size(); ++i) out[first + size_t(i)].value = tokens[i].trimmed();
  return DelcamRead::Ok;
}

// Writes the characteristics into `sheet`: columns by name (known names first), rows 0-3 name and
// limits, the value into the first empty row at or below row 4. Each column's first free row is
// remembered, so a column is walked down once however many characteristics it takes. The header
// rows get the column's last characteristic once at the end: writing a limit recolours the whole
// column, and the colours then are those that writing every characteristic in turn would leave.
void WriteCharacteristics(Sheet &sheet, const std::vector<std::vector<Characteristic>> &read,
                          const std::vector<int> &cols, int colCount) {
  std::vector<int> firstFree(size_t(colCount), 4);
  std::vector<const Characteristic *> last(size_t(colCount), nullptr);
  size_t n = 0;
  for (const auto &chars : read)
    for (const Characteristic &ch : chars) {
      const int col = cols[n++];
      int &row = firstFree[size_t(col)];
      while (!sheet.isEmptyCell(col, row) && row < Sheet::MaxRows - 1) ++row;
      PutCellValue(sheet, col, row, ch.value);
      last[size_t(col)] = &ch;
    }
  for (int col = 0; col < colCount; ++col)
    if (const Characteristic *ch = last[size_t(col)]) {
      PutCellValue(sheet, col, 0, ch->name);
      PutCellValue(sheet, col, 1, ch->nominal);
      PutCellValue(sheet, col, 2, ch->upper);
      PutCellValue(sheet, col, 3, ch->lower);
    }
}
}  // namespace

bool ImportDelcamFiles(Workbook &book, const QStringList &paths) {
  QStringList files = paths;
  files.removeIf([](const QString &f) { return f.trimmed().isEmpty(); });
  if (files.size() > 1) {
    const ArrangedFiles arranged = ArrangeFiles(files);
    if (!arranged.ok) return false;
    files = arranged.files;
  }
  if (files.isEmpty()) return false;
  BusyScope busy(LangText("ProcessingDataNow"));
  // Every file is read before the first cell is written, so that a bad file changes nothing.
  std::vector<std::vector<Characteristic>> read(size_t(files.size()));
  long long room = MaxDelcamCharacteristics;
  for (int i = 0; i < files.size(); ++i) {
    switch (ReadDelcamFile(files[i], read[size_t(i)], room)) {
      case DelcamRead::Ok:
        break;
      case DelcamRead::Unreadable:
        ShowInfo(FileOpFailedText(files[i]));
        return false;
      case DelcamRead::TooLarge:
        ShowImportTooLarge();
        return false;
    }
    room -= (long long)read[size_t(i)].size();
  }
  // Items with their limits belong in a multi-header sheet: the active one when it is one, else a
  // new one (a single-header sheet would take nominal and limits for readings).
  Sheet *active = book.activeSheet();
  const bool intoActive = active && IsMultiHeaderSheet(*active);
  QHash<QString, int> known;
  int usedCols = 0;
  if (intoActive) {
    usedCols = active->usedColCount();
    for (int c = 0; c < usedCols; ++c) {
      const QString name = active->text(c, 0);
      if (!known.contains(name)) known.insert(name, c);
    }
  }
  // Columns first, so that data beyond the sheet's width are refused before anything is written.
  int nextCol = usedCols;
  std::vector<int> cols;
  for (const auto &chars : read)
    for (const Characteristic &ch : chars) {
      auto it = known.find(ch.name);
      if (it == known.end()) {
        if (nextCol >= Sheet::MaxCols) {
          ShowImportTooLarge();
          return false;
        }
        it = known.insert(ch.name, nextCol++);
      }
      cols.push_back(*it);
    }
  if (cols.empty()) return ImportFoundNothing();
  if (intoActive) {
    EditScope scope(&book);
    WriteCharacteristics(*active, read, cols, nextCol);
    return true;
  }
  ImportSheet out(SheetKinds::MultiTitle);
  WriteCharacteristics(out.sheet(), read, cols, nextCol);
  CommitImportedSheet(book, out.take());
  return true;
}

namespace {
// How many comma-text fields a line has, and its last one, without holding the line split.
int CountFieldsKeepLast(const QString &line, QString &last) {
  last.clear();
  CsvRowReader reader(line);
  QString field;
  int n = 0;
  while (reader.next(field)) {
    last = field;
    if (n < std::numeric_limits<int>::max()) ++n;
  }
  return n;
}
}  // namespace

bool ImportOgpFile(Workbook &book, const QString &path) {
  BusyScope busy(LangText("ProcessingDataNow"));
  QString text;
  if (!ReadInstrumentText(path, text)) {
    ShowInfo(FileOpFailedText(path));
    return false;
  }
  ImportSheet out(QStringLiteral("OGP"));
  Sheet &sheet = out.sheet();
  sheet.setAddString(path);
  const char *labels[] = {"Items", "Target", "USL", "LSL"};
  for (int r = 0; r < 4; ++r) out.putText(0, r, LangText(labels[r]));
  struct Feature {
    int col;
    int count;
  };
  QHash<QString, Feature> features;
  // A "Step" line names a feature whose values are on the line after it: the step waits for the
  // next kept line (or the end of the file).
  bool stepPending = false;
  QString stepName;
  auto takeStep = [&](const QString &next) {
    QString last;
    const int fields = next.isNull() ? 0 : CountFieldsKeepLast(next, last);
    auto it = features.find(stepName);
    if (it == features.end()) {
      const int c = std::max(1, out.usedCols());
      features.insert(stepName, Feature{c, 0});
      out.putText(c, 0, stepName);
      if (fields > 2) out.putText(c, 4, last);
    } else {
      it->count += 1;
      out.putText(it->col, it->count + 4, last);
    }
    stepPending = false;
  };
  ForEachTextLine(text, [&](int, QStringView raw) {
    const QStringView t = raw.trimmed();
    if (t.isEmpty() || t == u":BEGIN" || t == u":END") return true;
    const QString line = t.toString();
    if (stepPending) takeStep(line);
    const QStringList f = CsvRowReader(line).take(4);
    if (!f.isEmpty() && f[0].trimmed() == u"Step") {
      stepPending = true;
      stepName = f.size() > 3 ? f[3] : QString();
    }
    return !out.overflowed();
  });
  if (stepPending && !out.overflowed()) takeStep(QString());
  if (out.overflowed()) {
    ShowImportTooLarge();
    return false;
  }
  if (features.isEmpty()) return ImportFoundNothing();
  const QString sample = LangText("Sample");
  const int lastRow = sheet.usedRowCount();
  for (int r = 4; r < lastRow; ++r) out.putText(0, r, QStringLiteral("%1 %2").arg(sample).arg(r - 3));
  if (out.overflowed()) {
    ShowImportTooLarge();
    return false;
  }
  CommitImportedSheet(book, out.take());
  book.setPrecision(5);
  return true;
}
