#pragma once

class QMdiArea;
class Sheet;
class TfrmCharts;
class TfrmMain;

// The study commands: new GRR and linearity sheets, and the two studies run on the active sheet.
void RegisterStudyCommands(TfrmMain &main);
// Reads the sheet into a new chart window of kind 14 or 21 and draws the study; null (after
// "DataNotEnough" with the first bad cell, the bad setting or count, or the reason the fit
// failed) when the sheet does not hold a complete study.
TfrmCharts *RunGRRStudy(const Sheet &sheet, QMdiArea *mdi);
TfrmCharts *RunLinearityStudy(const Sheet &sheet, QMdiArea *mdi);
// The type-1 and agreement studies of their sheets (kinds 22 and 23); null after saying why the
// sheet does not hold a study (the first bad cell, a rating outside the categories).
TfrmCharts *RunType1Study(const Sheet &sheet, QMdiArea *mdi);
TfrmCharts *RunAgreementStudy(const Sheet &sheet, QMdiArea *mdi);
// The type-3 study (kind 33) of a GRR sheet of one appraiser: ANOVA of parts and repeatability;
// null after saying why (more appraisers, a bad cell).
TfrmCharts *RunType3Study(const Sheet &sheet, QMdiArea *mdi);
