#include "charts/chartfonts.h"

#include <QGuiApplication>

const char *const ChartCjkFamily = "WenQuanYi Micro Hei";

void EnsureChartFontFallback() {
  static bool done = false;
  if (done) return;
  done = true;
  const char *families[] = {"Sans Serif", "DejaVu Sans", "Tahoma", "Arial", "Helvetica", "Verdana"};
  for (const char *f : families)
    QFont::insertSubstitution(QString::fromLatin1(f), QString::fromLatin1(ChartCjkFamily));
}

QFont ChartFont(int pixelSize, bool bold) {
  EnsureChartFontFallback();
  QFont f = QGuiApplication::font();
  QString primary = f.family();
  if (primary.isEmpty() || primary == QLatin1String(ChartCjkFamily)) primary = QStringLiteral("DejaVu Sans");
  f.setFamilies({primary, QStringLiteral("DejaVu Sans"), QString::fromLatin1(ChartCjkFamily)});
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}
