// varomet-cli collect: a logging station without a screen collects one port into a project file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <atomic>
#include <csignal>

#include "acquisition/serialplacement.h"
#include "acquisition/tcomporthandler.h"
#include "app/appsettings.h"
#include "app/inifile.h"
#include "cli/clicommands.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {

// Set only by the signal handler and read by the 50 ms watch timer. The handler touches nothing
// but this atomic flag, so the event loop is left from the timer and not from inside the signal.
std::atomic<bool> g_interrupted{false};
// C linkage, as std::signal expects of a handler.
extern "C" void OnInterrupt(int) { g_interrupted = true; }

// Shows both the serial and the MQTT forms, since --mqtt runs through this same command, and
// returns 1, the status for bad arguments.
int Usage() {
  PrintError(
      "usage: varomet-cli collect --port PATH [--settings FILE.ini] (--count N | --seconds S) --out "
      "FILE.vnx\n"
      "       varomet-cli collect --mqtt HOST[:PORT] --topic T [--json-value PATH [--json-time PATH]\n"
      "                   [--json-characteristic PATH]] [--user U] [--client-id ID] [--cafile F [--cert F "
      "--key F]]\n"
      "                   (--count N | --seconds S) --out FILE.vnx");
  return 1;
}

}  // namespace

// Collection always goes into sheet 0. A new project, or one with no sheets, first gets a fresh
// sheet of the kind the DefaultSheet setting names. The active cell then moves below the last
// filled cell of the first unfrozen column. Example: with 4 frozen rows, 1 frozen column and
// column 1 filled down to row 9, the active cell becomes (1, 10), so new readings follow the old
// ones.
void PrepareCollectTarget(Workbook &book, bool existing) {
  if (!existing || book.sheetCount() == 0) {
    PrepareWorkbook(book, 4);
    if (AppSetting("DefaultSheet") == QLatin1String("SingleTitle"))
      AddSingleTitleSheet(book);
    else
      AddMultiTitleSheet(book);
  }
  book.setActiveIndex(0);
  Sheet &s = *book.sheet(0);
  const int col = s.frozenColCount();
  int row = s.frozenRowCount();
  // Scans upward from the last used row and stops at the first filled cell, so gaps higher up are
  // ignored. If the column is empty, row stays at the first row below the frozen ones.
  for (int r = s.usedRowCount() - 1; r >= row; --r)
    if (!s.isEmptyCell(col, r)) {
      row = r + 1;
      break;
    }
  s.setActiveCell(col, row);
}

