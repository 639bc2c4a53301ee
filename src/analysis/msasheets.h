#pragma once
#include <QString>

class Sheet;
class TMSA;
class TMSA_LB;

// Reading a study sheet into its analysis object (the study commands and varomet-cli). The counts
// must lie within the form's limits, every reading must be a number, and the settings must hold
// (GRR: a multiplier > 0 and an empty or positive tolerance; linearity: a significance level, and
// an empty or positive process variation). Otherwise false, with `error` the message to show,
// naming the first bad cell; nothing is allocated before the counts are checked.
bool ReadGRRSheet(const Sheet &sheet, TMSA &msa, QString &error);
bool ReadLBSheet(const Sheet &sheet, TMSA_LB &lb, QString &error);
