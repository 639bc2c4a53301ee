#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

// Counts, sizes and windows that come from outside (files, options, sheet cells, templates, serial
// streams) are checked here against a stated bound before anything is allocated or looped over.
// Every function is overflow-free for any input.
namespace InputLimits {

// A plain decimal integer (optional sign, digits, surrounding blanks) within [min, max].
// False for anything else: empty, fractions, exponents, too many digits, out of range.
bool ParseBoundedInt(QStringView text, long long min, long long max, long long &out);

// last - first + 1 when first <= last and the count is at most max.
bool RangeCountWithin(long long first, long long last, long long max, long long &count);

// a * b when both are non-negative and the product is at most max.
bool ProductWithin(long long a, long long b, long long max, long long &product);

// a + b when both are non-negative and the sum is at most max.
bool SumWithin(long long a, long long b, long long max, long long &sum);

// True for an existing regular file (links followed). FIFOs, devices, sockets, directories and
// dangling links are refused: opening them blocks forever or yields endless bytes.
bool IsRegularFile(const QString &path);

// Reads a whole regular file of at most maxBytes. False (with nothing read) for a special file,
// a file that cannot be opened, or one larger than maxBytes.
enum class ReadResult { Ok, NotRegular, CannotOpen, TooLarge };
ReadResult ReadRegularFile(const QString &path, long long maxBytes, QByteArray &out);

// Reads an open file or archive entry to its end, at most maxBytes: the buffer grows with what is read, never
// to the bound up front (QIODevice::read(maxBytes) reserves the whole bound for every call). False when there
// is more than maxBytes or the read fails; `out` is then empty.
bool ReadAtMost(QIODevice &device, long long maxBytes, QByteArray &out);

}  // namespace InputLimits
