#include "mqttpublisher.h"

#include <mosquitto.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Acknowledgements come on the client's network thread; they are matched to the message ids we
// sent on this one. A resent message may be acknowledged twice: only the first counts.
struct State {
  std::atomic<int> connack{-1};
  std::mutex mutex;
  std::vector<int> acks;
  std::vector<int> outstanding = std::vector<int>(65536, 0);  // per message id
  std::vector<int> early;  // acknowledgements seen before the id was recorded
  long long acked = 0;

  void sent(int mid) { ++outstanding[mid & 0xffff]; }
  void match() {
    std::vector<int> now;
    {
      std::lock_guard<std::mutex> lock(mutex);
      now.swap(acks);
    }
    now.insert(now.end(), early.begin(), early.end());
    early.clear();
    for (const int mid : now) {
      int &n = outstanding[mid & 0xffff];
      if (n > 0) {
        --n;
        ++acked;
      } else if (early.size() < 65536) {
        early.push_back(mid);
      }
    }
  }
};

void OnConnect(mosquitto *, void *p, int rc) { static_cast<State *>(p)->connack = rc; }
void OnPublish(mosquitto *, void *p, int mid) {
  auto *s = static_cast<State *>(p);
  std::lock_guard<std::mutex> lock(s->mutex);
  s->acks.push_back(mid);
}

int Fail(const QString &text) {
  QTextStream(stderr) << "varomet-sim: " << text << '\n';
  return 1;
}

}  // namespace

int PublishMqtt(const MqttPublishOptions &o, const std::function<QString()> &nextValue) {
  QString host = o.address;
  int port = 1883;
  const int colon = o.address.lastIndexOf(':');
  if (colon > 0) {
    bool ok = false;
    port = o.address.mid(colon + 1).toInt(&ok);
    if (!ok || port < 1 || port > 65535) return Fail(QStringLiteral("bad port in %1").arg(o.address));
    host = o.address.left(colon);
  }
  mosquitto_lib_init();
  State state;
  const QByteArray id =
      (o.clientId.isEmpty() ? QStringLiteral("varomet-sim-%1").arg(QCoreApplication::applicationPid())
                            : o.clientId)
          .toUtf8();
  mosquitto *m = mosquitto_new(id.constData(), false, &state);
  if (!m) return Fail(QStringLiteral("cannot create an MQTT client"));
  mosquitto_connect_callback_set(m, OnConnect);
  mosquitto_publish_callback_set(m, OnPublish);
  mosquitto_int_option(m, MOSQ_OPT_SEND_MAXIMUM, 1000);
  mosquitto_reconnect_delay_set(m, 1, 2, false);
  const QByteArray password = qgetenv("VAROMET_MQTT_PASSWORD");
  if (!o.user.isEmpty())
    mosquitto_username_pw_set(m, o.user.toUtf8().constData(),
                              password.isEmpty() ? nullptr : password.constData());
  auto finish = [&](int code) {
    mosquitto_disconnect(m);
    mosquitto_loop_stop(m, false);
    mosquitto_destroy(m);
    mosquitto_lib_cleanup();
    return code;
  };
  int rc = mosquitto_connect(m, host.toUtf8().constData(), port, 30);
  if (rc != MOSQ_ERR_SUCCESS) {
    mosquitto_destroy(m);
    return Fail(QStringLiteral("cannot reach %1:%2: %3")
                    .arg(host)
                    .arg(port)
                    .arg(QString::fromUtf8(mosquitto_strerror(rc))));
  }
  mosquitto_loop_start(m);
  QElapsedTimer clock;
  clock.start();
  while (state.connack < 0 && clock.elapsed() < 10000) QThread::msleep(2);
  if (state.connack != 0) {
    const int code = state.connack;
    finish(0);
    return Fail(
        QStringLiteral("the broker refused the connection: %1")
            .arg(code < 0 ? QStringLiteral("no answer") : QString::fromUtf8(mosquitto_connack_string(code))));
  }
  const QByteArray topic = o.topic.toUtf8();
  clock.restart();
  long long sent = 0;
  while (sent < o.count) {
    const long long due =
        o.rate > 0 ? std::min<long long>(o.count, (long long)(clock.elapsed() * o.rate / 1000.0) + 1)
                   : o.count;
    if (sent >= due) {
      QThread::usleep(500);
      continue;
    }
    const QString value = nextValue();
    const QByteArray payload =
        o.json ? QStringLiteral("{\"seq\":%1,\"value\":%2,\"ts\":\"%3\"}")
                     .arg(sent)
                     .arg(value, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                     .toUtf8()
               : value.toUtf8();
    int mid = 0;
    rc = mosquitto_publish(m, &mid, topic.constData(), payload.size(), payload.constData(), 1, false);
    if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST) {
      QThread::msleep(5);  // the loop reconnects; this reading is sent then
      continue;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
      finish(0);
      return Fail(QStringLiteral("publish failed: %1").arg(QString::fromUtf8(mosquitto_strerror(rc))));
    }
    state.sent(mid);
    ++sent;
    if (sent % 1024 == 0) state.match();
  }
  const double publishSeconds = clock.elapsed() / 1000.0;
  QElapsedTimer wait;
  wait.start();
  for (state.match(); state.acked < sent && wait.elapsed() < 60000; state.match()) QThread::msleep(2);
  const long long acked = state.acked;
  finish(0);
  QTextStream(stdout) << QStringLiteral("{\"published\":%1,\"acknowledged\":%2,\"seconds\":%3}\n")
                             .arg(sent)
                             .arg(acked)
                             .arg(publishSeconds);
  return acked == sent ? 0 : 3;
}
