#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// A data-file import rule as the engine uses it. Positions are 1-based; an unset position holds
// MissingInt.
struct ImportRuleSettings {
  QString dataFormat;  // "txt", "xls", "xml", "htm" or empty (taken from each file's extension)
  QString sampleFile;
  bool tab = false, blank = false, comma = false, semicolon = false, other = false;
  QString otherValue;
  bool allAsOne = false;
  int textFlagIndex = 0;  // 0 none, 1 single quotes, 2 double quotes

  int titleRows = 0;
  int footerRows = 0;
  int recycleAreaRows = 1;
  QStringList invalidRows;     // expanded row list, as written
  QStringList shapeSpecItems;  // expanded item list, as written
  int itemAreaRows = 1;

  int itemNameCol1 = 1, itemNameRow1 = 1;
  int itemNameCol2, itemNameRow2;
  int testDataCol = 1, testDataRow = 1;
  int targetCol, targetRow;
  int uslCol, uslRow;
  int lslCol, lslRow;
  bool uslTol = true, lslTol = true;

  int itemAreaRowsShapeSpec;
  int itemNameColShapeSpec1, itemNameRowShapeSpec1;
  int itemNameColShapeSpec2, itemNameRowShapeSpec2;
  int testDataColShapeSpec, testDataRowShapeSpec;
  int uslColShapeSpec, uslRowShapeSpec;

  ImportRuleSettings();
  // The block lines that are dropped: distinct whole numbers from 1 to `blockRows`, ascending.
  std::vector<int> removedBlockRows(int blockRows) const;
};

// Reads a stored rule text with the import defaults. On a bad value shows "InvalidData" (or
// "WrongExpression" for a row list) and returns false.
bool ParseImportRule(const QString &ruleText, ImportRuleSettings &settings);

// A row list never expands beyond this many entries (a block of a data file is far shorter), so a
// hostile text cannot expand without bound.
inline constexpr long long MaxExpandedRows = 100000;

// "2-3,5" -> "2,3,5"; a range whose second bound is below the first gives nothing. False when a
// bound is not an integer, or (with `tooLong` set) when the list would name more than
// MaxExpandedRows rows.
bool ExpandRowList(const QString &text, QString &expanded, bool *tooLong = nullptr);
QString ExpandRowList(const QString &text);

// "txt", "xls" or "htm" from a file name's extension.
QString DataFormatFromExtension(const QString &path);

// The keys of a stored rule in the order the editor writes them.
const QStringList &ImportRuleKeyOrder();

// The rule store: section [DataFileImportRules] of the settings file.
inline constexpr const char *DataFileImportRulesSection = "DataFileImportRules";
QStringList DataFileImportRuleNames(const QString &iniFile);
// The stored value text; empty when there is no such rule.
QString DataFileImportRuleText(const QString &iniFile, const QString &name, bool *found = nullptr);

// Samples of rules live in one per-user folder and are named by file name only.
QString ImportSampleFolder();
// Full path of a stored sample name inside the sample folder; empty for a name with a folder part,
// "..", or any other character that could lead outside it.
QString ResolveImportSample(const QString &fileName);
