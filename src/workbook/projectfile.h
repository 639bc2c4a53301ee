#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Sheet;
class Workbook;

// Carried lines of the last opened project: written back unchanged on every save.
QStringList &CarriedLines();

// Line level: scrambles every line and writes header, attribute, carried and data lines in
// the file's layout (atomically). False when writing fails; no message.
bool WriteProjectLines(const QString &path, const QString &header, const QStringList &attributeLines,
                       const QStringList &dataLines, const QStringList &carriedLines,
                       const QString &encoding = QString());
// Reads and unscrambles; false when the file cannot be read or its counts disagree with its lines.
bool ReadProjectLines(const QString &path, QString &header, QStringList &attributeLines,
                      QStringList &dataLines, QStringList &carriedLines);

// The encoding a save of this workbook uses: the one its project file was read in, otherwise the
// setting ProjectFileEncoding ("UTF-8", or "GB18030" for readers that expect the Chinese code page).
QString ProjectEncodingFor(const Workbook &book);

// Whole workbooks, with the busy window and messages ("SaveFileFailed", "FileOpFailed").
// A failed save leaves the old file untouched; a failed open leaves the workbook as it was.
bool SaveProject(const Workbook &book, const QString &path);
bool OpenProject(Workbook &book, const QString &path);
// The bytes SaveProject would write, built in memory without messages (recovery copies).
bool EncodeProject(const Workbook &book, QByteArray &out);

// The loader behind OpenProject, without messages: sheets are built detached.
struct ProjectContents {
  std::vector<std::unique_ptr<Sheet>> sheets;
  int activeIndex = 0;
  QStringList carriedLines;
  QString encoding;  // as ProjectFileReader::encoding()
  QString reason;    // why the file was refused, when more can be said than that it was
};
bool LoadProjectFile(const QString &path, ProjectContents &out);

// Cells a loader may create for a file of this size: dense files need about one cell per byte,
// sparse ones get a fixed floor. Beyond it a file is refused rather than exhausting memory.
long long LoaderCellBudget(qint64 fileSize);
// The style rules of PutCellValue applied to every loaded cell in one pass, with the final limits
// (equivalent to writing the cells in row order).
void StyleLoadedSheet(Sheet &sheet, int cols);
