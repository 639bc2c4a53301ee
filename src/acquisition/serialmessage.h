#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>

#include "acquisition/serialsettings.h"

// Turning one received message into values; shared by collection and the live test.

// Bytes of the stream as text: one character per byte, so the codes match the character list.
QString SerialBytesToText(const QByteArray &bytes);
QByteArray SerialTextToBytes(const QString &text);

// Removes the event character together with the blanks and line ends around it.
QString CleanSerialMessage(QString text, int eventChar);
// The message body: without a data character (0) the text as received; otherwise cleaned and
// only what follows the last data character (empty when it does not occur).
QString SerialMessageBody(const QString &text, int eventChar, int dataChar);
// Characters from..to (1-based, inclusive) of the body, without blanks and line ends; a range past
// the end gives what exists.
QString SerialSegmentText(const QString &body, int from, int to);
// The segment after its formula (a blank formula or a non-numeric value leaves it unchanged).
// formulaOk is false when the formula could not be evaluated.
QString SerialSegmentValue(const QString &segment, const QString &formula, bool *formulaOk = nullptr);

struct SerialReading {
  QString body;                // the cleaned message
  QString values;              // segment values joined with ","
  bool formulaFailed = false;  // a formula could not be evaluated; values is then empty
};
SerialReading ProcessSerialMessage(const QString &text, int eventChar, int dataChar,
                                   const QVector<SerialSegmentDef> &segments);

// The request of a passive device: comma tokens joined, "#13#10", "#10#13", "#13", "#10" as line ends.
QByteArray SerialRequestBytes(const QString &command);

// Gathers received bytes and hands out complete messages, each ending with the event character.
// A message longer than `limit` bytes (event character included) is broken: it is counted as an
// overflow and dropped whole, up to and including its event character, so memory stays bounded
// and no part of it becomes a reading.
class SerialMessageBuffer {
 public:
  explicit SerialMessageBuffer(int eventChar = 10, int limit = 65536)
      : m_event(char(eventChar)), m_limit(limit) {}
  void setEventChar(int eventChar) { m_event = char(eventChar); }
  // Appends bytes and returns the messages completed by them, in order.
  QVector<QByteArray> append(const QByteArray &bytes);
  const QByteArray &pending() const { return m_buffer; }
  int overflows() const { return m_overflows; }
  void clear() {
    m_buffer.clear();
    m_discarding = false;
  }

 private:
  char m_event;
  int m_limit;
  QByteArray m_buffer;
  int m_overflows = 0;
  bool m_discarding = false;  // inside a broken message, until its event character
};
