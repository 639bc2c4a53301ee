#pragma once
#include <QByteArray>
#include <cstdint>

// The project file's line scrambler. The key restarts at every line; bytes whose scrambled form
// would be NUL, LF or CR stay as they are, so a scrambled line is still one text line.
QByteArray ScrambleLine(const QByteArray &plain);
QByteArray UnscrambleLine(const QByteArray &scrambled);
// In-place forms for the file reader and writer.
void ScrambleBytes(char *data, int n);
void UnscrambleBytes(char *data, int n);

// Streaming form: scrambles `n` bytes from `in` to `out` continuing a line whose key is `key`
// (start a line with LineScramblerStartKey()).
uint16_t LineScramblerStartKey();
void ScrambleInto(uint16_t &key, const char *in, char *out, int n);
void UnscrambleInto(const char *in, char *out, int n);

// Whole lines, several at once: each line's key chain is independent of the others, so running
// several side by side keeps the processor busy instead of waiting on one chain. Line i is `n[i]`
// bytes; `in` and `out` may be the same.
void ScrambleLines(const char *const *in, char *const *out, const int *n, int count);
void UnscrambleLines(const char *const *in, char *const *out, const int *n, int count);
