/*
 * Holds, for each study column role, its shown name, its command-line option and the normalised
 * header names it accepts, and uses that table to find a role's column in a CSV header. A header
 * named through an option replaces the usual names and matches case-insensitively after trimming.
 * Otherwise a header matches when Normalised turns it into one of the usual names.
 */
#include "workbook/studycolumns.h"

namespace {
struct RoleFacts {
  const char *role, *option;
  QStringList names;  // normalised, the first is the name shown first
};

const RoleFacts &Facts(StudyRole role) {
  // Indexed by the role's enum value, so the rows must stay in StudyRole order, with exactly Count
  // entries.
  static const RoleFacts facts[int(StudyRole::Count)] = {
      {"appraiser", "--appraiser-column", {"appraiser", "operator", "tester", "inspector", "rater"}},
      {"part", "--part-column", {"part", "sample", "partid", "item"}},
      {"trial", "--trial-column", {"trial", "replicate", "repeat", "repetition"}},
      {"value", "--value-column", {"value", "measurement", "reading", "response", "result"}},
      {"rating", "--value-column", {"rating", "result", "response", "value", "attribute"}},
      {"standard", "--standard-column", {"standard", "reference", "known"}},
      {"reference", "--reference-column", {"reference", "referencevalue", "ref", "master", "standard"}},
  };
  return facts[int(role)];
}

QString Normalised(QString name) {
  name = name.trimmed().toLower();
  name.remove(' ');
  name.remove('_');
  name.remove('-');
  return name;
}
}  // namespace

int StudyColumns::find(const QStringList &header, StudyRole role) const {
  const QString &named = given[int(role)];
  for (int c = 0; c < header.size(); ++c) {
    // The first match wins: for the header "Operator", "Part ID", Part is found at column 1,
    // because "Part ID" normalises to "partid".
    if (!named.isEmpty() ? header[c].trimmed().compare(named.trimmed(), Qt::CaseInsensitive) == 0
                         : Facts(role).names.contains(Normalised(header[c])))
      return c;
  }
  return -1;
}

QString StudyColumns::describe(StudyRole role) const {
  const QString &named = given[int(role)];
  return QStringLiteral("%1 (%2)").arg(
      QString::fromLatin1(Facts(role).role),
      named.isEmpty() ? Facts(role).names.join(", ") : QStringLiteral("\"%1\"").arg(named));
}

QString StudyColumns::option(StudyRole role) { return QString::fromLatin1(Facts(role).option); }
