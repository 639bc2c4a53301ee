#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "acquisition/mqttpayload.h"

struct mosquitto;
struct mosquitto_message;

// The broker and what to read from it: the section [MQTT] of the station's settings file (beside the
// serial ports). The password is never in the file: it is in the keychain under SecretName().
struct MqttSettings {
  QString host = QStringLiteral("127.0.0.1");
  int port = 1883;
  QString clientId, user;
  int keepAliveSeconds = 30;
  bool tls = false;
  QString caFile, certFile, keyFile;
  MqttPayloadRules rules;
  // The single topic of the JSON kind (wildcards allowed).
  QString jsonTopic;

  static MqttSettings Load(const QString &iniFile);
  bool Save(const QString &iniFile) const;
  // Empty when usable, else what is wrong (English; the dialog words its own).
  QString Validate() const;
  // The topic filters to subscribe to.
  QStringList Filters() const;
  QString SecretName() const;
  // "host:port" or "host"; false for a bad port.
  static bool ParseAddress(const QString &text, QString &host, int &port);
};

// One broker connection. The client library runs its network loop on its own thread; messages are
// handed to this object's thread through a bounded queue (a full queue holds the network thread
// back, so the broker waits instead of us growing) and turned into readings there.
class MqttSource : public QObject {
  Q_OBJECT
 public:
  explicit MqttSource(const MqttSettings &settings, QObject *parent = nullptr);
  ~MqttSource() override;

  // Starts connecting; false with a message when the settings or TLS files are unusable.
  bool start(const QString &password, QString *error);
  void stop();
  bool isConnected() const { return m_connected; }
  bool everConnected() const { return m_everConnected; }
  long long readingCount() const { return m_readings; }
  long long brokenCount() const { return m_broken; }
  long long duplicateCount() const { return m_dedup.duplicates(); }
  // Hands queued messages over now (tests and the end of a run).
  void drain();

  // Messages waiting to be handed over: at most this many, holding at most this many bytes.
  static constexpr int QueueLimit = 20000;
  static constexpr qint64 QueueBytesLimit = 32LL << 20;

 signals:
  void reading(const MqttReading &r, const QString &topic);
  void broken(MqttBroken why, const QString &topic, const QByteArray &excerpt);
  // Every message as it came, for the live test (at most 200 bytes of it).
  void message(const QString &topic, const QByteArray &excerpt);
  // up: connected and subscribed; else the reason in English for logs and the command line, and whether
  // retrying is pointless (refused credentials).
  void connectionChanged(bool up, const QString &reason, bool fatal);

 private:
  struct Item {
    enum Kind { Message, Connected, Disconnected, Refused, SubscriptionRefused, Error } kind = Message;
    QByteArray topic, payload;
    int code = 0;
  };
  static void OnConnect(mosquitto *, void *self, int rc);
  static void OnDisconnect(mosquitto *, void *self, int rc);
  static void OnLog(mosquitto *, void *self, int level, const char *text);
  static void OnSubscribe(mosquitto *, void *self, int mid, int count, const int *granted);
  static void OnMessage(mosquitto *, void *self, const mosquitto_message *m);
  void push(Item item);
  void handle(const Item &item);

  MqttSettings m_settings;
  mosquitto *m_client = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_room;
  std::vector<Item> m_queue;
  qint64 m_queueBytes = 0;
  bool m_stopping = false;
  QTimer m_drainTimer;
  MqttDedup m_dedup;
  bool m_connected = false, m_everConnected = false;
  long long m_readings = 0, m_broken = 0;
};

// The library's words for a connection result or a disconnect reason.
QString MqttConnectText(int rc);
