#include "stats/processsigma.h"

#include "app/missingvalue.h"
#include "stats/chartconstant.h"
#include "stats/subgroupstatistics.h"

double WithinSigma(int sigmaMethod, int n, double rBar, double sBar, double pooledStdDev) {
  if (n < 1) return MissingValue;
  if (n == 1 || sigmaMethod == smRange)
    return IsValidValue(rBar) ? rBar / ChartConstant("d2x", n) : MissingValue;
  if (sigmaMethod == smStdDev) return IsValidValue(sBar) ? sBar / ChartConstant("C4", n) : MissingValue;
  return pooledStdDev;
}

double OverallSigma(SeriesView values) { return SampleStdDev(values); }
