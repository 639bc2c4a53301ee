#pragma once
#include <QString>
#include <QStringList>

// [Application] RecentProjects: at most 10 paths, the most recent last. Entries keep their
// blanks; an entry holding a comma or double quote is enclosed in double quotes.
constexpr int MaxRecentProjects = 10;
QStringList RecentProjects();
void SetRecentProjects(const QStringList &paths);
// Records a path: moved to the end when present (compared without case), else appended,
// dropping the oldest beyond ten. Returns the new list.
QStringList RecordRecentProject(const QString &path);

// The strict comma list behind it.
QString JoinRecentList(const QStringList &items);
QStringList SplitRecentList(const QString &text);
