#pragma once
#include <QString>

class Workbook;
struct CopyDataMessage;

// The three-field rule of the copy-data feed. With c0 the feed's first column (0-based) and r the
// feed's next row, on the active sheet:
//   field 0 writes to (c0, r) when not empty;
//   field 1 writes to (c0 + 1, r) when value 0 is not empty, else to (c0, r);
//   field 2 writes to (c0 + k, r), k = non-empty values among 0 and 1, then r advances.
// Values are trimmed; each field remembers its latest value.
class TCopyDataFeed {
 public:
  // False (nothing written, the row kept) without a workbook or an active sheet.
  bool Apply(Workbook *book, const CopyDataMessage &message);
  QString value(int field) const { return field >= 0 && field < 3 ? m_values[field] : QString(); }
  void clearValues();

 private:
  QString m_values[3];
};
