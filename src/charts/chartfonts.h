#pragma once
#include <QFont>

// Fonts of the chart page. Every chart font names a CJK-capable family as fallback, so Chinese
// titles and labels render on machines whose default sans-serif family has no such glyphs.
QFont ChartFont(int pixelSize, bool bold = false);
// Registers the CJK fallback for the common sans-serif family names (idempotent).
void EnsureChartFontFallback();
// Family used for Chinese text when the primary family lacks the glyphs.
extern const char *const ChartCjkFamily;
