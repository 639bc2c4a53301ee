#pragma once
#include <QPair>
#include <QString>
#include <QVector>

class Workbook;

// Where collected readings go next: "AutoDataDir" ("H" horizontal, else vertical) and
// "AutoDataSamples" (readings per line; 0 never wraps), read once when collection starts.
struct AutoDataSettings {
  bool horizontal = false;
  int samples = 0;
  static AutoDataSettings FromAppSettings();
};

// Writes one reading into the active cell of the active sheet and moves the active cell on, as one
// undo step; marks the workbook modified and refreshes the status texts. A reading that is not
// one number is dropped: false, and nothing changes.
bool PlaceComReading(Workbook &book, const QString &values, const AutoDataSettings &dir);

// Readings of several characteristics side by side in the active sheet: each characteristic has its
// own column — the one whose title (first row) names it, else the next column to the right of those
// in use, the first one being the active column — and each reading goes below the column's last.
// `limit` bounds how many characteristics one run may open (a publisher naming a new one per
// message must not fill the sheet with columns).
class CharacteristicColumns {
 public:
  explicit CharacteristicColumns(int limit = 256) : m_limit(limit) {}
  // False, and nothing changes, for a value that is not one number, a characteristic over the limit
  // or a sheet without room. `col` receives the column written.
  bool place(Workbook &book, const QString &characteristic, const QString &value, int *col = nullptr);
  int columnCount() const { return m_columns.size(); }

 private:
  struct Slot {
    int col, row;
  };
  int m_limit;
  QVector<QPair<QString, Slot>> m_columns;
  int m_nextFree = -1;
};
