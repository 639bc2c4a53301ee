#include "acquisition/tcomporthandler.h"

#include <QSerialPort>
#include <QTimer>

TComPortHandler::TComPortHandler(QObject *owner, const QString &settingsFile)
    : QObject(owner), m_settingsFile(settingsFile) {
  m_clock.start();
}

TComPortHandler::~TComPortHandler() {
  StopAll();
  ReleasePorts();
}

void TComPortHandler::LoadSettings() { LoadSettings(ListSerialPorts(m_settingsFile)); }

void TComPortHandler::LoadSettings(const QStringList &ports, bool forceEnabled) {
  ReleasePorts();
  for (const QString &name : ports) {
    auto state = std::make_unique<PortState>();
    const ComPortSection section = ComPortSection::Read(m_settingsFile, name);
    state->config = ReadComPortConfig(section, name);
    if (wholeMessageByDefault && section.lines().isEmpty())
      state->config.segments = {{1, 1 << 20, QString()}};
    if (forceEnabled) state->config.enabled = true;
    m_ports.push_back(std::move(state));
    setUpPort(int(m_ports.size()) - 1);
  }
}

void TComPortHandler::setUpPort(int i) {
  PortState &s = *m_ports[size_t(i)];
  s.port = std::make_unique<QSerialPort>();
  ApplyPortSettings(*s.port, s.config);
  s.skipNextCts = true;
  s.buffer.setEventChar(s.config.eventChar);
  connect(s.port.get(), &QSerialPort::readyRead, this, [this, i] { PortRxFlag(i); });
  connect(s.port.get(), &QSerialPort::errorOccurred, this, [this, i] { portError(i); });
  if (s.config.mode == QLatin1String("Passively")) {
    s.requestTimer = std::make_unique<QTimer>();
    // A zero or negative interval would flood the device: at most one request per 10 ms.
    s.requestTimer->setInterval(qMax(10, s.config.requestInterval));
    connect(s.requestTimer.get(), &QTimer::timeout, this, [this, i] { RequestTimer(i); });
  } else if (s.config.mode == QLatin1String("CTSMonitor")) {
    s.ctsHigh = false;
    s.ctsPoll = std::make_unique<QTimer>();
    s.ctsPoll->setInterval(CtsPollMs);
    connect(s.ctsPoll.get(), &QTimer::timeout, this, [this, i] { pollCts(i); });
  }
}

bool TComPortHandler::StartAll(QString *error) {
  for (int i = 0; i < portCount(); ++i) {
    PortState &s = *m_ports[size_t(i)];
    if (!s.config.enabled) continue;
    if (!s.port->open(QIODevice::ReadWrite)) {
      if (error) *error = QStringLiteral("%1: %2").arg(s.config.name, s.port->errorString());
      s.port->clearError();
      // Leave nothing half started: the ports opened before this one are closed again.
      StopAll();
      return false;
    }
    ApplyControlLines(*s.port, s.config);
    s.port->clear();
    s.port->clearError();
    s.buffer.clear();
    s.skipNextCts = true;
    s.lastCtsLine = bool(s.port->pinoutSignals() & QSerialPort::ClearToSendSignal);
    if (s.requestTimer) s.requestTimer->start();
    if (s.ctsPoll) s.ctsPoll->start();
  }
  return true;
}

void TComPortHandler::closePort(int i) {
  PortState &s = *m_ports[size_t(i)];
  if (s.requestTimer) s.requestTimer->stop();
  if (s.ctsPoll) s.ctsPoll->stop();
  if (s.port && s.port->isOpen()) {
    s.port->clear();
    s.port->close();
  }
}

void TComPortHandler::StopAll() {
  for (int i = 0; i < portCount(); ++i) closePort(i);
}

void TComPortHandler::ReleasePorts() {
  for (auto &s : m_ports) {
    if (s->requestTimer) s->requestTimer->disconnect(this);
    if (s->ctsPoll) s->ctsPoll->disconnect(this);
    if (s->port) s->port->disconnect(this);
  }
  m_ports.clear();
}

