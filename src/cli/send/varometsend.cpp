// varomet-send: hands readings to a running Corvena Varomet through its copy-data socket, so an
// instrument driver or a script can write into the open workbook.
//
//   varomet-send --field 0 12.5
//   varomet-send --field 0 a --field 1 "" --field 2 c     (one connection, three blocks)
#include <QCoreApplication>
#include <QLocalSocket>
#include <QStringList>
#include <QTextStream>

#include "app/copydatablock.h"

namespace {
int Usage(const QString &error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "varomet-send: " << error << '\n';
  err << "usage: varomet-send [--server NAME] [--field N] TEXT [[--field N] TEXT ...]\n"
         "  sends each TEXT as one reading for field N (0, 1 or 2; default 0) to the running program\n";
  return 2;
}
}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  QString server = CopyDataServerName();
  QByteArray payload;
  int field = 0;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      Usage(QString());
      return 0;
    }
    if (a == QLatin1String("--server") || a == QLatin1String("--field")) {
      if (i + 1 >= args.size()) return Usage(a + " needs a value");
      const QString v = args[++i];
      if (a == QLatin1String("--server")) {
        server = v;
        continue;
      }
      bool ok = false;
      field = v.toInt(&ok);
      if (!ok || field < 0 || field > 2) return Usage("field must be 0, 1 or 2, not \"" + v + "\"");
      continue;
    }
    if (a.size() > CopyDataMaxChars)
      return Usage(QStringLiteral("a reading holds at most %1 characters").arg(CopyDataMaxChars));
    payload += BuildCopyDataBlock(field, a);
  }
  if (payload.isEmpty()) return Usage("nothing to send");

  QLocalSocket socket;
  socket.connectToServer(server, QIODevice::WriteOnly);
  if (!socket.waitForConnected(3000)) {
    QTextStream(stderr) << "varomet-send: cannot reach the program (" << socket.errorString() << ")\n";
    return 1;
  }
  socket.write(payload);
  bool ok = true;
  while (ok && socket.bytesToWrite() > 0) ok = socket.waitForBytesWritten(3000);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(3000);
  if (!ok) {
    QTextStream(stderr) << "varomet-send: sending failed (" << socket.errorString() << ")\n";
    return 1;
  }
  return 0;
}
