#include "acquisition/mqttsource.h"

#include <mosquitto.h>

#include <QSysInfo>
#include <mutex>

#include "acquisition/serialsettings.h"
#include "app/inifile.h"
#include "app/inputlimits.h"

namespace {

QString Key(const char *name, int i) { return QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i); }

bool ReadInt(const QString &text, long long min, long long max, int &out) {
  long long v = 0;
  if (!InputLimits::ParseBoundedInt(QStringView(text).trimmed(), min, max, v)) return false;
  out = int(v);
  return true;
}

}  // namespace

bool MqttSettings::ParseAddress(const QString &text, QString &host, int &port) {
  const QString t = text.trimmed();
  const int colon = t.lastIndexOf(QLatin1Char(':'));
  // A bare IPv6 address holds colons of its own; it takes the default port.
  if (colon > 0 && t.count(QLatin1Char(':')) == 1) {
    host = t.left(colon);
    return ReadInt(t.mid(colon + 1), 1, 65535, port);
  }
  host = t;
  port = 1883;
  return !host.isEmpty();
}

MqttSettings MqttSettings::Load(const QString &iniFile) {
  MqttSettings s;
  const QString sec = QLatin1String(MqttSettingsSection);
  auto get = [&](const char *key, const QString &def = {}) {
    return IniReadString(iniFile, sec, QLatin1String(key), def).trimmed();
  };
  s.host = get("Host", s.host).left(255);
  ReadInt(get("Port"), 1, 65535, s.port);
  s.clientId = get("ClientId").left(128);
  s.user = get("User").left(256);
  ReadInt(get("KeepAlive"), 5, 3600, s.keepAliveSeconds);
  s.tls = get("Tls") == QLatin1String("1");
  s.caFile = get("CaFile");
  s.certFile = get("CertFile");
  s.keyFile = get("KeyFile");
  s.rules.json = get("Payload").compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
  s.jsonTopic = get("JsonTopic").left(MqttLimits::MaxTopicBytes);
  s.rules.valuePath = get("ValuePath", s.rules.valuePath).left(MqttLimits::MaxPathChars + 1);
  s.rules.timePath = get("TimePath").left(MqttLimits::MaxPathChars + 1);
  s.rules.characteristicPath = get("CharacteristicPath").left(MqttLimits::MaxPathChars + 1);
  int count = 0;
  ReadInt(get("TopicCount"), 0, MqttLimits::MaxSubscriptions, count);
  for (int i = 1; i <= count; ++i) {
    MqttTopicColumn t{get(Key("Topic", i).toLatin1()).left(MqttLimits::MaxTopicBytes),
                      get(Key("Characteristic", i).toLatin1()).left(MqttLimits::MaxCharacteristicChars)};
    if (!t.topic.isEmpty()) s.rules.topics << t;
  }
  return s;
}

bool MqttSettings::Save(const QString &iniFile) const {
  QStringList lines{
      QStringLiteral("Host=") + host,
      QStringLiteral("Port=%1").arg(port),
      QStringLiteral("ClientId=") + clientId,
      QStringLiteral("User=") + user,
      QStringLiteral("KeepAlive=%1").arg(keepAliveSeconds),
      QStringLiteral("Tls=%1").arg(tls ? 1 : 0),
      QStringLiteral("CaFile=") + caFile,
      QStringLiteral("CertFile=") + certFile,
      QStringLiteral("KeyFile=") + keyFile,
      QStringLiteral("Payload=") + (rules.json ? QStringLiteral("json") : QStringLiteral("plain")),
      QStringLiteral("JsonTopic=") + jsonTopic,
      QStringLiteral("ValuePath=") + rules.valuePath,
      QStringLiteral("TimePath=") + rules.timePath,
      QStringLiteral("CharacteristicPath=") + rules.characteristicPath,
      QStringLiteral("TopicCount=%1").arg(rules.topics.size())};
  for (int i = 0; i < rules.topics.size(); ++i) {
    lines << Key("Topic", i + 1) + QLatin1Char('=') + rules.topics[i].topic;
    lines << Key("Characteristic", i + 1) + QLatin1Char('=') + rules.topics[i].characteristic;
  }
  return IniWriteSection(iniFile, QLatin1String(MqttSettingsSection), lines);
}

