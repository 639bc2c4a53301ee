#pragma once
#include <QObject>

#include "app/copydatablock.h"

class QLocalServer;
class QLocalSocket;

// Receives copy-data blocks on a local socket that only the same user can reach. A connection
// carries any number of 520-byte blocks; a block with a field number outside 0..2 is garbage:
// the connection is dropped. A short block at the end of a connection is ignored.
class TCopyDataServer : public QObject {
  Q_OBJECT
 public:
  explicit TCopyDataServer(QObject *parent = nullptr);
  ~TCopyDataServer() override;
  // Listens on `name` (default CopyDataServerName()); false when the socket cannot be created.
  bool start(const QString &name = QString());
  void stop();
  bool isListening() const;
  QString fullServerName() const;

  static constexpr int MaxConnections = 8;

 Q_SIGNALS:
  void messageReceived(const CopyDataMessage &message);

 private:
  void acceptConnections();
  void readBlocks(QLocalSocket *socket);
  QLocalServer *m_server;
  int m_connections = 0;
};
