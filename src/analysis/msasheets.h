#pragma once
#include <QString>

class Sheet;
class TMSA;
class TMSA_LB;
struct GRRStudyInput;
struct LinearityStudyInput;

// Reading a study sheet into its analysis object (the study commands). The counts must lie within
// the form's limits, every reading must be a number, and the settings must hold (GRR: a multiplier
// > 0 and an empty or positive tolerance; linearity: a significance level, and an empty or
// positive process variation). Otherwise false, with `error` the message to show, naming the first
// bad cell; nothing is allocated before the counts are checked (workbook/studyinputs.h reads).
bool ReadGRRSheet(const Sheet &sheet, TMSA &msa, QString &error);
bool ReadLBSheet(const Sheet &sheet, TMSA_LB &lb, QString &error);
// The analysis object takes a study's input (its header and request) and computes.
void ApplyGRRInput(TMSA &msa, const GRRStudyInput &input);
void ApplyLinearityInput(TMSA_LB &lb, const LinearityStudyInput &input);
