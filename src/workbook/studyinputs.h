#pragma once
#include <QString>

#include "compute/grrresult.h"
#include "compute/studyresult.h"
#include "workbook/studycolumns.h"

class Sheet;

// The inputs of the studies read into their requests, from a study form (the study commands, the
// command line) or from a table of columns (a CSV file, in the long or the wide layout). Nothing is
// allocated before the counts are checked; a read that fails says why in `error`, naming the first
// bad cell or row.

// What a study form says about itself besides its readings (the GRR report prints it).
struct StudyFormHeader {
  QString number, instrumentId, instrumentName, analyst, analysisTime, description;
  int decimals = 3;  // of the study's number texts
};
struct GRRStudyInput {
  StudyFormHeader header;
  GRRRequest request;
};
struct LinearityStudyInput {
  StudyFormHeader header;
  LinearityInput request;
};

// The forms. GRR: a multiplier > 0 and an empty or positive tolerance; linearity: a significance
// level and an empty or positive process variation; type-1: the settings and every reading given
// (blank cells are skipped); agreement: the ratings as category numbers.
bool ReadGRRForm(const Sheet &sheet, GRRStudyInput &input, QString &error);
bool ReadLinearityForm(const Sheet &sheet, LinearityStudyInput &input, QString &error);
bool ReadType1Form(const Sheet &sheet, Type1Request &request, QString &error);
bool ReadAgreementForm(const Sheet &sheet, AgreementRequest &request, QString &error);

// The tables, told apart by their header row (`columns` finds each role's column).
// GRR: long (appraiser, part, trial and value columns in any order) or wide (appraiser and trial
// columns, every other column a part).
bool ReadGRRTable(const Sheet &sheet, const StudyColumns &columns, GRRData &data, QString &error);
// Type-3 (an automated gauge): a part column and one column per repeat, a row per part, read as
// one appraiser's readings; a header naming an appraiser column is read as a GRR table. At most MaxType3Parts
// parts and MaxType3Repeats repeats.
constexpr int MaxType3Parts = 10000, MaxType3Repeats = 15;
bool ReadType3Table(const Sheet &sheet, const StudyColumns &columns, GRRData &data, QString &error);
// Linearity: long (reference, trial and value columns) or wide (a reference column, every other
// column a trial).
bool ReadLinearityTable(const Sheet &sheet, const StudyColumns &columns, LinearityInput &input,
                        QString &error);
// Agreement: appraiser, part, trial and rating columns (any order) and an optional standard
// column; the categories as `declared`, else as first seen.
bool ReadAgreementTable(const Sheet &sheet, const StudyColumns &columns, const QStringList &declared,
                        AgreementRequest &request, QString &error);
// Type-1: the readings of one column from its first row on; a text in the first row is its title.
bool ReadType1Column(const Sheet &sheet, int column, std::vector<double> &readings, QString &error);
