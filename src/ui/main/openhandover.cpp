#include "ui/main/openhandover.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "app/startup.h"
#include "ui/main/frmmain.h"

QString OpenHandOverName() {
  const QString folder = InstanceRuntimeFolder();
  return folder.isEmpty() ? QString()
                          : folder + '/' + QString::fromLatin1(kInstanceName) + QStringLiteral("-open");
}

QStringList ProjectPathsFromArguments(const QStringList &arguments) {
  QStringList paths;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString &a = arguments[i];
    if (a.isEmpty() || a.startsWith('-')) continue;
    QString p = a;
    if (p.startsWith(QStringLiteral("file://"))) p = QUrl(p).toLocalFile();
    paths << QFileInfo(p).absoluteFilePath();
  }
  return paths;
}

bool HandOverPaths(const QStringList &paths, const QString &serverName, int timeoutMs) {
  const QString name = serverName.isEmpty() ? OpenHandOverName() : serverName;
  if (name.isEmpty()) return false;
  for (const QString &p : paths) {
    const QByteArray line = p.toUtf8() + '\n';
    if (line.size() > TOpenHandOverServer::MaxPathBytes) return false;
    QLocalSocket s;
    s.connectToServer(name);
    if (!s.waitForConnected(timeoutMs)) return false;
    s.write(line);
    if (!s.waitForBytesWritten(timeoutMs)) return false;
    // The running copy closes the connection once it has the line.
    if (s.state() == QLocalSocket::ConnectedState) s.waitForDisconnected(timeoutMs);
  }
  return true;
}

TOpenHandOverServer::TOpenHandOverServer(std::function<void(const QString &)> onPath, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_onPath(std::move(onPath)) {
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
      connect(s, &QLocalSocket::readyRead, this, [this, s] { read(s); });
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      // A peer that never finishes its line is dropped.
      QTimer::singleShot(10000, s, [s] { s->abort(); });
      read(s);
    }
  });
}

bool TOpenHandOverServer::start(const QString &name) {
  const QString n = name.isEmpty() ? OpenHandOverName() : name;
  if (n.isEmpty()) return false;
  // The single-instance lock is held, so a socket left by a crashed run is stale.
  QLocalServer::removeServer(n);
  return m_server->listen(n);
}

void TOpenHandOverServer::read(QLocalSocket *socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > MaxPathBytes) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(MaxPathBytes + 1).trimmed();
  socket->disconnectFromServer();
  if (!line.isEmpty() && m_onPath) m_onPath(QString::fromUtf8(line));
}

void OpenHandedOverProject(TfrmMain &main, const QString &path) {
  // Not in the middle of a dialog or a closing window: try again shortly.
  if (QApplication::activeModalWidget() || main.isClosing()) {
    if (main.isClosing()) return;
    QPointer<TfrmMain> guard(&main);
    QTimer::singleShot(500, &main, [guard, path] {
      if (guard) OpenHandedOverProject(*guard, path);
    });
    return;
  }
  if (main.isMinimized()) main.showNormal();
  main.raise();
  main.activateWindow();
  const QFileInfo fi(path);
  if (!fi.isAbsolute() || !fi.isFile() || fi.suffix().compare(ProjectExtension(), Qt::CaseInsensitive) != 0) {
    ShowInfo(LangText(QStringLiteral("FileIsLost")).replace(QStringLiteral("%1"), path));
    return;
  }
  if (Run().modified && main.AskSaveChanges() == mrCancel) return;
  if (!main.OpenProjectFile(fi.absoluteFilePath())) return;
  main.UpdateRecentProjects(true);
  main.RefreshCaption();
}
