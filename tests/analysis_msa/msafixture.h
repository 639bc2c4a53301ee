#pragma once
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "../stats/aiaggrr.h"

// AIAG, Measurement Systems Analysis Reference Manual, 4th ed. (2010): the average-and-range example
// (appraisers A, B, C x parts 1-10 x 3 trials, in ../stats/aiaggrr.h) and the linearity example (references
// 2, 4, 6, 8, 10, 12 readings each), as printed there.
inline const double AiagRefs[5] = {2, 4, 6, 8, 10};
inline const double AiagLin[5][12] = {{2.7, 2.5, 2.4, 2.5, 2.7, 2.3, 2.5, 2.5, 2.4, 2.4, 2.6, 2.4},
                                      {5.1, 3.9, 4.2, 5.0, 3.8, 3.9, 3.9, 3.9, 3.9, 4.0, 4.1, 3.8},
                                      {5.8, 5.7, 5.9, 5.9, 6.0, 6.1, 6.0, 6.1, 6.4, 6.3, 6.0, 6.1},
                                      {7.6, 7.7, 7.8, 7.7, 7.8, 7.8, 7.8, 7.7, 7.8, 7.5, 7.6, 7.7},
                                      {9.1, 9.3, 9.5, 9.3, 9.4, 9.5, 9.5, 9.5, 9.6, 9.2, 9.3, 9.4}};

inline QString WriteText(const QTemporaryDir &dir, const QString &name, const QString &text) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text.toUtf8());
  return path;
}

// Long layout: one reading a row, testers named A, B, C.
inline QString AiagGRRLong() {
  QString s = "tester,sample,trial,value\n";
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k)
      for (int p = 0; p < 10; ++p)
        s += QStringLiteral("%1,P%2,%3,%4\n").arg(QChar('A' + t)).arg(p + 1).arg(k + 1).arg(AiagGRR[t][k][p]);
  return s;
}
inline QString AiagGRRWide() {
  QString s = "tester,trial";
  for (int p = 0; p < 10; ++p) s += QStringLiteral(",P%1").arg(p + 1);
  s += "\n";
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) {
      s += QStringLiteral("%1,%2").arg(QChar('A' + t)).arg(k + 1);
      for (int p = 0; p < 10; ++p) s += "," + QString::number(AiagGRR[t][k][p]);
      s += "\n";
    }
  return s;
}
inline QString AiagLinWide() {
  QString s = "reference";
  for (int k = 0; k < 12; ++k) s += QStringLiteral(",T%1").arg(k + 1);
  s += "\n";
  for (int p = 0; p < 5; ++p) {
    s += QString::number(AiagRefs[p]);
    for (int k = 0; k < 12; ++k) s += "," + QString::number(AiagLin[p][k]);
    s += "\n";
  }
  return s;
}
inline QString AiagLinLong() {
  QString s = "reference,trial,value\n";
  for (int k = 0; k < 12; ++k)  // trial-major order: references still appear in their own order
    for (int p = 0; p < 5; ++p)
      s += QStringLiteral("%1,%2,%3\n").arg(AiagRefs[p]).arg(k + 1).arg(AiagLin[p][k]);
  return s;
}
