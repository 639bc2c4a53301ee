#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

class Sheet;

// Positions of a template as the sheet labels them: "C" -> 2, "6" -> 5; empty, "-1", lower-case
// letters or anything else -> -1.
int ParseTemplatePosition(const QString &text);
// "b12" -> column 2, row 12 (1-based); missing parts default to 1.
void ParseCellRef(const QString &text, int &col, int &row);

// A stored template read with the builder's defaults.
struct TextColumnSpec {
  int from = 0;  // source column of the data sheet (0-based)
  bool exported = false, timeCol = false;
  int to = 0;  // destination on the item axis (0-based)
  QString timePeriodCell;
};
struct ExcelTemplateSettings {
  QString templateFile;
  bool horizontal = false;    // "H": samples across, items down
  bool specAsLimits = false;  // "S": limits themselves; "T": tolerances
  bool within = false;        // "W": within-subgroup capability
  int subgroupSize = 5;
  int stdDevBy = 1;  // 1 by range, 2 by standard deviation, 3 pooled
  std::vector<TextColumnSpec> textCols;
  int itemsPerPage = 1, samplesPerItem = 5, emptyAfterItems = 0, emptyAfterSamples = 0;
  int itemStart = 0;
  // Field-axis positions, -1 = not written.
  int itemName = 0, target = -1, usl = -1, lsl = -1, sampleStart = 0;
  int mean = -1, stdDev = -1, max = -1, min = -1, range = -1, ca = -1, cp = -1, cpk = -1;
  QString rawDataFileNameCell, subgroupSizeCell, stdDevByCell;
};
ExcelTemplateSettings ParseExcelTemplate(const QString &templateText);

// The size of a sheet of the form: cells beyond it are not written.
inline constexpr int FormColumns = 16384, FormRows = 1048576;
// Bounds of one report, checked before anything is laid out: pages (one sheet each), and the
// places of items x samples on them (each is visited, written or not).
inline constexpr long long MaxReportPages = 1000;
inline constexpr long long MaxReportPlaces = 2000000;

// One filled copy of the form: texts by (column, row), both 0-based on the sheet.
struct ReportPage {
  std::map<std::pair<int, int>, QString> cells;
  // False when the place lies outside the sheet or the text is empty.
  bool put(long long col, long long row, const QString &text) {
    if (col < 0 || row < 0 || col >= FormColumns || row >= FormRows || text.isEmpty()) return false;
    cells[{int(col), int(row)}] = text;
    return true;
  }
};
struct ReportPages {
  enum class Status { Ok, NoData, TooManyPages, TooManyPlaces, NothingPlaced };
  Status status = Status::Ok;
  std::vector<ReportPage> pages;
  int itemPages = 0, samplePages = 0;
  long long wanted = 0;  // pages or places asked for, when too many
  long long placed = 0;  // item names, readings, limits and statistics that landed on the form
};
// Splits the items and samples of a data sheet into pages of the template and fills each page's
// cells: names, samples, limits, statistics and capability per item, and the single cells. The
// raw name is the sheet's additional name (or "TempData"). Refuses (status, no pages) a sheet with
// no items or readings, more pages or places than the bounds above, and a template that places
// nothing of the data on its form.
ReportPages BuildReportPages(const Sheet &sheet, const ExcelTemplateSettings &t);

// "Form" + "(P3)", the name cut so that the whole stays within 31 characters.
QString ReportSheetName(const QString &formName, int page);

// The stores of the settings file.
inline constexpr const char *ExcelReportTemplatesSection = "ExcelReportTemplates";
inline constexpr const char *DataFileToExcelReportSection = "DataFileToExcelReport";
inline constexpr const char *PairSeparator = " ---> ";
QStringList ExcelReportTemplateNames(const QString &iniFile);
QString ExcelReportTemplateText(const QString &iniFile, const QString &name, bool *found = nullptr);
QStringList DataFileToExcelReportPairs(const QString &iniFile);

// Templates are kept in one per-user folder and named by file name only.
QString ExcelTemplateFolder();
// Full path of a stored template name inside the folder; empty for a name with a folder part or "..".
QString ResolveExcelTemplate(const QString &fileName);

// The file name of a saved report: the pattern's "%n" becomes a sequence number of two digits or
// more that follows the highest of the files of the same name already in `dir` and names no
// existing file, "%s" the raw name, "%t" the template's title and "%d" the date. Empty when no
// number is free.
QString MakeReportFileName(const QString &rawName, const QString &templateFile, const QString &dir,
                           const QString &pattern, const QDateTime &now = QDateTime::currentDateTime());
