#pragma once
#include <QColor>
#include <QString>
#include <cstdint>

// Font styles as bits.
enum FontStyleBits : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// Horizontal alignment: general (numbers right, texts left), left, centre, right.
enum HAlign : int8_t { haGeneral = 0, haLeft = 1, haCenter = 2, haRight = 3 };
enum VAlign : int8_t { vaBottom = 0, vaCenter = 1, vaTop = 2 };
// Border line styles.
enum BorderStyle : uint8_t {
  bsNone = 0,
  bsThin = 1,
  bsMedium = 2,
  bsThick = 3,
  bsDashed = 4,
  bsDotted = 5,
  bsDouble = 6
};
enum BorderSide { bdLeft = 0, bdTop = 1, bdRight = 2, bdBottom = 3 };

// Palette indices the cell rules use (the standard 56-colour spreadsheet palette).
enum PaletteIndex : int8_t {
  palBlack = 0,
  palWhite = 1,
  palRed = 2,
  palLime = 3,
  palBlue = 4,
  palYellow = 5,
  palFuchsia = 6,
  palAqua = 7,
  palMaroon = 8,
  palGreen = 9
};

// Built-in number formats: 0 general (numbers shown with the display precision), 12 the typed
// number as it was entered.
constexpr int NumberFormatGeneral = 0;
constexpr int NumberFormatAsTyped = 12;

// One cell style. Colours are palette indices, -1 = automatic (font) or none (background).
struct CellStyle {
  int8_t fontColour = -1;
  uint8_t fontSize = 0;   // points; 0 = the sheet's default
  uint8_t fontStyle = 0;  // FontStyleBits
  int8_t backColour = -1;
  int8_t hAlign = haGeneral;
  int8_t vAlign = vaBottom;
  int16_t numberFormat = NumberFormatGeneral;
  QString formatText;  // custom pattern such as "0.000"; overrides numberFormat when set
  uint8_t borderStyle[4] = {0, 0, 0, 0};
  int8_t borderColour[4] = {-1, -1, -1, -1};

  bool operator==(const CellStyle &o) const;
  bool operator!=(const CellStyle &o) const { return !(*this == o); }
};
size_t qHash(const CellStyle &s, size_t seed = 0);

// Colour of palette entry `index` (0..55); invalid colour for -1 or out of range.
QColor PaletteColour(int index);
