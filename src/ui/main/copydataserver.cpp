#include "ui/main/copydataserver.h"

#include <QLocalServer>
#include <QLocalSocket>

TCopyDataServer::TCopyDataServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this)) {
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  m_server->setMaxPendingConnections(MaxConnections);
  connect(m_server, &QLocalServer::newConnection, this, &TCopyDataServer::acceptConnections);
}

TCopyDataServer::~TCopyDataServer() {
  // Sockets die with the server below; their last signals must not reach a half-destroyed feed.
  for (QLocalSocket *s : m_server->findChildren<QLocalSocket *>()) s->disconnect(this);
  stop();
}

bool TCopyDataServer::start(const QString &name) {
  stop();
  const QString n = name.isEmpty() ? CopyDataServerName() : name;
  // The single-instance lock is held, so a socket left behind by a crashed run is stale.
  QLocalServer::removeServer(n);
  return m_server->listen(n);
}

void TCopyDataServer::stop() {
  if (m_server->isListening()) m_server->close();
}

bool TCopyDataServer::isListening() const { return m_server->isListening(); }

QString TCopyDataServer::fullServerName() const { return m_server->fullServerName(); }

void TCopyDataServer::acceptConnections() {
  while (QLocalSocket *socket = m_server->nextPendingConnection()) {
    if (m_connections >= MaxConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++m_connections;
    // Never hold more than a few blocks of an unread stream.
    socket->setReadBufferSize(CopyDataBlockSize * 16);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readBlocks(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      readBlocks(socket);  // blocks that arrived just before the peer hung up
      --m_connections;
      socket->deleteLater();
    });
    readBlocks(socket);
  }
}

void TCopyDataServer::readBlocks(QLocalSocket *socket) {
  char block[CopyDataBlockSize];
  while (socket->bytesAvailable() >= CopyDataBlockSize) {
    if (socket->read(block, CopyDataBlockSize) != CopyDataBlockSize) break;
    CopyDataMessage message;
    if (!ParseCopyDataBlock(block, CopyDataBlockSize, message)) {
      socket->abort();
      return;
    }
    Q_EMIT messageReceived(message);
  }
}
