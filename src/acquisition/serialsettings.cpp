#include "acquisition/serialsettings.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#include "app/inifile.h"
#include "app/runstate.h"

namespace {

const ComPortKeyDef kKeys[] = {
    {"Enabled", "Y"},
    {"Instrument", ""},
    {"BaudRate", "9600"},
    {"DataBits", "8"},
    {"StopBits", "1"},
    {"ParityBits", "None"},
    {"FlowControl", "None"},
    {"ControlDTR", "N"},
    {"ControlRTS", "N"},
    {"EventChar", "10"},
    {"DataChar", "0"},
    {"DiscardNull", "N"},
    {"ComDataType", "Forwardly"},
    {"Command", "?"},
    {"SecondsPassively", "1000"},
    {"SecondsCTS", "1000"},
    {"SecondsDSR", "1000"},
    {"SecondsRLSD", "1000"},
    {"DataCount", "1"},
};

QStringList Split(const char *texts) { return QString::fromLatin1(texts).split(' '); }

}  // namespace

const ComPortKeyDef *ComPortKeyTable(int *count) {
  *count = int(sizeof kKeys / sizeof kKeys[0]);
  return kKeys;
}

QString ComPortDefault(const QString &key) {
  for (const ComPortKeyDef &k : kKeys)
    if (key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(k.defaultValue);
  if (key.startsWith(QLatin1String("ByteFrom"), Qt::CaseInsensitive) ||
      key.startsWith(QLatin1String("ByteTo"), Qt::CaseInsensitive))
    return QStringLiteral("1");
  return QString();
}

QString SegmentKey(const char *format, int segment) { return QString::asprintf(format, segment); }

QStringList SerialBaudRateTexts() {
  return Split("110 300 600 1200 2400 4800 9600 14400 19200 38400 56000 57600 115200 128000 256000");
}
QStringList SerialDataBitsTexts() { return Split("5 6 7 8"); }
QStringList SerialStopBitsTexts() { return Split("1 1.5 2"); }
QStringList SerialParityTexts() { return Split("None Odd Even Mark Space"); }
QStringList SerialFlowControlTexts() { return Split("Hardware Software None Custom"); }
QStringList SerialModeTexts() { return Split("Forwardly Passively CTSMonitor DSRMonitor RLSDMonitor"); }

QString ComPortsFile() { return Run().comPortsFile(); }

QStringList ListSerialPorts(const QString &settingsFile) {
  QStringList ports;
  for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
    // Device paths work for every port; a bare name only for those under /dev.
    const QString name = info.systemLocation().isEmpty() ? info.portName() : info.systemLocation();
    if (!ports.contains(name)) ports << name;
  }
  for (const QString &section : IniSectionNames(settingsFile))
    if (!section.trimmed().isEmpty() && !ports.contains(section) &&
        section.compare(QLatin1String(MqttSettingsSection), Qt::CaseInsensitive) != 0)
      ports << section;
  return ports;
}

// ---- one section ----------------------------------------------------------------------------

ComPortSection ComPortSection::Read(const QString &settingsFile, const QString &port) {
  return ComPortSection(IniReadSection(settingsFile, port));
}

bool ComPortSection::Write(const QString &settingsFile, const QString &port) const {
  return IniWriteSection(settingsFile, port, m_lines);
}

