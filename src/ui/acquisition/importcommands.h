#pragma once
#include <QStringList>
#include <functional>

class QMenu;
class QWidget;
class TfrmMain;

// The import commands of the main window: import by a stored data-file rule (a drop-down of the
// rule names), the rule editor, the instrument readers, and the export of a sheet as a
// transfer-format file.
void RegisterImportCommands(TfrmMain &main);

// Chooses the files of an import: the filter list and whether several files may be chosen. The
// windows show the file dialog; tests install an answer. Empty = cancelled.
using ImportFilePicker = std::function<QStringList(const QString &filter, bool several)>;
ImportFilePicker SetImportFilePicker(ImportFilePicker picker);
QStringList ChooseImportFiles(const QString &filter, bool several, QWidget *parent);

// Chooses the file an export writes; tests install an answer. Empty = cancelled.
using ExportFilePicker = std::function<QString(const QString &filter)>;
ExportFilePicker SetExportFilePicker(ExportFilePicker picker);

// Refills the drop-down of the import-by-rule command with the stored rule names.
void FillDataFileImportRulesMenu(QMenu *menu, TfrmMain &main);
