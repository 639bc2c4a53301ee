#include "workbook/columnreaders.h"

#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "workbook/sheet.h"

namespace {
// Shared walk of ReadColumnNumbers / ReadColumnIntegers.
template <class T, class Test, class Convert>
bool ReadColumn(const Sheet &sheet, int col, const QString &signRule, std::vector<T> &values, Test isValid,
                Convert convert, const char *notValidKey) {
  values.clear();
  const int last = sheet.usedRowCount();
  for (int row = sheet.frozenRowCount(); row < last; ++row) {
    const QString t = sheet.text(col, row).trimmed();
    if (t.isEmpty()) continue;
    if (!isValid(t)) {
      ShowInfo(LangText(notValidKey));
      return false;
    }
    const T v = convert(t);
    if (signRule == "+" && !(v > 0)) {
      ShowInfo(LangText("MustBeZeroU"));
      return false;
    }
    if (signRule == "0+" && !(v >= 0)) {
      ShowInfo(LangText("MustBeZeroAndU"));
      return false;
    }
    values.push_back(v);
  }
  return true;
}

double CellNumber(const Sheet &sheet, int col, int row) {
  return TextToFloatOrMissing(sheet.text(col, row).trimmed());
}
}  // namespace

bool ReadColumnNumbers(const Sheet &sheet, int col, const QString &signRule, std::vector<double> &values) {
  return ReadColumn<double>(
      sheet, col, signRule, values, [](const QString &t) { return IsNumericText(t); },
      [](const QString &t) { return TextToFloatOrMissing(t); }, "MustBeNumeric");
}

bool ReadColumnIntegers(const Sheet &sheet, int col, const QString &signRule, std::vector<int> &values) {
  return ReadColumn<int>(
      sheet, col, signRule, values,
      [](const QString &t) { return IsIntegerText(t) && TextToIntOrMissing(t) != MissingInt; },
      [](const QString &t) { return TextToIntOrMissing(t); }, "MustBeInteger");
}

QStringList ReadColumnTexts(const Sheet &sheet, int col) {
  QStringList out;
  const int last = sheet.usedRowCount();
  for (int row = sheet.frozenRowCount(); row < last; ++row) {
    const QString t = sheet.text(col, row);
    if (!t.isEmpty()) out.append(t);
  }
  return out;
}

std::vector<double> ReadRowsOfColumns(const Sheet &sheet, const QVector<int> &cols) {
  std::vector<double> out;
  if (cols.isEmpty()) return out;
  const int last = sheet.usedRowCount();
  for (int row = sheet.frozenRowCount(); row < last; ++row) {
    bool allEmpty = true;
    for (int c : cols)
      if (!sheet.text(c, row).trimmed().isEmpty()) {
        allEmpty = false;
        break;
      }
    if (allEmpty) break;
    for (int c : cols) out.push_back(CellNumber(sheet, c, row));
  }
  return out;
}

std::vector<double> ReadColumnsAsSubgroups(const Sheet &sheet, const QVector<int> &cols, int &n) {
  n = 0;
  std::vector<double> out;
  if (cols.isEmpty()) return out;
  const int first = sheet.frozenRowCount();
  const int last = sheet.usedRowCount();
  while (first + n < last && !sheet.text(cols[0], first + n).trimmed().isEmpty()) ++n;
  out.reserve(size_t(n) * size_t(cols.size()));
  for (int c : cols)
    for (int i = 0; i < n; ++i) out.push_back(CellNumber(sheet, c, first + i));
  return out;
}
