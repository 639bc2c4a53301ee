#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringEncoder>
#include <memory>
#include <utility>
#include <vector>

#include "workbook/linescrambler.h"

// Writes a project file atomically: lines go scrambled, each followed by CR LF, into a temporary
// file in the target's folder, which replaces the target only when everything was written and
// flushed. Until commit() succeeds the old file is untouched.
class ProjectFileWriter {
 public:
  // `encoding` is "UTF-8" (also when empty) or "GB18030"; texts and cells are written in it.
  bool open(const QString &path, const QString &encoding = QString());
  // Collects the file's bytes in memory instead (takeBytes() after commit()).
  bool openMemory(const QString &encoding = QString());
  QByteArray takeBytes() { return std::move(m_memory); }
  // Scrambles `plain` in place and appends it.
  void writeLine(QByteArray &plain);
  // The same for a line known to hold no NUL, CR or LF.
  void writeCleanLine(QByteArray &plain);
  void writeText(const QString &text);
  // Building a line in place: begin, append fields and separators, end.
  void beginLine();
  void appendBytes(const char *data, int n);
  // One comma-text field given in UTF-8 (quoted when it holds a comma, quote, blank or control
  // byte), converted to the file's encoding.
  void appendField(const char *data, int n);
  void endLine();
  // Lines built straight in the buffer: a cursor with at least `n` bytes free before end();
  // advance() hands back how far it was filled.
  char *cursor(qsizetype n) {
    reserveMore(n);
    return m_buffer.data() + m_used;
  }
  const char *end() const { return m_buffer.constData() + m_buffer.size(); }
  void advance(const char *to) { m_used = to - m_buffer.constData(); }
  // True when texts beyond ASCII are converted (appendField is needed for them).
  bool converts() const { return m_gb != nullptr; }
  bool ok() const { return m_ok; }
  // Marks the output failed: commit() then discards it.
  void fail() { m_ok = false; }
  bool commit();
  qint64 bytesWritten() const { return m_written; }

 private:
  void drain();
  // UTF-8 bytes in the file's encoding; only texts beyond ASCII need converting.
  bool encode(const char *data, int n, QByteArray &out);
  bool setEncoding(const QString &encoding);
  QSaveFile m_file;
  std::unique_ptr<QStringEncoder> m_gb;  // null for UTF-8 files
  QByteArray m_converted;
  void reserveMore(qsizetype n);
  QByteArray m_buffer;  // sized once; m_used bytes are filled
  qsizetype m_used = 0;
  uint16_t m_key = 0;
  // Lines are copied plain and scrambled side by side when the buffer is written (see
  // ScrambleLines): the complete lines waiting, and where the open line starts.
  std::vector<std::pair<qsizetype, int>> m_pending;
  qsizetype m_lineStart = 0;
  bool m_lineOpen = false;
  bool m_lineContinued = false;  // part of the open line went out already, scrambled with m_key
  void scramblePending();
  qint64 m_written = 0;
  bool m_ok = false;
  bool m_inMemory = false;
  QByteArray m_memory;
};
