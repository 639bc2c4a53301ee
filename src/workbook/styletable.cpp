#include "workbook/styletable.h"

StyleTable &StyleTable::instance() {
  static StyleTable table;
  return table;
}

StyleTable::StyleTable() {
  m_styles.append(CellStyle());
  m_index.insert(CellStyle(), 0);
}

const CellStyle &StyleTable::style(uint16_t index) const {
  return index < m_styles.size() ? m_styles[index] : m_styles[0];
}

uint16_t StyleTable::intern(const CellStyle &style) {
  auto it = m_index.constFind(style);
  if (it != m_index.constEnd()) return it.value();
  if (m_styles.size() >= 65535) return 0;
  const uint16_t idx = uint16_t(m_styles.size());
  m_styles.append(style);
  m_index.insert(style, idx);
  return idx;
}

namespace {
quint64 DerivedKey(int op, uint16_t base, int value) {
  return (quint64(op) << 48) | (quint64(base) << 32) | quint64(uint32_t(value));
}
}  // namespace

uint16_t StyleTable::withFontColour(uint16_t base, int8_t colour) {
  const quint64 key = DerivedKey(1, base, colour);
  auto it = m_derived.constFind(key);
  if (it != m_derived.constEnd()) return it.value();
  CellStyle s = style(base);
  s.fontColour = colour;
  const uint16_t r = intern(s);
  m_derived.insert(key, r);
  return r;
}

uint16_t StyleTable::withNumberFormat(uint16_t base, int16_t format) {
  const quint64 key = DerivedKey(2, base, format);
  auto it = m_derived.constFind(key);
  if (it != m_derived.constEnd()) return it.value();
  CellStyle s = style(base);
  s.numberFormat = format;
  s.formatText.clear();
  const uint16_t r = intern(s);
  m_derived.insert(key, r);
  return r;
}

uint16_t StyleTable::withHAlign(uint16_t base, int8_t align) {
  const quint64 key = DerivedKey(3, base, align);
  auto it = m_derived.constFind(key);
  if (it != m_derived.constEnd()) return it.value();
  CellStyle s = style(base);
  s.hAlign = align;
  const uint16_t r = intern(s);
  m_derived.insert(key, r);
  return r;
}
