#include "charts/seriescolours.h"

QColor SeriesColour(int index) {
  static const QColor table[SeriesColourCount] = {
      QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 128, 0),   QColor(255, 128, 0),
      QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 64, 0),  QColor(255, 0, 255),
      QColor(0, 0, 128),   QColor(128, 128, 0), QColor(0, 160, 255), QColor(255, 96, 160),
      QColor(96, 96, 96),  QColor(0, 200, 100), QColor(160, 0, 0)};
  return index >= 0 && index < SeriesColourCount ? table[index] : table[0];
}
