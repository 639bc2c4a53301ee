#pragma once
#include <QString>

class QWidget;
class QObject;

// Applies the form's section of a language file: "component.Property=value" lines override the
// texts of the form's widgets (object name = component name). Unknown components and properties are
// ignored; a bad integer stops the rest of the section and is logged.
void ApplyFormLanguage(QWidget *form, const QString &languageFile);
// Applies the active language when it differs from `lastApplied`, then records it.
// Returns true when the section was applied.
bool ApplyLanguageIfChanged(QWidget *form, QString &lastApplied);
// Sets one property path on a form; false when the path names nothing.
bool ApplyLanguageLine(QWidget *form, const QString &path, const QString &value);