int ComPortSection::find(const QString &key) const {
  for (int i = 0; i < m_lines.size(); ++i) {
    const int eq = m_lines[i].indexOf('=');
    if (eq > 0 && m_lines[i].left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QString ComPortSection::value(const QString &key) const {
  const int i = find(key);
  const QString v = i < 0 ? QString() : m_lines[i].mid(m_lines[i].indexOf('=') + 1);
  return v.isEmpty() ? ComPortDefault(key) : v;
}

int ComPortSection::intValue(const QString &key) const {
  bool ok = false;
  const int n = value(key).trimmed().toInt(&ok);
  return ok ? n : ComPortDefault(key).toInt();
}

void ComPortSection::setValue(const QString &key, const QString &text) {
  const int i = find(key);
  const QString line = key + '=' + text;
  if (i < 0)
    m_lines << line;
  else
    m_lines[i] = line;
}

ComPortConfig ReadComPortConfig(const ComPortSection &s, const QString &port) {
  ComPortConfig c;
  c.name = port;
  c.enabled = s.isYes("Enabled");
  c.instrument = s.value("Instrument");
  c.baudRate = s.value("BaudRate");
  c.dataBits = s.value("DataBits");
  c.stopBits = s.value("StopBits");
  c.parity = s.value("ParityBits");
  c.dtr = s.isYes("ControlDTR");
  c.rts = s.isYes("ControlRTS");
  c.discardNull = s.isYes("DiscardNull");
  // A character code outside 0-255 cannot be a byte of the stream: fall back to the default.
  c.eventChar = s.intValue("EventChar");
  if (c.eventChar < 0 || c.eventChar > 255) c.eventChar = 10;
  c.dataChar = s.intValue("DataChar");
  if (c.dataChar < 0 || c.dataChar > 255) c.dataChar = 0;
  c.mode = s.value("ComDataType");
  c.command = s.value("Command");
  c.requestInterval = s.intValue("SecondsPassively");
  c.dataCount = s.value("DataCount");
  const int n = qBound(0, s.intValue("DataCount"), MaxSerialSegments);
  for (int k = 0; k < n; ++k) {
    SerialSegmentDef seg;
    seg.from = s.intValue(SegmentKey("ByteFrom%d", k));
    seg.to = s.intValue(SegmentKey("ByteTo%d", k));
    seg.formula = s.value(SegmentKey("Formula%d", k));
    c.segments << seg;
  }
  return c;
}

// ---- port parameters ------------------------------------------------------------------------

bool ApplyBaudRate(QSerialPort &port, const QString &text) {
  bool ok = false;
  const int rate = text.trimmed().toInt(&ok);
  if (!ok || rate <= 0) return false;
  return port.setBaudRate(rate);
}

bool ApplyDataBits(QSerialPort &port, const QString &text) {
  static const QSerialPort::DataBits bits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                               QSerialPort::Data8};
  const int i = SerialDataBitsTexts().indexOf(text);
  if (i < 0) return false;
  return port.setDataBits(bits[i]);
}

bool ApplyStopBits(QSerialPort &port, const QString &text) {
  static const QSerialPort::StopBits bits[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                               QSerialPort::TwoStop};
  const int i = SerialStopBitsTexts().indexOf(text);
  if (i < 0) return false;
  return port.setStopBits(bits[i]);
}

bool ApplyParity(QSerialPort &port, const QString &text) {
  static const QSerialPort::Parity parity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                               QSerialPort::EvenParity, QSerialPort::MarkParity,
                                               QSerialPort::SpaceParity};
  const int i = SerialParityTexts().indexOf(text);
  if (i < 0) return false;
  return port.setParity(parity[i]);
}

void ApplyPortSettings(QSerialPort &port, const ComPortConfig &config) {
  port.setPortName(config.name);
  port.setBaudRate(9600);
  port.setDataBits(QSerialPort::Data8);
  port.setStopBits(QSerialPort::OneStop);
  port.setParity(QSerialPort::NoParity);
  port.setFlowControl(QSerialPort::NoFlowControl);
  ApplyBaudRate(port, config.baudRate);
  ApplyDataBits(port, config.dataBits);
  ApplyStopBits(port, config.stopBits);
  ApplyParity(port, config.parity);
}

void ApplyControlLines(QSerialPort &port, const ComPortConfig &config) {
  // Pseudo terminals have no modem lines; the request fails there without harm.
  port.setDataTerminalReady(config.dtr);
  port.setRequestToSend(config.rts);
}
