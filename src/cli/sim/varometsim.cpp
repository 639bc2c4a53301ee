// varomet-sim: an instrument on a serial device, for tests and demonstrations.
//
//   varomet-sim --device /dev/pts/7 --format plain --rate 50 --count 100
//   varomet-sim --device /tmp/ttyA --format passive --values diameters.csv
//   varomet-sim --mqtt 127.0.0.1:1883 --topic line1/diameter --rate 10000 --count 10000 [--json]
//
// Formats: plain "12.345" CR LF; datachar "W=12.345" CR LF ("=" is the data character);
// segments "ST,+0012.345,g" CR LF (the value is characters 4-12); passive answers every request
// (any bytes ending in CR or LF) with a plain reading.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <random>

#include "mqttpublisher.h"

namespace {

// Writes the optional error and the usage text to standard error and returns 2, so a parse fault
// can end main with `return Usage(...)`. --help calls it with an empty error and exits with 0
// instead.
int Usage(const QString &error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "varomet-sim: " << error << '\n';
  err << "usage: varomet-sim --device PATH --format plain|datachar|segments|passive --rate R [--count N]\n"
         "                   [--values FILE] [--mean M --sd S --seed N] [--baud B]\n"
         "       varomet-sim --mqtt HOST[:PORT] --topic T --rate R --count N [--json] [--user U] "
         "[--client-id ID]\n"
         "                   [--values FILE] [--mean M --sd S --seed N]\n"
         "  (the password of --user comes from VAROMET_MQTT_PASSWORD; readings are published with QoS 1)\n"
         "  writes R readings a second (0 = as fast as possible; ignored by passive) to the serial device:\n"
         "  the numbers of a one-column file in order (lines that are not a number are skipped; with\n"
         "  --count larger than the file they repeat), or normal random readings (mean 10, sd 0.1)\n";
  return 2;
}

struct Options {
  QString device, format = "plain", valuesFile;
  QString mqtt, topic, user, clientId;
  bool json = false;
  double rate = 10, mean = 10, sd = 0.1;
  long long count = -1;  // -1: until the values end, or for ever
  unsigned seed = 1;
  int baud = 9600;
};

class Simulator {
 public:
  // The next reading as text, for the broker path.
  QString next() {
    const QString v = nextValue();
    // The counter must rise after nextValue, because nextValue picks the file value by m_sent.
    ++m_sent;
    return v;
  }
  // The generator is seeded from --seed, so the same seed, mean and sd give the same random
  // readings on every run.
  explicit Simulator(const Options &o) : m_o(o), m_random(o.seed), m_normal(o.mean, o.sd) {}

  // Without a file this does nothing and the readings are random. Each number's text is kept as
  // written, so a file value of 12.30 is sent as 12.30 and is not reformatted.
  bool loadValues(QString &error) {
    if (m_o.valuesFile.isEmpty()) return true;
    QFile f(m_o.valuesFile);
    if (!f.open(QIODevice::ReadOnly)) {
      error = QStringLiteral("cannot read %1").arg(m_o.valuesFile);
      return false;
    }
    while (!f.atEnd()) {
      // The first field of a comma-separated line; headers and blank lines are skipped.
      const QString field = QString::fromUtf8(f.readLine()).trimmed().section(',', 0, 0).trimmed();
      bool ok = false;
      const double v = field.toDouble(&ok);
      if (ok && std::isfinite(v)) m_values << field;
    }
    if (m_values.isEmpty()) {
      error = QStringLiteral("%1 holds no numbers").arg(m_o.valuesFile);
      return false;
    }
    // Without --count the file is sent once. With a larger count nextValue wraps round; with a
    // smaller one the rest of the file is never sent.
    if (m_o.count < 0) m_o.count = m_values.size();
    return true;
  }

