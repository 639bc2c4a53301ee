// ReadProjectLines and OpenProject on arbitrary bytes: no crash, no hang, bounded memory.
// The input is scrambled line by line first, so the fuzzer reaches the parser with plain texts.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "app/messages.h"
#include "workbook/linescrambler.h"
#include "workbook/projectfile.h"
#include "workbook/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char *argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static RecordingMessageService messages;
  static QTemporaryDir dir;
  SetMessageService(&messages);
  messages.infos.clear();

  // First byte chooses: raw bytes, or each line scrambled as a writer would.
  QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  if (!bytes.isEmpty() && (bytes[0] & 1)) {
    QByteArray out;
    for (const QByteArray &line : bytes.mid(1).split('\n')) out += ScrambleLine(line) + "\r\n";
    bytes = out;
  }
  const QString path = dir.filePath("f.vnx");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(bytes);
  }
  QString header;
  QStringList attributes, dataLines, carried;
  ReadProjectLines(path, header, attributes, dataLines, carried);
  Workbook book;
  if (OpenProject(book, path)) SaveProject(book, dir.filePath("g.vnx"));
  return 0;
}
