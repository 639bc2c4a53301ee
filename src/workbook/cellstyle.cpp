/*
 * Gives CellStyle value equality and a matching qHash, so that styles can serve as QHash keys, and
 * maps palette indices to colours. Equality compares every field, and qHash mixes the same fields,
 * so a field added to CellStyle must be added to both or equal styles may hash differently.
 */
#include "workbook/cellstyle.h"

#include <QHashFunctions>
#include <cstring>

bool CellStyle::operator==(const CellStyle &o) const {
  return fontColour == o.fontColour && fontSize == o.fontSize && fontStyle == o.fontStyle &&
         backColour == o.backColour && hAlign == o.hAlign && vAlign == o.vAlign &&
         numberFormat == o.numberFormat && formatText == o.formatText &&
         std::memcmp(borderStyle, o.borderStyle, 4) == 0 && std::memcmp(borderColour, o.borderColour, 4) == 0;
}

size_t qHash(const CellStyle &s, size_t seed) {
  QtPrivate::QHashCombine h;
  seed = h(seed, int(s.fontColour));
  seed = h(seed, int(s.fontSize));
  seed = h(seed, int(s.fontStyle));
  seed = h(seed, int(s.backColour));
  // Both alignments are packed into one int. vAlign stays below 8, so distinct pairs of the enum
  // values never collide: centre (2) with centre (1) gives 17.
  seed = h(seed, int(s.hAlign) * 8 + int(s.vAlign));
  seed = h(seed, int(s.numberFormat));
  seed = h(seed, s.formatText);
  // The colour is cast to uint8_t so that -1 becomes 255 and each side's style and colour pack
  // into one int. For example, thin (1) with colour -1 gives 256 + 255 = 511.
  for (int i = 0; i < 4; ++i) seed = h(seed, int(s.borderStyle[i]) * 256 + int(uint8_t(s.borderColour[i])));
  return seed;
}

QColor PaletteColour(int index) {
  static const unsigned int palette[56] = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
      0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
      0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
      0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
      0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
  // -1 (automatic or none) and any index past 55 give an invalid QColor. Valid entries get a fully
  // opaque alpha.
  if (index < 0 || index >= 56) return QColor();
  return QColor(QRgb(0xFF000000u | palette[index]));
}
