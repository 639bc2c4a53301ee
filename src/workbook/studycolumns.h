#pragma once
#include <QString>
#include <QStringList>

// The columns of a study CSV, found by their headers. Each role takes the names people use for it
// in any case (blanks, '_' and '-' ignored: "Part ID" is "partid"), or the header named by its
// option (--appraiser-column, --part-column, --trial-column, --value-column, --reference-column,
// --standard-column).
enum class StudyRole { Appraiser, Part, Trial, Value, Rating, Standard, Reference, Count };

struct StudyColumns {
  QString given[int(StudyRole::Count)];  // header named by an option; empty: the usual names

  // The column of `header` that holds the role; -1 when none does.
  int find(const QStringList &header, StudyRole role) const;
  // "appraiser (appraiser, operator, tester)" or "appraiser (\"Who\")" for a given header.
  QString describe(StudyRole role) const;
  // The option that names the role's column ("--appraiser-column").
  static QString option(StudyRole role);
  // The roles an option names: value and rating share theirs, as a study has one or the other.
  static constexpr StudyRole OptionRoles[] = {StudyRole::Appraiser, StudyRole::Part,
                                              StudyRole::Trial,     StudyRole::Value,
                                              StudyRole::Standard,  StudyRole::Reference};
};
