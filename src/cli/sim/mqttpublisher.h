#pragma once
#include <QString>
#include <functional>

struct MqttPublishOptions {
  QString address, topic, user, clientId;
  double rate = 10;  // messages a second; 0 = as fast as possible
  long long count = 100;
  bool json = false;  // {"seq":N,"value":V,"ts":"ISO time"} instead of the bare number
};

// Publishes `count` readings with QoS 1 and waits until the broker acknowledged each one (a broker
// that goes away meanwhile is reconnected to, and the unacknowledged ones are sent again). The
// password comes from VAROMET_MQTT_PASSWORD. Prints one JSON line; 0 when all were acknowledged.
int PublishMqtt(const MqttPublishOptions &o, const std::function<QString()> &nextValue);
