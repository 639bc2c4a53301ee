#pragma once

// The number that stands for an absent value in every numeric field and array.
constexpr double MissingValue = -999999999.0;
constexpr int MissingInt = -999999999;

inline bool IsValidValue(double x) { return x >= -999999998.0 && x <= 999999998.0; }
inline bool IsValidInteger(long long i) { return i >= -999999998LL && i < 999999999LL; }