bool TComPortHandler::isOpen(int i) const { return m_ports[size_t(i)]->port->isOpen(); }

int TComPortHandler::openPortCount() const {
  int n = 0;
  for (const auto &s : m_ports) n += s->port->isOpen() ? 1 : 0;
  return n;
}

void TComPortHandler::PortRxFlag(int i) {
  PortState &s = *m_ports[size_t(i)];
  if (!s.port->isOpen()) return;
  const QByteArray bytes = s.port->readAll();
  const int overflows = s.buffer.overflows();
  const QVector<QByteArray> messages = s.buffer.append(bytes);
  // Each broken message counts once. Copies: the handler may stop collection.
  const QString name = s.config.name;
  const int broken = s.buffer.overflows() - overflows;
  for (int k = 0; k < broken && OnDropped; ++k) OnDropped(name, QString());
  if (broken > 0 && (i >= portCount() || !m_ports[size_t(i)]->port->isOpen())) return;
  for (const QByteArray &m : messages) {
    s.lastText = SerialBytesToText(m);
    // A CTS monitor takes the last message when the line falls.
    if (s.config.mode != QLatin1String("CTSMonitor")) ProcessReading(i, s.lastText);
    // The handler may have stopped collection.
    if (i >= portCount() || !m_ports[size_t(i)]->port->isOpen()) return;
  }
}

void TComPortHandler::PortCTSChange(int i, bool high, qint64 nowMs) {
  PortState &s = *m_ports[size_t(i)];
  if (s.skipNextCts) {
    s.skipNextCts = false;
    return;
  }
  if (high && !s.ctsHigh) {
    s.ctsHigh = true;
    s.ctsHighSince = nowMs;
  } else if (!high && s.ctsHigh) {
    if (nowMs - s.ctsHighSince < MinimumCtsHighMs) return;
    s.ctsHigh = false;
    ProcessReading(i, s.lastText);
  }
}

void TComPortHandler::pollCts(int i) {
  PortState &s = *m_ports[size_t(i)];
  if (!s.port->isOpen()) return;
  const bool line = bool(s.port->pinoutSignals() & QSerialPort::ClearToSendSignal);
  s.port->clearError();  // lines that cannot be read (pseudo terminals) are no reason to stop
  if (line == s.lastCtsLine) return;
  s.lastCtsLine = line;
  PortCTSChange(i, line, m_clock.elapsed());
}

void TComPortHandler::ProcessReading(int i, const QString &text) {
  if (text.isEmpty()) return;
  const PortState &s = *m_ports[size_t(i)];
  const SerialReading r =
      ProcessSerialMessage(text, s.config.eventChar, s.config.dataChar, s.config.segments);
  if (r.formulaFailed) {
    if (OnDropped) OnDropped(QString(s.config.name), r.body);
    return;
  }
  // Copies: the handler may stop collection, which frees the port's state.
  const QString name = s.config.name, instrument = s.config.instrument;
  if (OnReading) OnReading(*this, name, instrument, r.body, r.values);
}

void TComPortHandler::RequestTimer(int i) {
  PortState &s = *m_ports[size_t(i)];
  if (s.port->isOpen()) s.port->write(SerialRequestBytes(s.config.command));
}

void TComPortHandler::portError(int i) {
  if (i >= portCount()) return;
  PortState &s = *m_ports[size_t(i)];
  const QSerialPort::SerialPortError e = s.port->error();
  if (e == QSerialPort::NoError || !s.port->isOpen()) return;
  // Timeouts and unsupported line queries are harmless; losing the device is not.
  if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError && e != QSerialPort::WriteError &&
      e != QSerialPort::DeviceNotFoundError && e != QSerialPort::PermissionError)
    return;
  const QString error = s.port->errorString();
  s.port->clearError();
  if (s.requestTimer) s.requestTimer->stop();
  if (s.ctsPoll) s.ctsPoll->stop();
  s.port->close();
  // The handler may stop collection and free this port's state: hand it copies.
  const QString name = s.config.name;
  if (OnPortLost) OnPortLost(name, error);
}
