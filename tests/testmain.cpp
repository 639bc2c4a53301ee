#include <gtest/gtest.h>

#ifdef VAROMET_TEST_CORE
#include <QCoreApplication>
#else
#include <QApplication>
#endif
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

#include "app/messages.h"
#include "app/runstate.h"

namespace {
// Data files (named with an extension) in the folder the tests run in, the build's program folder;
// programs, finished or being linked, have none.
QSet<QString> DataFilesIn(const QString &folder) {
  QSet<QString> out;
  for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
    // The program's own probe of whether it may write there lives for a moment while any program
    // of another test starts: not a file a test left.
    if (!f.isExecutable() && !f.suffix().isEmpty() && f.fileName() != QLatin1String(".varomet-write-probe"))
      out.insert(f.fileName());
  return out;
}
}  // namespace

// Every test binary runs with a QApplication (offscreen), a private HOME and a message recorder,
// so nothing ever blocks on a modal box.
int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
#ifdef VAROMET_TEST_CORE
  QCoreApplication app(argc, argv);  // the computing libraries' tests: no widgets at all
#else
  QApplication app(argc, argv);
#endif
  RecordingMessageService recorder;
  SetMessageService(&recorder);
  // Settings of a test that names no folder of its own land in the private HOME too.
  Run().configFolder = home.path() + '/';
  ::testing::InitGoogleTest(&argc, argv);
  // Tests write only under a temporary folder: a file they leave in the program folder fails the run.
  const QString programFolder = QDir::currentPath();
  const QSet<QString> before = DataFilesIn(programFolder);
  int rc = RUN_ALL_TESTS();
  const QSet<QString> left = DataFilesIn(programFolder) - before;
  for (const QString &name : left) {
    std::fprintf(stderr, "A test left %s in %s; tests write only under a temporary folder.\n",
                 qPrintable(name), qPrintable(programFolder));
    rc = 1;
  }
  return rc;
}
