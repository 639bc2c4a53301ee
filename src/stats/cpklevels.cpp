/*
 * Builds capability grading levels from a settings text: either the built-in five levels with
 * language texts, or a level count, boundaries, conclusions and actions read as keyed values.
 * GradeLevel then maps a value to a level index through the ascending boundaries. CpkRangeTexts
 * turns boundary texts into the display rows of the ranges.
 */
#include "stats/cpklevels.h"

#include <QLocale>
#include <algorithm>

#include "app/language.h"
#include "app/texts.h"

namespace {

constexpr int kMinLevels = 2;
constexpr int kMaxLevels = 15;
constexpr int kDefaultLevels = 5;

// Returns 0 when neither conversion accepts the trimmed text. For example, "1,33" can pass through
// a comma-decimal locale, and "1.33" through the fallback conversion.
double BoundaryValue(const QString &text) {
  // The locale's conversion first (as the settings were written), then the program's own.
  bool ok = false;
  double v = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok) v = text.trimmed().toDouble(&ok);
  return ok ? v : 0.0;
}

}  // namespace

QStringList BuiltInCpkBoundaryTexts() { return {"0.67", "1.00", "1.33", "1.67"}; }

QStringList BuiltInCpkConclusionKeys() {
  return {"CpkPoor1", "CpkDeficient1", "CpkAlert1", "CpkGood1", "CpkExcellent1"};
}

QStringList BuiltInCpkActionKeys() {
  return {"CpkPoor2", "CpkDeficient2", "CpkAlert2", "CpkGood2", "CpkExcellent2"};
}

bool CpkLevelsAreBuiltIn(const QString &text) {
  // "Y" is passed as the fallback, so an absent Default key also counts as built-in.
  return text.trimmed().isEmpty() || GetKeyValue(text, "Default", "Y") == QLatin1String("Y");
}

int CpkLevelCount(const QString &text) {
  bool ok = false;
  // Reading as long long lets a very large count still clamp to 15 rather than fail. For example,
  // "20" gives 15, "1" gives 2 and "abc" gives 5.
  const long long count = GetKeyValue(text, "LevelCount", "5").trimmed().toLongLong(&ok);
  if (!ok) return kDefaultLevels;
  return int(std::max<long long>(kMinLevels, std::min<long long>(kMaxLevels, count)));
}

QStringList CpkRangeTexts(const QStringList &boundaryTexts) {
  const int levels = int(boundaryTexts.size()) + 1;
  QStringList out;
  for (int i = 0; i < levels; ++i) {
    // The last row only uses the boundary before it. Every other row also needs its own boundary.
    const bool needsOwn = i < levels - 1;
    if ((needsOwn && boundaryTexts[i].trimmed().isEmpty()) ||
        (i > 0 && boundaryTexts[i - 1].trimmed().isEmpty())) {
      // An empty boundary clears its row and every row after it.
      while (out.size() < levels) out << QString();
      break;
    }
    // For {"0.67", "1.00"} the rows are " Cpk < 0.67", "0.67 <= Cpk < 1.00" and " Cpk >= 1.00".
    if (i == 0)
      out << QLatin1String(" Cpk < ") + boundaryTexts[0];
    else if (i == levels - 1)
      out << QLatin1String(" Cpk >= ") + boundaryTexts[i - 1];
    else
      out << boundaryTexts[i - 1] + QLatin1String(" <= Cpk < ") + boundaryTexts[i];
  }
  return out;
}

int GradeLevel(const std::vector<double> &b, double value) {
  // With the boundaries 0.67, 1.00, 1.33 and 1.67, a value of 0.5 gives 0, 1.2 gives 2 and 1.67
  // gives 4.
  if (b.empty() || value < b.front()) return 0;
  if (value >= b.back()) return int(b.size());
  for (std::size_t j = 1; j < b.size(); ++j) {
    if (b[j - 1] <= value && value < b[j]) return int(j);
  }
  return 0;
}

CpkLevels::CpkLevels() { SetCpkLevels(QString()); }

void CpkLevels::SetCpkLevels(const QString &text) {
  m_text = text;
  m_builtIn = CpkLevelsAreBuiltIn(text);
  // Levels from an earlier text would otherwise stay behind the new ones.
  m_boundaries.clear();
  m_conclusions.clear();
  m_actions.clear();
  if (m_builtIn) {
    // The built-in texts use a dot, so the plain conversion reads them.
    for (const QString &b : BuiltInCpkBoundaryTexts()) m_boundaries.push_back(b.toDouble());
    for (const QString &key : BuiltInCpkConclusionKeys()) m_conclusions << LangText(key);
    for (const QString &key : BuiltInCpkActionKeys()) m_actions << LangText(key);
    return;
  }
  const int levels = CpkLevelCount(text);
  // L levels need L-1 boundaries, Limit0 to Limit(L-2), each defaulting to "0.0".
  for (int i = 0; i < levels - 1; ++i)
    m_boundaries.push_back(BoundaryValue(GetKeyValue(text, QString("Limit%1").arg(i), "0.0")));
  for (int i = 0; i < levels; ++i) {
    m_conclusions << GetKeyValue(text, QString("Conclusion%1").arg(i));
    m_actions << GetKeyValue(text, QString("Action%1").arg(i));
  }
}

// Qualified with :: so the call reaches the free function and not this member.
int CpkLevels::GradeLevel(double value) const { return ::GradeLevel(m_boundaries, value); }
