#include "workbook/projectfilewriter.h"

#include "workbook/linescrambler.h"

namespace {
constexpr int BufferBytes = 1 << 20;
}

bool ProjectFileWriter::open(const QString &path) {
  m_file.setFileName(path);
  m_file.setDirectWriteFallback(false);
  m_ok = m_file.open(QIODevice::WriteOnly);
  m_buffer.reserve(BufferBytes + 4096);
  return m_ok;
}

void ProjectFileWriter::writeLine(QByteArray &plain) {
  for (char &c : plain)
    if (c == 0 || c == '\n' || c == '\r') c = ' ';
  writeCleanLine(plain);
}

void ProjectFileWriter::writeCleanLine(QByteArray &plain) {
  if (!m_ok) return;
  ScrambleBytes(plain.data(), int(plain.size()));
  m_buffer.append(plain);
  m_buffer.append("\r\n", 2);
  if (m_buffer.size() >= BufferBytes) drain();
}

void ProjectFileWriter::writeText(const QString &text) {
  QByteArray b = text.toUtf8();
  writeLine(b);
}

void ProjectFileWriter::drain() {
  if (!m_ok || m_buffer.isEmpty()) return;
  if (m_file.write(m_buffer) != m_buffer.size()) m_ok = false;
  m_written += m_buffer.size();
  m_buffer.clear();
}

bool ProjectFileWriter::commit() {
  drain();
  if (!m_ok) {
    m_file.cancelWriting();
    m_file.commit();  // discards the temporary file
    return false;
  }
  return m_file.commit();
}
