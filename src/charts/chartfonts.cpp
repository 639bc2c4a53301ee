#include "charts/chartfonts.h"

#include <QFontDatabase>
#include <QStringList>

const char *const ChartCjkFamily = "WenQuanYi Micro Hei";

namespace {
// A real family name, so SVG and PDF pictures name a font their readers can find (the generic
// "Sans Serif" is only an alias of the font configuration).
QString PrimaryFamily() {
  static const QString family = []() {
    const QStringList installed = QFontDatabase::families();
    for (const char *f : {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Arial"})
      if (installed.contains(QString::fromLatin1(f))) return QString::fromLatin1(f);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}
}  // namespace

void EnsureChartFontFallback() {
  static bool done = false;
  if (done) return;
  done = true;
  // Real families only: substituting the generic alias would change every widget's font.
  for (const char *f :
       {"DejaVu Sans", "Liberation Sans", "Noto Sans", "Tahoma", "Arial", "Helvetica", "Verdana"})
    QFont::insertSubstitution(QString::fromLatin1(f), QString::fromLatin1(ChartCjkFamily));
}

QFont ChartFont(int pixelSize, bool bold) {
  EnsureChartFontFallback();
  QFont f(PrimaryFamily());
  f.setFamilies({PrimaryFamily(), QString::fromLatin1(ChartCjkFamily)});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}
