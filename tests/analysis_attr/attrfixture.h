/*
 * Helpers for the attribute tests: one copies a test data file into a temporary directory, keeping
 * the header and only the rows a predicate accepts, and returns the copy's path or an empty string
 * if either file fails to open; the other measures how much of a rendered image differs from its
 * top-left pixel.
 */
#pragma once
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include "../common/clirun.h"
#include "../common/englishtexts.h"

// Rows of a data file under tests/data (header kept) whose column `column` satisfies `keep`.
template <class Keep>
inline QString FilteredCopy(const QTemporaryDir &dir, const QString &file, const QString &column, Keep keep) {
  QFile in(QStringLiteral(VAROMET_TEST_DATA) + "/" + file);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  const QString header = QString::fromUtf8(in.readLine()).trimmed();
  const int col = header.split(',').indexOf(column);
  QStringList lines{header};
  int row = 0;
  while (!in.atEnd()) {
    const QString line = QString::fromUtf8(in.readLine()).trimmed();
    if (line.isEmpty()) continue;
    ++row;
    // Rows count blank-skipped data lines from 1; an absent column gives col -1, so keep receives
    // an empty string.
    if (keep(row, line.split(',').value(col))) lines << line;
  }
  const QString path = dir.filePath(file);
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return QString();
  out.write(lines.join('\n').toUtf8() + '\n');
  return path;
}

// Share of pixels that differ from the corner pixel (the background).
inline double InkShare(const QImage &img) {
  if (img.isNull()) return 0;
  const QRgb bg = img.pixel(0, 0);
  long long ink = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ink += img.pixel(x, y) != bg;
  // For example, 6000 differing pixels in a 1000×600 image give 0.01.
  return double(ink) / (double(img.width()) * img.height());
}
