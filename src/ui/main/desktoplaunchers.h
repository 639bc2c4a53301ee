#pragma once
#include <QString>
#include <QStringList>

// The desktop's own programs that the Tools menu starts.
enum class DesktopProgram { Calculator, TextEditor, ImageEditor, FileManager, DocumentOpener };

// Candidate executables, most common desktop first.
QStringList DesktopProgramCandidates(DesktopProgram program);
// Full path of the first candidate found on PATH; empty when none is installed.
QString FindDesktopProgram(DesktopProgram program);
// Starts the program detached with `arguments`; false when it is missing or fails to start.
bool StartDesktopProgram(DesktopProgram program, const QStringList &arguments = {});
