/*
 * Keeps the recent-project list in the application setting RecentProjects as one comma-separated
 * string. JoinRecentList wraps an entry holding a comma or quote in quotes and doubles its inner
 * quotes; SplitRecentList undoes that. RecordRecentProject reads the list, moves or appends the
 * path, then writes it back.
 */
#include "workbook/recentprojects.h"

#include "app/appsettings.h"

QString JoinRecentList(const QStringList &items) {
  QStringList out;
  for (const QString &s : items) {
    if (s.contains(',') || s.contains('"')) {
      QString q = s;
      q.replace("\"", "\"\"");
      out << "\"" + q + "\"";
    } else {
      out << s;
    }
  }
  return out.join(',');
}

QStringList SplitRecentList(const QString &text) {
  QStringList out;
  if (text.trimmed().isEmpty()) return out;
  QString cur;
  bool quoted = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  out << cur;
  // Drops empty entries, including a quoted empty one, so "a,,b" gives two paths.
  out.removeAll(QString());
  return out;
}

QStringList RecentProjects() { return SplitRecentList(AppSetting("RecentProjects")); }

void SetRecentProjects(const QStringList &paths) { SetAppSetting("RecentProjects", JoinRecentList(paths)); }

QStringList RecordRecentProject(const QString &path) {
  QStringList list = RecentProjects();
  bool found = false;
  for (int i = 0; i < list.size(); ++i)
    if (list[i].compare(path, Qt::CaseInsensitive) == 0) {
      list.removeAt(i);
      found = true;
      break;
    }
  list.append(path);
  // Moving a found path keeps the length, so only an append trims; the oldest entries sit at the
  // front.
  if (!found)
    while (list.size() > MaxRecentProjects) list.removeFirst();
  SetRecentProjects(list);
  return list;
}
