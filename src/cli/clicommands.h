#pragma once
#include <QStringList>
#include <vector>

#include "compute/analysiskind.h"

// One function per command of varomet-cli. Each gets the arguments after the command name and
// returns the exit status; errors go to standard error. The drawing commands (chart, report) have
// none: varomet-cli hands them to varomet-draw (cli/draw/drawcommands.h).
struct CliCommand {
  const char *name;
  const char *usage;    // arguments, for the usage text
  const char *summary;  // one line
  int (*run)(QStringList args);
};

int CmdInfo(QStringList args);
int CmdConvert(QStringList args);
int CmdSample(QStringList args);
// stats of any kind: the kind's family picks the command below (cli/families.cpp).
int CmdStats(QStringList args);
int CmdStatsVariables(QStringList args);
int CmdImport(QStringList args);
int CmdExportDfq(QStringList args);
int CmdCollect(QStringList args);
// collect --mqtt: the broker path of collect.
int CmdCollectMqtt(QStringList args);
class Workbook;
// The first data cell of the first sheet's first column below what it already holds (collect).
void PrepareCollectTarget(Workbook &book, bool existing);
int CmdWatch(QStringList args);
// The plant database: schema, characteristics, states, events and acknowledgements.
int CmdPlant(QStringList args);
// plant simulate: stations sending readings through the station code, counted afterwards.
int CmdPlantSimulate(QStringList args);
int CmdExcelReport(QStringList args);
// Runs the published reference sets shipped with the program.
int CmdSelftest(QStringList args);
// stats of the attribute charts (--kind P|NP|U|C).
bool IsAttributeKind(const QString &kind);
int CmdStatsAttribute(QStringList args);
// stats of the Pareto, correlation, arrow-target and basic graphs.
bool IsOtherKind(const QString &kind);
int CmdStatsOther(QStringList args);
// stats of the multivariate charts (--kind T2).
int CmdStatsMultivariate(QStringList args);
// GRR and linearity-and-bias studies.
int CmdGRR(QStringList args);
int CmdLinearity(QStringList args);
int CmdType1(QStringList args);
int CmdType3(QStringList args);
int CmdAgreement(QStringList args);
// The measurement uncertainty budget from the study sheets of a project.
int CmdUncertainty(QStringList args);
int CmdArl(QStringList args);
// --kind GRR|Linearity|Type1|Agreement, in any case.
bool IsStudyKind(const QString &kind);
// The family of the kind --kind names (a study kind in any case); None for no kind.
AnalysisFamily CliFamily(const QString &kind);

// The commands that draw: chart and report, run by varomet-draw.
bool CommandDraws(const QString &name);
// A batch run allocates and frees arrays of every reading several times: kept in the heap rather
// than mapped and unmapped each time, they are not faulted in anew. Called first thing in main.
void KeepLargeArraysInHeap();

// Input flags of stats and chart for each group of kinds (help and usage texts).
const char *VariablesKindsUsage();
const char *AttributeKindsUsage();
const char *OtherKindsUsage();

// Shared helpers.
void PrintError(const QString &text);
void PrintOut(const QString &text);
// Value of "--name VALUE" (removed from args); `def` when absent. False when the value is missing.
bool TakeOption(QStringList &args, const QString &name, QString &value);
// Whether a settings file named on the command line can be read: a regular file within the INI
// size bound, or (unless mustExist) a missing one, read as empty. Says what is wrong otherwise.
bool SettingsFileUsable(const QString &settings, bool mustExist);
// The number of a numeric option: a decimal as the sheets take it, or a finite number in exponent
// notation ("1e-3", "2.5E+2"). False for anything else.
bool OptionNumber(const QString &text, double &value);
// Value of "--name VALUE" left in args; empty when absent.
QString PeekOption(const QStringList &args, const QString &name);
// The stored database rule `name` of `settings` with its passwords filled in: from the keychain,
// else from the environment variable VAROMET_DB_PASSWORD, else a password written in the rule text
// itself when only the file's owner can read the file. False after a message.
bool DatabaseRuleForCli(const QString &name, const QString &settings, QString &text);

// Values of one characteristic from the plant database's readings table: --db-rule NAME
// --characteristic C [--since TIME] [--settings FILE.ini].
struct PlantDatabaseInput {
  QString rule, characteristic, since, settings;
};
// Takes the options from args; false when one is missing its value.
bool TakePlantDatabaseInput(QStringList &args, PlantDatabaseInput &input);
// The last kPlantCliReadings readings (from --since on), their times and the notes of their events.
constexpr int kPlantCliReadings = 2000000;
struct PlantChartInput;
bool ReadPlantDatabaseInput(const PlantDatabaseInput &input, PlantChartInput &out, QString &error);
bool ReadPlantDatabaseValues(const PlantDatabaseInput &input, std::vector<double> &values, QString &error);
