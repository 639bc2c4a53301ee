#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

class QSerialPort;

// ComPorts.ini: one section per port; every value is text, a missing or empty key takes its default.
struct ComPortKeyDef {
  const char *key;
  const char *defaultValue;
};
// The keys other than the per-segment ones, in the order the dialog writes them.
const ComPortKeyDef *ComPortKeyTable(int *count);
// Default of a key; ByteFrom%d and ByteTo%d give "1", Formula%d and unknown keys nothing.
QString ComPortDefault(const QString &key);
QString SegmentKey(const char *format, int segment);  // "ByteFrom%d" with 0 -> "ByteFrom0"

// The value texts the parameter drop-downs offer.
QStringList SerialBaudRateTexts();
QStringList SerialDataBitsTexts();
QStringList SerialStopBitsTexts();
QStringList SerialParityTexts();
QStringList SerialFlowControlTexts();
QStringList SerialModeTexts();  // Forwardly, Passively, CTSMonitor, DSRMonitor, RLSDMonitor
constexpr int MaxSerialSegments = 15;

// The settings file in the configuration folder.
QString ComPortsFile();
// The section of the broker settings in the same file; it names no port.
inline constexpr char MqttSettingsSection[] = "MQTT";
// Ports the system enumerates, then every further port named by a section of the file (pseudo
// terminals and adapters that enumerate late), without duplicates.
QStringList ListSerialPorts(const QString &settingsFile);

// One port's section as name=value lines, looked up without regard to case; setting a key keeps
// the others (keys are never deleted).
class ComPortSection {
 public:
  ComPortSection() = default;
  explicit ComPortSection(QStringList lines) : m_lines(std::move(lines)) {}
  static ComPortSection Read(const QString &settingsFile, const QString &port);
  bool Write(const QString &settingsFile, const QString &port) const;

  // Stored text, or the key's default when missing or empty.
  QString value(const QString &key) const;
  int intValue(const QString &key) const;  // the default's number when the text is not an integer
  bool isYes(const QString &key) const { return value(key) == QLatin1String("Y"); }
  void setValue(const QString &key, const QString &text);
  const QStringList &lines() const { return m_lines; }

 private:
  int find(const QString &key) const;
  QStringList m_lines;
};

// One data segment of a message: 1-based inclusive character positions and a value formula.
struct SerialSegmentDef {
  int from = 1;
  int to = 1;
  QString formula;
};

// Everything collection needs of one port, read from its section with the defaults.
struct ComPortConfig {
  QString name;
  bool enabled = true;
  QString instrument;
  QString baudRate = "9600", dataBits = "8", stopBits = "1", parity = "None";
  bool dtr = false, rts = false, discardNull = false;
  int eventChar = 10;
  int dataChar = 0;
  QString mode = "Forwardly";
  QString command = "?";
  int requestInterval = 1000;  // ms, Passively
  QString dataCount = "1";
  QVector<SerialSegmentDef> segments;
};
ComPortConfig ReadComPortConfig(const ComPortSection &section, const QString &port);

// Port parameters by their exact texts; other text leaves the port's default (9600 8N1).
// A positive whole number that is not in the baud list is taken as a custom rate.
bool ApplyBaudRate(QSerialPort &port, const QString &text);
bool ApplyDataBits(QSerialPort &port, const QString &text);
bool ApplyStopBits(QSerialPort &port, const QString &text);
bool ApplyParity(QSerialPort &port, const QString &text);
// Everything the settings ask of the port before it opens (DTR and RTS are set after opening).
void ApplyPortSettings(QSerialPort &port, const ComPortConfig &config);
void ApplyControlLines(QSerialPort &port, const ComPortConfig &config);
