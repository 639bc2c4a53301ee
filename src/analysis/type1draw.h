#pragma once
#include <QString>

#include "compute/studyresult.h"

class TChartPage;

// The type-1 study's run chart: the readings in order, the reference and the reference -/+ the
// allowed share of the tolerance, with the results boxed beside it. False when not computed.
bool DrawType1(TChartPage &page, const Type1StudyResult &study, const QString &title);
