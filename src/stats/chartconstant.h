#pragma once
#include <QString>

// Control-chart constants by table name ("A2", "D4", "d2x", "m3A2", ...) and subgroup size.
// Sizes 1..25 (1..10 for "m3" and "m3A2") come from the stored tables, whose entry for n = 1
// repeats n = 2 so that individuals charts use the two-point constants. Larger sizes use the
// large-sample formulas or the last stored entry. An unknown name gives 0.
double ChartConstant(const QString &name, int n);