QString MqttSettings::Validate() const {
  if (host.trimmed().isEmpty()) return QStringLiteral("no broker address");
  if (port < 1 || port > 65535) return QStringLiteral("the port must be 1 to 65535");
  if (rules.json) {
    if (jsonTopic.trimmed().isEmpty()) return QStringLiteral("no topic");
    QStringList segments;
    QString error;
    if (!ParseFieldPath(rules.valuePath, segments, error)) return QStringLiteral("value field: ") + error;
    if (!rules.timePath.trimmed().isEmpty() && !ParseFieldPath(rules.timePath, segments, error))
      return QStringLiteral("time field: ") + error;
    if (!rules.characteristicPath.trimmed().isEmpty() &&
        !ParseFieldPath(rules.characteristicPath, segments, error))
      return QStringLiteral("characteristic field: ") + error;
  } else {
    if (rules.topics.isEmpty()) return QStringLiteral("no topic");
    if (rules.topics.size() > MqttLimits::MaxSubscriptions)
      return QStringLiteral("more than %1 topics").arg(MqttLimits::MaxSubscriptions);
  }
  for (const QString &f : Filters()) {
    if (f.toUtf8().size() > MqttLimits::MaxTopicBytes) return QStringLiteral("a topic is too long");
    if (mosquitto_sub_topic_check(f.toUtf8().constData()) != MOSQ_ERR_SUCCESS)
      return QStringLiteral("\"%1\" is not a valid topic filter").arg(f);
  }
  if (tls) {
    if (!caFile.isEmpty() && !InputLimits::IsRegularFile(caFile))
      return QStringLiteral("cannot read the CA file %1").arg(caFile);
    if (certFile.isEmpty() != keyFile.isEmpty())
      return QStringLiteral("a client certificate needs its key file");
    if (!certFile.isEmpty() &&
        (!InputLimits::IsRegularFile(certFile) || !InputLimits::IsRegularFile(keyFile)))
      return QStringLiteral("cannot read the client certificate or key");
  }
  return {};
}

QStringList MqttSettings::Filters() const {
  if (rules.json) return {jsonTopic.trimmed()};
  QStringList out;
  for (const MqttTopicColumn &t : rules.topics)
    if (!out.contains(t.topic)) out << t.topic;
  return out;
}

QString MqttSettings::SecretName() const { return QStringLiteral("mqtt:%1@%2:%3").arg(user, host).arg(port); }

QString MqttConnectText(int rc) { return QString::fromUtf8(mosquitto_connack_string(rc)); }

MqttSource::MqttSource(const MqttSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings) {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
  if (m_settings.clientId.isEmpty())
    m_settings.clientId = QStringLiteral("varomet-%1").arg(QSysInfo::machineHostName()).left(64);
  m_drainTimer.setInterval(10);
  connect(&m_drainTimer, &QTimer::timeout, this, &MqttSource::drain);
}

MqttSource::~MqttSource() { stop(); }

bool MqttSource::start(const QString &password, QString *error) {
  auto fail = [&](const QString &text) {
    if (error) *error = text;
    stop();
    return false;
  };
  if (m_client) return true;
  const QString invalid = m_settings.Validate();
  if (!invalid.isEmpty()) return fail(invalid);
  // A persistent session: what the broker queued while we were away comes after a reconnect.
  m_client = mosquitto_new(m_settings.clientId.toUtf8().constData(), false, this);
  if (!m_client) return fail(QStringLiteral("cannot create an MQTT client"));
  m_stopping = false;
  mosquitto_connect_callback_set(m_client, &MqttSource::OnConnect);
  mosquitto_disconnect_callback_set(m_client, &MqttSource::OnDisconnect);
  mosquitto_message_callback_set(m_client, &MqttSource::OnMessage);
  mosquitto_subscribe_callback_set(m_client, &MqttSource::OnSubscribe);
  mosquitto_log_callback_set(m_client, &MqttSource::OnLog);
  mosquitto_reconnect_delay_set(m_client, 1, 30, true);
  if (!m_settings.user.isEmpty())
    mosquitto_username_pw_set(m_client, m_settings.user.toUtf8().constData(),
                              password.isEmpty() ? nullptr : password.toUtf8().constData());
  if (m_settings.tls) {
    const QByteArray ca = m_settings.caFile.toUtf8(), cert = m_settings.certFile.toUtf8(),
                     key = m_settings.keyFile.toUtf8();
    const int rc = mosquitto_tls_set(
        m_client, ca.isEmpty() ? nullptr : ca.constData(), ca.isEmpty() ? "/etc/ssl/certs" : nullptr,
        cert.isEmpty() ? nullptr : cert.constData(), key.isEmpty() ? nullptr : key.constData(), nullptr);
    if (rc != MOSQ_ERR_SUCCESS)
      return fail(QStringLiteral("TLS: %1").arg(QString::fromUtf8(mosquitto_strerror(rc))));
  }
  const int rc = mosquitto_connect_async(m_client, m_settings.host.toUtf8().constData(), m_settings.port,
                                         m_settings.keepAliveSeconds);
  if (rc == MOSQ_ERR_INVAL || rc == MOSQ_ERR_EAI)
    return fail(QStringLiteral("cannot reach %1:%2: %3")
                    .arg(m_settings.host)
                    .arg(m_settings.port)
                    .arg(QString::fromUtf8(mosquitto_strerror(rc))));
  // Any other failure of the first try is retried by the network loop with the reconnect delays.
  if (mosquitto_loop_start(m_client) != MOSQ_ERR_SUCCESS)
    return fail(QStringLiteral("cannot start the MQTT client"));
  m_drainTimer.start();
  return true;
}

void MqttSource::stop() {
  if (!m_client) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_room.notify_all();
  mosquitto_disconnect(m_client);
  mosquitto_loop_stop(m_client, false);
  mosquitto_destroy(m_client);
  m_client = nullptr;
  m_drainTimer.stop();
  drain();
  m_connected = false;
}

