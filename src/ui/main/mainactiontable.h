#pragma once
#include <QString>

// One command of the main window: the action's object name, its built-in caption (Chinese; the
// language file's [frmMain] section overrides it), the tool-bar icon and the shortcut.
struct MainActionDef {
  const char *name;
  const char *caption;
  const char *icon;      // base name of an icon in :/icons, empty when none
  const char *shortcut;  // portable key sequence, empty when none
};

// The main window's action list. [Application] PopupMenus stores indices into this list, so its
// order is fixed for good: new commands are only ever appended at the end.
const MainActionDef *MainActionTable(int *count);
int MainActionCount();
// Index of an action name in the list; -1 when unknown.
int MainActionIndex(const QString &name);
