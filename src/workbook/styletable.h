#pragma once
#include <QHash>
#include <QVector>
#include <cstdint>

#include "workbook/cellstyle.h"

// Every distinct cell style, shared by all sheets of the process; cells hold a 16-bit index.
// Index 0 is the default style. The table only grows; when it is full, new styles fall back to
// the nearest thing available (the default), which costs formatting, never data.
class StyleTable {
 public:
  static StyleTable &instance();

  const CellStyle &style(uint16_t index) const;
  uint16_t intern(const CellStyle &style);
  int count() const { return m_styles.size(); }

  // Derived styles, cached: `base` with one attribute changed.
  uint16_t withFontColour(uint16_t base, int8_t colour);
  uint16_t withNumberFormat(uint16_t base, int16_t format);
  uint16_t withHAlign(uint16_t base, int8_t align);

 private:
  StyleTable();
  QVector<CellStyle> m_styles;
  QHash<CellStyle, uint16_t> m_index;
  QHash<quint64, uint16_t> m_derived;
};