int CmdCollect(QStringList args) {
  // An --mqtt anywhere in the arguments hands the whole list to the MQTT command, which parses its
  // own options.
  if (args.contains(QStringLiteral("--mqtt"))) return CmdCollectMqtt(args);
  QString port, settings, count, seconds, out;
  // Each TakeOption takes its option out of args, so anything left over is an unknown argument.
  // count.isEmpty() == seconds.isEmpty() is true when both limits are given or neither is, and
  // exactly one is required.
  if (!TakeOption(args, "--port", port) || !TakeOption(args, "--settings", settings) ||
      !TakeOption(args, "--count", count) || !TakeOption(args, "--seconds", seconds) ||
      !TakeOption(args, "--out", out) || !args.isEmpty() || port.isEmpty() || out.isEmpty() ||
      count.isEmpty() == seconds.isEmpty())
    return Usage();
  bool ok = false;
  // wanted stays 0 when there is no --count, which means no reading limit.
  const long long wanted = count.isEmpty() ? 0 : count.toLongLong(&ok);
  if (!count.isEmpty() && (!ok || wanted <= 0)) {
    PrintError(QStringLiteral("--count needs a positive whole number, not \"%1\"").arg(count));
    return 1;
  }
  const double limitSeconds = seconds.isEmpty() ? 0 : seconds.toDouble(&ok);
  // !(limitSeconds > 0) rejects NaN as well as zero and negative values. Example: "2.5" passes,
  // "nan" and "0" fail.
  if (!seconds.isEmpty() && (!ok || !(limitSeconds > 0) || limitSeconds > 1e7)) {
    PrintError(QStringLiteral("--seconds needs a positive number, not \"%1\"").arg(seconds));
    return 1;
  }
  if (!settings.isEmpty() && !SettingsFileUsable(settings, true)) return 1;
  // A serial port is a device; a regular file or a folder at the path is a wrong --port.
  const QFileInfo portInfo(port);
  // A path that does not exist passes this check, and its failure shows up later when StartAll
  // opens the port.
  if (portInfo.exists() && (portInfo.isFile() || portInfo.isDir())) {
    PrintError(QStringLiteral("cannot open %1: it is a %2, not a serial port")
                   .arg(port, portInfo.isDir() ? QStringLiteral("folder") : QStringLiteral("regular file")));
    return 1;
  }

  Workbook book;
  // An existing project is opened and appended to, and a missing one becomes a new project.
  const bool existing = QFileInfo::exists(out);
  if (existing && !OpenProject(book, out)) {
    PrintError(QStringLiteral("cannot read %1").arg(out));
    return 1;
  }
  PrepareCollectTarget(book, existing);

  // Settings of the port: its section of the given file. Without one, every default but the
  // segment: a logging station wants the whole message, not its first character.
  TComPortHandler engine(nullptr, settings);
  // Set before the LoadSettings call that follows, and only when no section for this port exists.
  if (settings.isEmpty() || IniReadSection(settings, port).isEmpty()) engine.wholeMessageByDefault = true;
  engine.LoadSettings({port}, true);
  AutoDataSettings down;  // one column, never wrapping
  long long placed = 0, dropped = 0;
  QString lost;
  // Readings that arrive after the count is reached are ignored, because exit() only asks exec to
  // return. A reading PlaceComReading refuses counts as dropped.
  engine.OnReading = [&](TComPortHandler &, const QString &, const QString &, const QString &,
                         const QString &values) {
    if (wanted > 0 && placed >= wanted) return;
    if (PlaceComReading(book, values, down))
      ++placed;
    else
      ++dropped;
    if (wanted > 0 && placed >= wanted) QCoreApplication::exit(0);
  };
  // The engine's own dropped messages add to the same counter, so "dropped" in the summary covers
  // both kinds.
  engine.OnDropped = [&](const QString &, const QString &) { ++dropped; };
  // Losing the port ends collection, but the readings so far are still saved below. The non-empty
  // lost text makes the exit status 2.
  engine.OnPortLost = [&](const QString &name, const QString &error) {
    lost = QStringLiteral("%1: %2").arg(name, error);
    QCoreApplication::exit(0);
  };
  QString error;
  // Fails before anything is written, so the output file is neither created nor changed.
  if (!engine.StartAll(&error)) {
    PrintError(QStringLiteral("cannot open %1").arg(error));
    return 1;
  }

  g_interrupted = false;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  QTimer watch;
  QElapsedTimer clock;
  clock.start();
  QElapsedTimer sinceSave;
  sinceSave.start();
  bool saveFailed = false;
  // Checked every 50 ms, so a time limit ends at the first tick after it passes. Example:
  // --seconds 2.5 stops at the first tick with at least 2500 ms elapsed.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (g_interrupted || (limitSeconds > 0 && clock.elapsed() >= limitSeconds * 1000)) {
      QCoreApplication::exit(0);
      return;
    }
    // A long run is saved now and then, so a power cut loses a minute at most.
    if (sinceSave.elapsed() >= 60000 && book.isModified()) {
      // A failed save leaves the book modified, so the save is tried again a minute later because
      // sinceSave restarts either way.
      saveFailed = !SaveProject(book, out);
      if (!saveFailed) book.setModified(false);
      sinceSave.restart();
    }
  });
  watch.start(50);
  // Without this check, a count already reached would leave exec running: exit() has no effect
  // while no event loop is running.
  if (wanted == 0 || placed < wanted) QCoreApplication::exec();
  // The port is stopped before the default signal handling is restored and before the final save.
  engine.StopAll();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);

  // The final save runs whether the run was interrupted, timed out or lost its port. A failed
  // write returns 1 and prints no summary.
  if (!SaveProject(book, out)) {
    PrintError(QStringLiteral("cannot write %1").arg(out));
    return 1;
  }
  // Counts are stored as doubles because JSON numbers in QJsonValue are doubles.
  QJsonObject result{{"port", port},
                     {"out", out},
                     {"readings", double(placed)},
                     {"dropped", double(dropped)},
                     {"seconds", clock.elapsed() / 1000.0},
                     {"interrupted", bool(g_interrupted)}};
  if (!lost.isEmpty()) result.insert("portLost", lost);
  PrintOut(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)));
  // Returns 2 only after the project is saved and the summary is printed.
  if (!lost.isEmpty()) {
    PrintError(QStringLiteral("port lost while collecting: %1").arg(lost));
    return 2;
  }
  return 0;
}
