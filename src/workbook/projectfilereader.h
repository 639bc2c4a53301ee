#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <memory>

// Reads a project file line by line: lines end with CR, LF or CR LF; each line is unscrambled
// and comes back as UTF-8. Files come in UTF-8 or GB18030: a line whose bytes are not UTF-8 is
// decoded as GB18030, and encoding() tells which of the two the file turned out to be.
// The file is mapped, never copied whole; a line longer than MaxLineBytes fails the read.
class ProjectFileReader {
 public:
  static constexpr qint64 MaxLineBytes = 16 * 1024 * 1024;

  bool open(const QString &path);
  qint64 fileSize() const { return m_size; }
  int lineCount() const { return m_lineCount; }
  int linesRead() const { return m_index; }
  // Next line's unscrambled UTF-8 bytes; false at the end or on a line that is too long.
  bool nextLine(QByteArray &line);
  bool nextText(QString &text);
  bool failed() const { return m_failed; }
  // "UTF-8" when a line held UTF-8 beyond ASCII before any line that was not UTF-8, "GB18030"
  // when a line was not UTF-8, else empty (plain ASCII).
  QString encoding() const;

 private:
  QFile m_file;
  const char *m_data = nullptr;
  QByteArray m_copy;  // when the file cannot be mapped
  qint64 m_size = 0;
  qint64 m_pos = 0;
  int m_lineCount = 0;
  int m_index = 0;
  bool m_failed = false;
  bool m_gb18030 = false;
  bool m_utf8 = false;
  std::unique_ptr<QStringDecoder> m_gbDecoder;
  // Lines are unscrambled sixteen at a time, side by side (see UnscrambleLines).
  static constexpr int Ahead = 16;
  QByteArray m_ahead[Ahead];
  int m_aheadCount = 0;
  int m_aheadNext = 0;
  void readAhead();
  bool DecodeGb18030(const QByteArray &bytes, QString &text);
};

namespace ProjectEncodings {
inline const QString Utf8 = QStringLiteral("UTF-8");
inline const QString Gb18030 = QStringLiteral("GB18030");
}  // namespace ProjectEncodings

// True when the bytes are valid UTF-8.
bool IsValidUtf8(const char *p, qint64 n);
enum class Utf8Kind { Ascii, Utf8, Invalid };
Utf8Kind Utf8Check(const char *p, qint64 n);
