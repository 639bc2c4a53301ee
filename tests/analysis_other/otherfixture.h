#pragma once
#include <QImage>
#include <QStringList>
#include <cstdlib>

#include "../common/clirun.h"
#include "../common/englishtexts.h"

// Pixels with a clear colour: titles, frames and axes are black or grey, the data of every kind
// is drawn in colour.
inline int ColouredPixels(const QImage &img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      if (std::abs(qRed(p) - qGreen(p)) + std::abs(qGreen(p) - qBlue(p)) + std::abs(qRed(p) - qBlue(p)) > 40)
        ++n;
    }
  return n;
}
