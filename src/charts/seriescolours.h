#pragma once
#include <QColor>

// The series colour table shared by items and testers: 15 colours that stay apart on white
// and in print; index 15 and beyond take the first entry again.
constexpr int SeriesColourCount = 15;
QColor SeriesColour(int index);