  bool open(QString &error) {
    m_port.setPortName(m_o.device);
    m_port.setBaudRate(m_o.baud);
    // The port is opened for reading too, because the passive format reads its requests from it.
    if (!m_port.open(QIODevice::ReadWrite)) {
      error = QStringLiteral("cannot open %1: %2").arg(m_o.device, m_port.errorString());
      return false;
    }
    // Only resource and write errors end the run, with exit code 3; other port errors are ignored.
    QObject::connect(&m_port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
      if (e == QSerialPort::ResourceError || e == QSerialPort::WriteError) finish(3);
    });
    return true;
  }

  void start() {
    if (m_o.format == QLatin1String("passive")) {
      QObject::connect(&m_port, &QSerialPort::readyRead, [this] { answerRequests(); });
      return;
    }
    m_clock.start();
    QObject::connect(&m_tick, &QTimer::timeout, [this] { sendDue(); });
    // The timer ticks every 5 ms below 200 readings a second, otherwise every 1 ms (rate 0
    // included). sendDue works from the elapsed time, so late ticks catch up in a single write.
    m_tick.start(m_o.rate > 0 && m_o.rate < 200 ? 5 : 1);
  }

 private:
  QString nextValue() {
    // The file is cycled by m_sent: with 3 values, the fifth reading (m_sent 4) takes index 1.
    if (!m_values.isEmpty()) return m_values[int(m_sent % m_values.size())];
    return QString::number(m_normal(m_random), 'f', 3);
  }

  QByteArray reading(const QString &value) const {
    if (m_o.format == QLatin1String("datachar")) return "W=" + value.toLatin1() + "\r\n";
    if (m_o.format == QLatin1String("segments")) {
      // Sign, zero padding and three decimals in nine characters: 12.345 becomes +0012.345 and
      // -1.5 becomes -0001.500.
      const QString v = QString::asprintf("%+09.3f", value.toDouble());
      return "ST," + v.toLatin1() + ",g\r\n";
    }
    return value.toLatin1() + "\r\n";
  }

  // A negative count (no --count and no file) never ends.
  bool done() const { return m_o.count >= 0 && m_sent >= m_o.count; }

  void sendDue() {
    // Readings owed so far, with one counted at time zero. At rate 50 after 130 ms, 130*50/1000 =
    // 6.5 truncates to 6, plus 1 gives 7. Rate 0 owes 256 more on each tick.
    long long due = m_o.rate > 0 ? (long long)(m_clock.elapsed() * m_o.rate / 1000.0) + 1 : m_sent + 256;
    if (m_o.count >= 0) due = std::min(due, m_o.count);
    QByteArray chunk;
    while (m_sent < due) {
      chunk += reading(nextValue());
      ++m_sent;
    }
    if (!chunk.isEmpty()) m_port.write(chunk);
    if (done()) finish(0);
  }

  void answerRequests() {
    m_request += m_port.readAll();
    int end;
    // A request ends at its first LF, or failing that at its first CR, so a CR LF pair counts as
    // one request. An unfinished request stays in m_request until the next readyRead.
    while ((end = m_request.indexOf('\n')) >= 0 || (end = m_request.indexOf('\r')) >= 0) {
      m_request.remove(0, end + 1);
      // Once the count is reached, further requests are consumed but not answered.
      if (done()) break;
      m_port.write(reading(nextValue()));
      ++m_sent;
    }
    if (done()) finish(0);
  }

  void finish(int code) {
    // Only the first call acts, so a port error after a normal finish cannot change the exit code.
    if (m_finished) return;
    m_finished = true;
    m_tick.stop();
    if (code == 0) {
      // On success the pending bytes are drained, each wait lasting up to 2 s, so the last
      // readings reach the device before exit. After an error nothing is waited for.
      while (m_port.bytesToWrite() > 0 && m_port.waitForBytesWritten(2000)) {
      }
    }
    QCoreApplication::exit(code);
  }

