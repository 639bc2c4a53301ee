#pragma once
#include <QString>

#include "compute/studyresult.h"

class TChartPage;

// The agreement chart: per appraiser the within-appraiser and (with a standard) the
// against-standard percentages, each with its 95 % interval. False when not computed.
bool DrawAgreement(TChartPage &page, const AgreementStudyResult &study, const QString &title);
