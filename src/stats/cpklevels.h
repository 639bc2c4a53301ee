#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// Capability grading levels: L levels separated by L-1 ascending boundaries, each level with a
// conclusion and an action. They are stored as a comma text of name=value pairs ("Default",
// "LevelCount", "Limit<i>", "Conclusion<i>", "Action<i>"); an empty text or Default=Y means the
// five built-in levels with the boundaries 0.67, 1.00, 1.33, 1.67.
class CpkLevels {
 public:
  CpkLevels();  // the built-in levels

  // Keeps the text and builds the levels from it. Absent keys take their defaults; a level
  // count that is not an integer of 2..15 counts as 5 (clamped into 2..15 when out of range);
  // a boundary that is not a number counts as 0.
  void SetCpkLevels(const QString &text);
  // Level index of a value: below the first boundary 0, from the last boundary on L-1; a
  // missing value (-999999999) therefore falls into level 0.
  int GradeLevel(double value) const;

  const QString &text() const { return m_text; }
  bool isBuiltIn() const { return m_builtIn; }
  int levelCount() const { return int(m_conclusions.size()); }
  const std::vector<double> &boundaries() const { return m_boundaries; }
  const QStringList &conclusions() const { return m_conclusions; }
  const QStringList &actions() const { return m_actions; }

 private:
  QString m_text;
  bool m_builtIn = true;
  std::vector<double> m_boundaries;
  QStringList m_conclusions;
  QStringList m_actions;
};

// Level of value among ascending boundaries b(0) .. b(L-2).
int GradeLevel(const std::vector<double> &boundaries, double value);

// Built-in levels: boundary texts ("0.67", "1.00", "1.33", "1.67") and the language keys of their
// conclusions ("CpkPoor1" ...) and actions ("CpkPoor2" ...).
QStringList BuiltInCpkBoundaryTexts();
QStringList BuiltInCpkConclusionKeys();
QStringList BuiltInCpkActionKeys();

// Range texts for L = boundaries + 1 levels: " Cpk < b0", "b(i-1) <= Cpk < b(i)", " Cpk >= b(L-2)".
// From the first empty boundary on, the rows that need it (and all later ones) are empty.
QStringList CpkRangeTexts(const QStringList &boundaryTexts);

// Level count of a grading-level text: "LevelCount" (default 5) kept within 2..15.
int CpkLevelCount(const QString &text);
// True when the text asks for the built-in levels (empty, or Default absent or "Y").
bool CpkLevelsAreBuiltIn(const QString &text);