  Options m_o;
  QSerialPort m_port;
  QTimer m_tick;
  QElapsedTimer m_clock;
  QStringList m_values;
  QByteArray m_request;
  long long m_sent = 0;
  bool m_finished = false;
  std::mt19937 m_random;
  std::normal_distribution<double> m_normal;
};

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  Options o;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      Usage(QString());
      return 0;
    }
    if (a == QLatin1String("--json")) {
      o.json = true;
      continue;
    }
    // Every other option takes the next argument, so an unknown option given last is reported as
    // needing a value.
    if (i + 1 >= args.size()) return Usage(a + " needs a value");
    const QString v = args[++i];
    // String options leave ok true. Numeric ones set it from the parse and their range check, so
    // --rate -1, --sd -0.5 or --count abc end in the bad-value message.
    bool ok = true;
    if (a == QLatin1String("--device"))
      o.device = v;
    else if (a == QLatin1String("--mqtt"))
      o.mqtt = v;
    else if (a == QLatin1String("--topic"))
      o.topic = v;
    else if (a == QLatin1String("--user"))
      o.user = v;
    else if (a == QLatin1String("--client-id"))
      o.clientId = v;
    else if (a == QLatin1String("--format"))
      o.format = v;
    else if (a == QLatin1String("--values"))
      o.valuesFile = v;
    else if (a == QLatin1String("--rate"))
      ok = (o.rate = v.toDouble(&ok)) >= 0 && ok && std::isfinite(o.rate);
    else if (a == QLatin1String("--count"))
      ok = (o.count = v.toLongLong(&ok)) >= 0 && ok;
    else if (a == QLatin1String("--mean"))
      o.mean = v.toDouble(&ok);
    else if (a == QLatin1String("--sd"))
      ok = (o.sd = v.toDouble(&ok)) >= 0 && ok;
    else if (a == QLatin1String("--seed"))
      o.seed = v.toUInt(&ok);
    else if (a == QLatin1String("--baud"))
      ok = (o.baud = v.toInt(&ok)) > 0 && ok;
    else
      return Usage(QStringLiteral("unknown option %1").arg(a));
    if (!ok) return Usage(QStringLiteral("bad value \"%1\" for %2").arg(v, a));
  }
  // The broker path is chosen first: --device and --format are then ignored and no port is opened.
  if (!o.mqtt.isEmpty()) {
    if (o.topic.isEmpty() || o.topic.contains('+') || o.topic.contains('#'))
      return Usage("--mqtt needs --topic without wildcards");
    Simulator sim(o);
    QString error;
    if (!sim.loadValues(error)) {
      QTextStream(stderr) << "varomet-sim: " << error << '\n';
      return 1;
    }
    MqttPublishOptions p;
    p.address = o.mqtt;
    p.topic = o.topic;
    p.user = o.user;
    p.clientId = o.clientId;
    p.rate = o.rate;
    p.json = o.json;
    // Without --count and without a file, 100 readings are published; with a file, loadValues has
    // already set the count to the file's length.
    p.count = o.count < 0 ? 100 : o.count;
    return PublishMqtt(p, [&sim] { return sim.next(); });
  }
  if (o.device.isEmpty()) return Usage("--device or --mqtt is required");
  if (!QStringList{"plain", "datachar", "segments", "passive"}.contains(o.format))
    return Usage(QStringLiteral("unknown format %1").arg(o.format));
  Simulator sim(o);
  QString error;
  // The file is read before the port is opened, so a bad file fails without touching the device.
  if (!sim.loadValues(error) || !sim.open(error)) {
    QTextStream(stderr) << "varomet-sim: " << error << '\n';
    return 1;
  }
  // With a count of 0 nothing is sent. Without this return, passive would wait for a request
  // before it ever checked done().
  if (o.count == 0) return 0;
  sim.start();
  // Runs until finish calls exit; with a negative count it runs until the port fails or the
  // process is stopped.
  return QCoreApplication::exec();
}
