#include "acquisition/serialmessage.h"

#include <QStringList>

#include "app/texts.h"

QString SerialBytesToText(const QByteArray &bytes) { return QString::fromLatin1(bytes); }
QByteArray SerialTextToBytes(const QString &text) { return text.toLatin1(); }

QString CleanSerialMessage(QString text, int eventChar) {
  const QString e(QChar(eventChar & 0xFF));
  const QString cr = QStringLiteral("\r"), lf = QStringLiteral("\n"), crlf = QStringLiteral("\r\n");
  const QString sp = QStringLiteral(" ");
  // Longest patterns first, each for all occurrences, so that the line end around E goes with it.
  const QString patterns[] = {sp + e + sp, sp + e,   e + sp,   crlf + e + crlf, cr + e + cr,
                              lf + e + lf, crlf + e, e + crlf, cr + e,          e + cr,
                              lf + e,      e + lf,   e};
  for (const QString &p : patterns) text.remove(p);
  return text;
}

QString SerialMessageBody(const QString &text, int eventChar, int dataChar) {
  if (dataChar == 0) return text;
  const QString cleaned = CleanSerialMessage(text, eventChar);
  const int at = cleaned.lastIndexOf(QChar(dataChar & 0xFF));
  return at < 0 ? QString() : cleaned.mid(at + 1);
}

QString SerialSegmentText(const QString &body, int from, int to) {
  QString s;
  if (from < 1) from = 1;  // positions before the first character start at the first
  if (to >= from && from <= body.size()) s = body.mid(from - 1, to - from + 1);
  s.remove(' ');
  s.remove(QStringLiteral("\r\n"));
  s.remove(QStringLiteral("\n\r"));
  s.remove('\r');
  s.remove('\n');
  return s;
}

QString SerialSegmentValue(const QString &segment, const QString &formula, bool *formulaOk) {
  if (formulaOk) *formulaOk = true;
  if (formula.trimmed().isEmpty()) return segment;
  return ApplyValueFormula(formula, segment, formulaOk);
}

SerialReading ProcessSerialMessage(const QString &text, int eventChar, int dataChar,
                                   const QVector<SerialSegmentDef> &segments) {
  SerialReading r;
  r.body = SerialMessageBody(text, eventChar, dataChar);
  QStringList values;
  for (const SerialSegmentDef &seg : segments) {
    bool ok = true;
    values << SerialSegmentValue(SerialSegmentText(r.body, seg.from, seg.to), seg.formula, &ok);
    if (!ok) r.formulaFailed = true;
  }
  if (!r.formulaFailed) r.values = values.join(',');
  return r;
}

QByteArray SerialRequestBytes(const QString &command) {
  QByteArray out;
  for (const QString &token : SplitCsvRow(command)) {
    if (token == QLatin1String("#13#10"))
      out += "\r\n";
    else if (token == QLatin1String("#10#13"))
      out += "\n\r";
    else if (token == QLatin1String("#13"))
      out += '\r';
    else if (token == QLatin1String("#10"))
      out += '\n';
    else
      out += SerialTextToBytes(token);
  }
  return out;
}

QVector<QByteArray> SerialMessageBuffer::append(const QByteArray &bytes) {
  QVector<QByteArray> done;
  qsizetype start = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != m_event) continue;
    const qsizetype piece = i + 1 - start;
    if (m_discarding) {
      // The end of a message that was too long: its tail is no reading either.
      m_discarding = false;
    } else if (m_buffer.size() + piece > m_limit) {
      ++m_overflows;
    } else {
      m_buffer.append(bytes.constData() + start, piece);
      done << m_buffer;
    }
    m_buffer.clear();
    start = i + 1;
  }
  if (!m_discarding) {
    const qsizetype rest = bytes.size() - start;
    if (m_buffer.size() + rest > m_limit) {
      // Too long to be a message: dropped up to the next event character.
      m_buffer.clear();
      ++m_overflows;
      m_discarding = true;
    } else {
      m_buffer.append(bytes.constData() + start, rest);
    }
  }
  return done;
}