void MqttSource::push(Item item) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_room.wait(lock, [this] {
    return m_stopping || m_queue.empty() ||
           (int(m_queue.size()) < QueueLimit && m_queueBytes < QueueBytesLimit);
  });
  if (m_stopping && item.kind == Item::Message) return;  // not handed over: the session keeps it
  m_queueBytes += item.topic.size() + item.payload.size();
  m_queue.push_back(std::move(item));
}

void MqttSource::OnConnect(mosquitto *client, void *self, int rc) {
  auto *me = static_cast<MqttSource *>(self);
  if (rc != 0) {
    // Refused credentials will not get better by retrying.
    if (rc == 4 || rc == 5) mosquitto_disconnect(client);
    me->push({Item::Refused, {}, {}, rc});
    return;
  }
  // Connected counts once the broker granted every subscription: only then is nothing missed.
  const QStringList filters = me->m_settings.Filters();
  QVector<QByteArray> bytes;
  std::vector<char *> pointers;
  for (const QString &f : filters) bytes << f.toUtf8();
  for (QByteArray &b : bytes) pointers.push_back(b.data());
  mosquitto_subscribe_multiple(client, nullptr, int(pointers.size()), pointers.data(), 1, 0, nullptr);
}

// The library's error lines say why a connection failed (a certificate not trusted, a refused
// socket); they are kept short and never carry the password.
void MqttSource::OnLog(mosquitto *, void *self, int level, const char *text) {
  if (!(level & MOSQ_LOG_ERR) || !text) return;
  Item item;
  item.kind = Item::Error;
  item.payload = QByteArray(text, int(qMin<size_t>(strlen(text), 300)));
  static_cast<MqttSource *>(self)->push(std::move(item));
}

void MqttSource::OnSubscribe(mosquitto *, void *self, int, int count, const int *granted) {
  for (int i = 0; i < count; ++i)
    if (granted[i] > 2) {
      static_cast<MqttSource *>(self)->push({Item::SubscriptionRefused, {}, {}, i});
      return;
    }
  static_cast<MqttSource *>(self)->push({Item::Connected, {}, {}, 0});
}

void MqttSource::OnDisconnect(mosquitto *, void *self, int rc) {
  static_cast<MqttSource *>(self)->push({Item::Disconnected, {}, {}, rc});
}

void MqttSource::OnMessage(mosquitto *, void *self, const mosquitto_message *m) {
  // Only one byte past each bound is copied: enough for the parser to call it too large.
  Item item;
  item.topic = QByteArray(m->topic, int(qMin<size_t>(strlen(m->topic), MqttLimits::MaxTopicBytes + 1)));
  if (m->payloadlen > 0)
    item.payload = QByteArray(static_cast<const char *>(m->payload),
                              qMin(m->payloadlen, MqttLimits::MaxPayloadBytes + 1));
  static_cast<MqttSource *>(self)->push(std::move(item));
}

void MqttSource::drain() {
  std::vector<Item> items;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    items.swap(m_queue);
    m_queueBytes = 0;
  }
  m_room.notify_all();
  for (const Item &item : items) handle(item);
}

void MqttSource::handle(const Item &item) {
  switch (item.kind) {
    case Item::Connected:
      if (m_everConnected) m_dedup.reconnected();
      m_connected = m_everConnected = true;
      emit connectionChanged(true, {}, false);
      return;
    case Item::Disconnected:
      m_connected = false;
      if (item.code != 0)
        emit connectionChanged(
            false,
            QStringLiteral("connection lost: %1").arg(QString::fromUtf8(mosquitto_strerror(item.code))),
            false);
      return;
    case Item::Refused:
      m_connected = false;
      emit connectionChanged(
          false, QStringLiteral("the broker refused the connection: %1").arg(MqttConnectText(item.code)),
          item.code == 4 || item.code == 5);
      return;
    case Item::SubscriptionRefused:
      emit connectionChanged(false,
                             QStringLiteral("the broker refused the subscription to %1")
                                 .arg(m_settings.Filters().value(item.code)),
                             true);
      return;
    case Item::Error:
      if (!m_everConnected)
        emit connectionChanged(false,
                               QStringLiteral("cannot connect to %1:%2: %3")
                                   .arg(m_settings.host)
                                   .arg(m_settings.port)
                                   .arg(QString::fromUtf8(item.payload)),
                               false);
      return;
    case Item::Message:
      break;
  }
  const QString topic = QString::fromUtf8(item.topic);
  emit message(topic, item.payload.left(200));
  MqttReading r;
  const MqttBroken why = ParseMqttPayload(m_settings.rules, item.topic, item.payload, r);
  if (why != MqttBroken::None) {
    ++m_broken;
    emit broken(why, topic, item.payload.left(200));
    return;
  }
  const bool carriesIdentity = m_settings.rules.json && !m_settings.rules.timePath.trimmed().isEmpty();
  if (!m_dedup.accept(item.topic, item.payload, carriesIdentity)) return;
  ++m_readings;
  emit reading(r, topic);
}
