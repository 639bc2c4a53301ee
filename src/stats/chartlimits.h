#pragma once
#include "app/missingvalue.h"

// Upper limit, centre line and lower limit of one chart.
struct ChartLimits {
  double upper = MissingValue;
  double centre = MissingValue;
  double lower = MissingValue;
};
