#pragma once
#include <QStringList>

#include "compute/grrresult.h"
#include "compute/studyresult.h"
#include "workbook/studyinputs.h"

struct KindFacts;

// The inputs of the studies (grr, linearity, type1 and agreement, and chart and report of those
// kinds): a study sheet of a project file (--project FILE --sheet S) or a CSV file (--csv FILE) in
// the long or the wide layout, told apart by the header, read into the study's request and
// computed. Options: grr --method, --coefficient K and --tolerance T; linearity --alpha A and
// --process-variation PV (both override a study sheet's own); the --...-column options name other
// headers. False after printing the reason.
bool LoadGRRInput(QStringList &args, GRRStudyInput &input, GRRStudyResult &study);
// type3 (and chart and report of that kind): a GRR study sheet of one appraiser, or a CSV file with
// a part column and one column per repeat (or a GRR table of one appraiser); --tolerance T and
// --coefficient K (a sheet's own, else 6).
bool LoadType3Input(QStringList &args, GRRStudyInput &input, GRRStudyResult &study);
bool LoadLinearityInput(QStringList &args, LinearityStudyInput &input, LinearityStudyResult &study);
bool LoadType1Input(QStringList &args, Type1StudyResult &study);
bool LoadAgreementInput(QStringList &args, AgreementStudyResult &study,
                        AgreementRequest *requestOut = nullptr);

// The study kind named by --kind, in any case; null for a kind of another family.
const KindFacts *StudyKind(const QString &name);
