#pragma once
#include <QString>

// The shell's run state: one instance for the whole program run.
struct RunState {
  QString programFolder;  // always ends with '/'
  QString configFolder;   // where Apps.ini, ErrorInfo.txt, ComPorts.ini live (ends with '/')
  QString languageName;
  QString productVersion;
  QString companyName;
  QString serverAddress;
  QString enterDir = "D";  // L, R, U, D
  int precision = 4;
  int feedFirstColumn = 1;  // ColsBegin, 1-based
  int feedNextRow = 1;
  bool modified = false;
  QString currentProjectPath;
  QString sampleFolder;  // the user's copy of the sample lives here (documents folder)

  QString settingsFile() const { return configFolder + "Apps.ini"; }
  QString languageFile() const { return programFolder + languageName + ".lng"; }
  QString languageIni() const { return programFolder + "Language.ini"; }
  QString errorLogFile() const { return configFolder + "ErrorInfo.txt"; }
  QString comPortsFile() const { return configFolder + "ComPorts.ini"; }
  // The user's own copy of the sample workbook, and the shipped original it is made from.
  QString sampleFile() const {
    return (sampleFolder.isEmpty() ? programFolder : sampleFolder) + "Sample." + ProjectExtension();
  }
  QString shippedSampleFile() const { return programFolder + "Sample." + ProjectExtension(); }
  static QString ProjectExtension() { return "vnx"; }
};

RunState &Run();

// Program folder = folder of the executable, or for a copy installed in <prefix>/bin the shared
// data folder <prefix>/share/varomet. When it is not writable (installed copy), the settings and
// the exception log live in the per-user configuration folder, seeded from the program folder's
// copies. The sample workbook is always opened as a copy in the user's documents.
void InitProgramFolders(const QString &executableFolder);
// The user's copy of the sample workbook, made from the shipped one when it is missing; empty
// when there is no shipped sample or the copy cannot be written.
QString PrepareSampleCopy();
// For tests: point both folders at one place.
void SetProgramFolders(const QString &programFolder, const QString &configFolder);

QString ProgramFolder();
// A folder of per-user data that the program and the command line share, whatever the running
// executable is called (samples of import rules, report templates).
QString UserDataFolder(const QString &name);
// A stored file name inside `folder`; empty for a name with a folder part, "..", or anything
// else that could lead outside it.
QString FileInFolder(const QString &folder, const QString &fileName);
QString SettingsFile();
QString LanguageFile();
QString ProjectExtension();

void LoadRunSettings();
