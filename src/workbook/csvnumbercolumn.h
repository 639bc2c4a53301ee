#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// One column of a comma-separated file read straight into numbers, without loading a sheet: the
// same cells ImportSheetCsv would put in that column (first line = titles), read by row as
// ReadColumnNumbersByRow reads them (a blank cell is a MissingValue at its own row, blanks after
// the last number end the column, anything that is not a number stops the read). Numbers are
// parsed without locale; a file of any length is read.
struct CsvNumberColumn {
  enum class Status {
    Read,        // values and title hold the column
    NotUtf8,     // the file is in another encoding: load it as a sheet instead
    CannotRead,  // error says why
    NoColumn,    // no column of that title or number
    NotANumber,  // badRow: the file row (1 = titles) of the first cell that is not a number
  };
  Status status = Status::CannotRead;
  std::vector<double> values;
  QString title;
  int columnCount = 0;  // columns holding a cell
  long long badRow = -1;
  QString error;
  // With a second column asked for: its texts by row as ReadColumnTextsByRow gives them (blank
  // cells empty, up to its last non-blank cell), and its title.
  QStringList texts;
  QString textTitle;
  int column = -1, textColumn = -1;  // 0-based, as resolved from the names or numbers asked for
};

// `column`: a title (trimmed, as on the first line), else a column number from 1.
CsvNumberColumn ReadCsvNumberColumn(const QString &path, const QString &column);
// The same with the texts of `textColumn` read in the same pass (NoColumn when either is missing).
CsvNumberColumn ReadCsvNumberColumn(const QString &path, const QString &column, const QString &textColumn);
