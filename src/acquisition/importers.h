#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <limits>

class Workbook;

// The fixed readers of instrument export files. Each lays its items into a new sheet that becomes
// active (the Delcam reader writes into the active sheet when that is a multi-header sheet), shows
// the busy window while it works, and reports a file it cannot read with "FileOpFailed", leaving
// the workbook unchanged. True when the workbook changed.
bool ImportDelcamFiles(Workbook &book, const QStringList &paths);
bool ImportOgpFile(Workbook &book, const QString &path);
bool ImportMitutoyoFile(Workbook &book, const QString &path);
bool ImportNikonFiles(Workbook &book, const QStringList &paths);
bool ImportMicrovuFiles(Workbook &book, const QStringList &paths);
bool ImportWxExcelFiles(Workbook &book, const QStringList &paths);
bool ImportSpecificExcelFiles(Workbook &book, const QStringList &paths);
bool ImportMultimeterFiles(Workbook &book, const QStringList &paths);
bool ImportAqdefFile(Workbook &book, const QString &path);  // acquisition/aqdef.h

// The readers by their command-line names: delcam, ogp, mitutoyo, nikon, microvu, wx,
// specific-excel, multimeter, aqdef.
enum class ImporterKind { Delcam, Ogp, Mitutoyo, Nikon, Microvu, Wx, SpecificExcel, Multimeter, Aqdef };
struct ImporterFacts {
  ImporterKind kind;
  const char *cliName;
  const char *action;  // the main window's command
  bool severalFiles;
  const char *filterKeys;  // language keys of the file filters; "*" entries are literal patterns
};
const ImporterFacts *FindImporter(const QString &cliName);
const ImporterFacts *ImporterTable(int *count);
bool RunImporter(ImporterKind kind, Workbook &book, const QStringList &paths);

// Splits at every comma; a field that starts with a double quote runs to its closing quote. Stops
// after `maxFields` fields (the rest of the line is then not split).
QStringList SplitStrictComma(QStringView line, int maxFields = std::numeric_limits<int>::max());

// Instrument export files larger than this are refused: a file's text is held whole while it is
// read (three bytes of memory per byte of file at most).
inline constexpr qint64 MaxInstrumentFileBytes = qint64(128) << 20;
// The text of a file (byte-order marks honoured, else UTF-8 or GB18030); false when unreadable.
// Special files (FIFOs, devices, folders), binary files and files over the size limit are
// unreadable too.
bool ReadInstrumentText(const QString &path, QString &text);
// The same as UTF-8 (DecodeDataFileText(bytes).toUtf8(); the file's own bytes when they are UTF-8).
bool ReadInstrumentUtf8(const QString &path, QByteArray &text);
// The same as separate lines.
bool ReadTextFileLines(const QString &path, QStringList &lines);
// Calls f(index, line) for each line of `text` (ended by CR LF, CR or LF) as a view into it, until
// f returns false.
template <class F>
void ForEachTextLine(QStringView text, F &&f) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  int index = 0;
  while (i < n) {
    qsizetype j = i;
    while (j < n && text[j] != u'\n' && text[j] != u'\r') ++j;
    if (!f(index++, text.mid(i, j - i))) return;
    if (j < n && text[j] == u'\r' && j + 1 < n && text[j + 1] == u'\n') ++j;
    i = j + 1;
  }
}
// The first `count` fields of `line` split at `sep`, into fields[0..]; `rest` receives what
// follows the separator after the last of them (a null view when none follows). Returns how many
// fields were found (at most count).
int LeadingFields(QStringView line, QChar sep, QStringView *fields, int count, QStringView *rest = nullptr);
