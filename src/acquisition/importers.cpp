// The instrument readers that take text files, and the table of all readers.
#include "acquisition/importers.h"

#include <cmath>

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
template <class PerLine>
bool ImportTextFiles(Workbook &book, const QStringList &paths, PerLine perLine) {
  BusyScope busy(LangText("ProcessingDataNow"));
  ImportSheet out(SheetKinds::MultiTitle);
  out.deferStyles();
  int fileIndex = 0;
  for (const QString &path : paths) {
    if (path.trimmed().isEmpty()) continue;
    QString text;
    if (!ReadInstrumentText(path, text)) {
      ShowInfo(FileOpFailedText(path));
      return false;
    }
    out.sheet().setAddString(path);
    ForEachTextLine(text, [&](int i, QStringView line) {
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
QStringView WithoutQuotes(QStringView line, QString &buffer) {
  if (!line.contains(u'"')) return line;
  buffer = line.toString();
  buffer.remove(u'"');
  return buffer;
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
  return ImportTextFiles(book, paths, [](ImportSheet &out, int, int, QStringView raw) {
    QString buffer;
    const QStringView line = WithoutQuotes(raw, buffer);
    if (line.contains(QLatin1String("Nom."))) return;
    // More than six fields: number, name, kind, nominal, tolerances, then the values.
    QStringView f[6], values;
    if (LeadingFields(line, u',', f, 6, &values) < 6 || values.isNull()) return;
    const QString name = f[1].trimmed().toString();
    // Limits only matter for the first line of an item.
    const ItemLimits lim = out.hasItem(name)
                               ? ItemLimits()
                               : LimitsFromTolerances(f[3].toString(), f[4].toString(), f[5].toString());
    ImportSheet::Slot &slot = out.openItem(name, lim.target, lim.usl, lim.lsl);
    for (QStringView v : values.tokenize(u',')) {
      if (out.overflowed()) break;
      out.appendValue(slot, v.trimmed());
    }
  });
}

bool ImportMicrovuFiles(Workbook &book, const QStringList &paths) {
  return ImportTextFiles(book, paths, [](ImportSheet &out, int, int, QStringView raw) {
    QString buffer;
    const QStringView line = WithoutQuotes(raw.trimmed(), buffer);
    QStringView f[5];
    if (LeadingFields(line, u'\t', f, 5) < 5) return;
    const QString name = f[0].trimmed().toString();
    const ItemLimits lim = out.hasItem(name)
                               ? ItemLimits()
                               : LimitsFromTolerances(f[2].toString(), f[3].toString(), f[4].toString());
    out.placeItemValue(name, lim.target, lim.usl, lim.lsl, {f[1].trimmed().toString()});
  });
}

bool ImportMultimeterFiles(Workbook &book, const QStringList &paths) {
  return ImportTextFiles(book, paths, [](ImportSheet &out, int fileIndex, int lineIndex, QStringView line) {
    const QStringList f = SplitStrictComma(line, 2);
    if (f.size() < 2) return;
    double v = 0;
    if (!ConvertNumber(f[1], v) || !std::isfinite(v * 1e9)) v = 0;
    out.put(fileIndex, lineIndex + 4, ShortestText(v * 1000000000.0));
  });
}
