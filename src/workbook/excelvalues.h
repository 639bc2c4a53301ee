#pragma once
#include <QString>
#include <QStringView>

// Cell values of workbook files turned into the texts that sheets hold.

// A number as its shortest text ("12.5", "3", "0.001"); a text that is no number comes back as it is.
QString ExcelNumberText(const QString &value);
// Dates and times become the day count that spreadsheets store (1900 date system, with its
// phantom 29 February 1900): "2024-01-02" -> 45293, "2024-01-02T12:00:00" -> 45293.5.
// Accepts "YYYY-MM-DD", optionally followed by "T" or a blank and "hh:mm[:ss[.fff]]" and a zone
// suffix, which is ignored. False when the text is not such a date.
bool ParseIsoDateSerial(QStringView text, double &serial);
// "hh:mm[:ss[.fff]]" -> fraction of a day.
bool ParseClockTime(QStringView text, double &days);
// ISO 8601 durations as OpenDocument writes times ("PT10H30M00S", "P1DT2H") -> days.
bool ParseIsoDuration(QStringView text, double &days);
// "B12" -> col 1, row 11. False for anything else or outside the sheet limits.
bool ParseCellReference(QStringView ref, int &col, int &row);
// "TRUE" / "FALSE" as spreadsheets show logical cells.
QString ExcelBooleanText(bool value);
