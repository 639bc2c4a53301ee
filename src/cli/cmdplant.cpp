/*
 * Runs the plant subcommands from a script: migrate, register, states, events, ack, user and
 * append, with simulate handed to its own command. CmdPlant takes every option and flag for all
 * subcommands, then checks whatever the chosen one reads from outside before any connection is
 * made. It connects to a PostgreSQL rule and brings the plant schema to the current version on
 * every run. Only then does it dispatch to the one action. Reports go to standard output or to a
 * file through Emit, and every failure ends with exit status 1 through Fail.
 */
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

#include "acquisition/databaseconnection.h"
#include "acquisition/databaserule.h"
#include "acquisition/plantjson.h"
#include "acquisition/plantschema.h"
#include "acquisition/plantstore.h"
#include "acquisition/plantusers.h"
#include "acquisition/stationdatabase.h"
#include "app/inputlimits.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "app/texts.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"

namespace {
// Printed whenever the command line cannot be parsed; simulate has its own usage text because it
// is dispatched before these options are read.
const char *kUsage =
    "usage: varomet-cli plant migrate|register|states|events|ack --db-rule NAME [--settings FILE.ini] ...\n"
    "  migrate                                   create or bring the plant database to this version\n"
    "  register --project FILE.vnx [--sheet S] [--line L] [--station S] [--lock-limits]\n"
    "                                            each column of a multi-header sheet: name, target, USL, "
    "LSL;\n"
    "                                            --lock-limits locks individual-value limits from its "
    "readings\n"
    "  states [--format json|csv]                every characteristic's state from the summary\n"
    "  events [--characteristic C] [--open] [--limit N] [--format csv|json] [--out FILE]\n"
    "  ack --event ID --cause TEXT [--action TEXT] [--note TEXT] [--user NAME]\n"
    "  user --user NAME [--may-acknowledge]       add a dashboard user or change one; the password is read\n"
    "                                            from VAROMET_PLANT_PASSWORD or the first line of standard "
    "input\n"
    "  append --characteristic C --value V [--station S] [--time ISO]\n"
    "                                            one reading through the station queue, as a station sends "
    "it\n"
    "  simulate --stations N --characteristics M --seconds S [--threads T]\n"
    "                                            N stations each sending M readings a second through their "
    "own\n"
    "                                            queue; then counts them in the database (none lost or "
    "doubled)";

// Events listed at most at once; a plant that needs more exports by characteristic.
constexpr long long kMaxEvents = 1000000;

// An invalid time gives an empty CSV field rather than a text, and valid times are always written
// in UTC with milliseconds.
QString TimeText(const QDateTime &t) {
  return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString();
}
// A missing value gives an empty field instead of number text.
QString NumberText(double v) { return IsValidValue(v) ? ShortestText(v) : QString(); }

// Individual-value limits from a column: mean +- 3 sigma, sigma from the mean moving range.
bool IndividualLimits(const std::vector<double> &v, double &lcl, double &center, double &ucl) {
  // With fewer than two readings there is no moving range, and the divisor v.size() - 1 below
  // would be zero.
  if (v.size() < 2) return false;
  double sum = 0, mr = 0;
  // One pass sums the readings and the absolute differences between neighbours. Example {10, 12,
  // 11}: sum 33, center 11, moving ranges 2 and 1, mean 1.5, sigma about 1.33, so the limits are
  // about 7.01 and 14.99.
  for (size_t i = 0; i < v.size(); ++i) {
    sum += v[i];
    if (i) mr += std::fabs(v[i] - v[i - 1]);
  }
  center = sum / double(v.size());
  // 1.128 is the d2 constant for ranges of two consecutive readings, which turns the mean moving
  // range into a sigma estimate.
  const double sigma = mr / double(v.size() - 1) / 1.128;
  ucl = center + 3 * sigma;
  lcl = center - 3 * sigma;
  return true;
}

// Turns each named data column of a multi-header sheet into a characteristic. Rows 0 to 3 hold the
// name, target, USL and LSL, and readings follow the frozen rows. The sheet defaults to "0" when
// --sheet is absent. Any failure leaves out partly filled, and the caller then registers nothing.
bool ReadSheetCharacteristics(const QString &project, const QString &sheetText, const QString &line,
                              const QString &station, bool lock, std::vector<PlantCharacteristic> &out,
                              QString &error) {
  CliInput in;
  if (!LoadCliInput(QString(), project, sheetText.isEmpty() ? QStringLiteral("0") : sheetText, in, error))
    return false;
  const Sheet &s = *in.sheet;
  // Four header rows are required because rows 1 to 3 are read as target, USL and LSL.
  if (s.frozenRowCount() < 4) {
    error = QStringLiteral("sheet \"%1\" is not a multi-header sheet (name, target, USL and LSL rows)")
                .arg(s.caption());
    return false;
  }
  for (int c = s.frozenColCount(); c < s.usedColCount(); ++c) {
    PlantCharacteristic ch;
    ch.name = s.text(c, 0).trimmed();
    // A column without a name is skipped without error, so blank columns between characteristics
    // are allowed.
    if (ch.name.isEmpty()) continue;
    ch.line = line;
    ch.station = station;
    // Limits that are blank or not numbers become missing values instead of stopping the command.
    ch.target = TextToFloatOrMissing(s.text(c, 1));
    ch.usl = TextToFloatOrMissing(s.text(c, 2));
    ch.lsl = TextToFloatOrMissing(s.text(c, 3));
    if (lock) {
      std::vector<double> values;
      // Cells that do not parse are dropped, so a column with gaps can still lock limits if it has
      // two valid readings.
      for (int r = s.frozenRowCount(); r < s.usedRowCount(); ++r) {
        const double v = TextToFloatOrMissing(s.text(c, r));
        if (IsValidValue(v)) values.push_back(v);
      }
      // One column short of readings fails the whole sheet rather than registering the others
      // without limits.
      if (!IndividualLimits(values, ch.lcl, ch.center, ch.ucl)) {
        error = QStringLiteral("\"%1\" has fewer than two readings to lock limits from").arg(ch.name);
        return false;
      }
    }
    out.push_back(ch);
  }
  if (out.empty()) {
    error = QStringLiteral("sheet \"%1\" names no characteristic in its first row").arg(s.caption());
    return false;
  }
  return true;
}

// Builds the events report as CSV. Each row's fields follow the header's column order, and times
// and values that are missing become empty fields.
QByteArray EventsCsv(const std::vector<PlantEvent> &events) {
  QString text = JoinCsvRow({"id", "characteristic", "station", "sample_time", "rule", "value", "raised_at",
                             "acknowledged_by", "acknowledged_at", "cause", "action", "note", "revision"}) +
                 QLatin1Char('\n');
  for (const PlantEvent &e : events)
    text += JoinCsvRow({QString::number(e.id), e.characteristic, e.station, TimeText(e.sampleTime),
                        e.ruleCode, NumberText(e.value), TimeText(e.raisedAt), e.acknowledgedBy,
                        TimeText(e.acknowledgedAt), e.cause, e.action, e.note, QString::number(e.revision)}) +
            QLatin1Char('\n');
  return text.toUtf8();
}

// Standard output, or a file replaced only once the whole text is written.
bool Emit(const QString &out, const QByteArray &bytes) {
  if (out.isEmpty()) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return true;
  }
  QSaveFile f(out);
  // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
  // write leaves any earlier file untouched.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    PrintError(QStringLiteral("cannot write %1: %2").arg(out, f.errorString()));
    return false;
  }
  return true;
}

// Reads the named rule from the settings and refuses any rule whose database type is not
// PostgreSQL before it tries to connect.
bool Connect(const QString &rule, const QString &settings, DatabaseConnection &c) {
  QString text;
  if (!DatabaseRuleForCli(rule, settings, text)) return false;
  const DatabaseRuleSettings s = ParseDatabaseRule(text);
  if (s.databaseType != QLatin1String(DatabaseKinds::PostgreSql)) {
    PrintError(QStringLiteral("rule \"%1\" is not a PostgreSQL rule; the plant database lives on PostgreSQL")
                   .arg(rule));
    return false;
  }
  // Every station holds a connection under the same login: the plant tools do not count them.
  if (ConnectForRule(c, s, {}, 0) != crConnected) {
    PrintError(QStringLiteral("cannot connect: %1").arg(c.lastError()));
    return false;
  }
  return true;
}

// Prints the message and returns the exit status, so callers can write return Fail(...).
int Fail(const QString &error) {
  PrintError(error);
  return 1;
}
}  // namespace

// plant: the plant database from a script.
int CmdPlant(QStringList args) {
  if (args.isEmpty()) return Fail(QString::fromLatin1(kUsage));
  const QString sub = args.takeFirst();
  // Simulate is dispatched before the options below are taken, so its own options are never
  // rejected here as unknown.
  if (sub == "simulate") return CmdPlantSimulate(args);
  QString rule, settings = SettingsFile(), project, sheet, line, station, format, out, characteristic, limit,
                event, cause, action, note, user, valueText, timeText;
  // Every option is taken for every subcommand, so one that the chosen subcommand does not use is
  // accepted and ignored.
  if (!TakeOption(args, "--db-rule", rule) || !TakeOption(args, "--settings", settings) ||
      !TakeOption(args, "--project", project) || !TakeOption(args, "--sheet", sheet) ||
      !TakeOption(args, "--format", format) || !TakeOption(args, "--out", out) ||
      !TakeOption(args, "--characteristic", characteristic) || !TakeOption(args, "--limit", limit) ||
      !TakeOption(args, "--event", event) || !TakeOption(args, "--cause", cause) ||
      !TakeOption(args, "--action", action) || !TakeOption(args, "--note", note) ||
      !TakeOption(args, "--user", user) || !TakeOption(args, "--line", line) ||
      !TakeOption(args, "--station", station) || !TakeOption(args, "--value", valueText) ||
      !TakeOption(args, "--time", timeText))
    return Fail(QString::fromLatin1(kUsage));
  // Flags are removed only after the valued options, so anything still left over is an unknown
  // argument.
  const bool mayAcknowledge = args.removeAll(QStringLiteral("--may-acknowledge")) > 0;
  const bool lock = args.removeAll(QStringLiteral("--lock-limits")) > 0;
  const bool openOnly = args.removeAll(QStringLiteral("--open")) > 0;
  if (!args.isEmpty()) return Fail(QStringLiteral("unknown argument \"%1\"\n%2").arg(args.first(), kUsage));
  if (rule.isEmpty()) return Fail(QStringLiteral("plant needs --db-rule NAME"));
  // An empty format picks the default of each report: JSON for states and CSV for events.
  if (!format.isEmpty() && format != "json" && format != "csv")
    return Fail(QStringLiteral("--format is json or csv, not \"%1\"").arg(format));
  const QStringList known{"migrate", "register", "states", "events", "ack", "user", "append"};
  if (!known.contains(sub)) return Fail(QStringLiteral("unknown plant command \"%1\"\n%2").arg(sub, kUsage));

  // Everything read from outside is checked before the server is reached.
  std::vector<PlantCharacteristic> characteristics;
  QString error;
  if (sub == "register") {
    if (project.isEmpty()) return Fail(QStringLiteral("plant register needs --project FILE.vnx"));
    if (!ReadSheetCharacteristics(project, sheet, line, station, lock, characteristics, error))
      return Fail(error);
  }
  // Events listed default to 1000 when --limit is not given.
  long long eventId = 0, maxEvents = 1000;
  if (sub == "ack") {
    // The event number must be a whole number of at least 1.
    if (!InputLimits::ParseBoundedInt(event, 1, std::numeric_limits<qint64>::max(), eventId))
      return Fail(QStringLiteral("--event needs an event number"));
    if (cause.trimmed().isEmpty()) return Fail(QStringLiteral("plant ack needs --cause"));
    // Without --user, the acknowledging user falls back to the USER environment variable.
    if (user.isEmpty()) user = qEnvironmentVariable("USER");
    if (user.trimmed().isEmpty()) return Fail(QStringLiteral("plant ack needs --user"));
  }
  QString password;
  if (sub == "user") {
    if (user.trimmed().isEmpty()) return Fail(QStringLiteral("plant user needs --user NAME"));
    password = qEnvironmentVariable("VAROMET_PLANT_PASSWORD");
    if (password.isEmpty()) {
      // One line, bounded: a password is never taken from the command line, where others see it.
      char line[1024] = {0};
      // At most 1023 bytes are read, and trimming drops the newline along with any surrounding
      // spaces. An empty standard input gives an empty password, which the length check then
      // rejects.
      if (std::fgets(line, sizeof line, stdin)) password = QString::fromUtf8(line).trimmed();
    }
    if (password.size() < 8) return Fail(QStringLiteral("the password needs at least 8 characters"));
  }
  double value = 0;
  // Without --time, a reading is stamped with the current UTC time.
  QDateTime sampleTime = QDateTime::currentDateTimeUtc();
  if (sub == "append") {
    if (characteristic.isEmpty() || !OptionNumber(valueText, value))
      return Fail(QStringLiteral("plant append needs --characteristic C and a number --value V"));
    if (!timeText.isEmpty()) sampleTime = QDateTime::fromString(timeText, Qt::ISODateWithMs);
    // A --time text that QDateTime cannot parse gives an invalid time and is rejected here.
    if (!sampleTime.isValid())
      return Fail(QStringLiteral("--time \"%1\" is not a date and time").arg(timeText));
  }
  // --limit is checked for every subcommand, even those that do not list events.
  if (!limit.isEmpty() && !InputLimits::ParseBoundedInt(limit, 1, kMaxEvents, maxEvents))
    return Fail(QStringLiteral("--limit is a whole number from 1 to %1").arg(kMaxEvents));
  if (!SettingsFileUsable(settings, true)) return 1;

  DatabaseConnection c;
  // Every subcommand, not only migrate, runs the migration first, so reads and writes always meet
  // the current schema version.
  if (!Connect(rule, settings, c)) return 1;
  int from = 0;
  if (!MigratePlantSchema(c.database(), from, error)) return Fail(error);
  if (sub == "migrate") {
    PrintOut(QStringLiteral("plant database: schema version %1 (was %2)").arg(kPlantSchemaVersion).arg(from));
    return 0;
  }
  if (sub == "register") {
    // The registering account is taken from the USER environment variable, not from --user.
    if (!RegisterPlantCharacteristics(c.database(), characteristics, qEnvironmentVariable("USER"), error))
      return Fail(error);
    PrintOut(QStringLiteral("%1 characteristics registered").arg(characteristics.size()));
    return 0;
  }
  if (sub == "user") {
    if (!SetPlantUser(c.database(), user.trimmed(), password, mayAcknowledge, error)) return Fail(error);
    PrintOut(
        QStringLiteral("user %1 %2")
            .arg(user.trimmed(), mayAcknowledge ? "may acknowledge alarms" : "may look, not acknowledge"));
    return 0;
  }
  if (sub == "append") {
    QString text;
    // The rule text is read again because StationDatabase opens its own connection from the rule
    // settings instead of using c.
    if (!DatabaseRuleForCli(rule, settings, text)) return 1;
    // The station's own queue, beside its settings file, so a reading that cannot be sent now
    // waits for the next run.
    const QString queueFolder = QFileInfo(settings).absoluteDir().absolutePath();
    QDir().mkpath(queueFolder);
    // Without --station, the reading goes out under the station name "cli".
    StationDatabase db(ParseDatabaseRule(text), station.isEmpty() ? QStringLiteral("cli") : station,
                       StationQueueFile(queueFolder));
    // The reading is first written to the queue file and then flushed. If either step fails, it
    // stays in the queue file for a later run, as the error text says.
    if (!db.append(QStringLiteral("cli"), characteristic, sampleTime, value) || !db.flush())
      return Fail(QStringLiteral("the reading is queued, not yet in the database: %1").arg(db.lastError()));
    return 0;
  }
  if (sub == "ack") {
    // Cause and action are trimmed before they are stored, but the note is passed as given.
    if (!AcknowledgePlantEvent(c.database(), eventId, user, cause.trimmed(), action.trimmed(), note, error))
      return Fail(error);
    PrintOut(QStringLiteral("event %1 acknowledged by %2").arg(eventId).arg(user));
    return 0;
  }
  if (sub == "states") {
    std::vector<PlantState> states;
    if (!ReadPlantStates(c.database(), states, error)) return Fail(error);
    // CSV only when asked for; otherwise the states go out as indented JSON.
    if (format == "csv") {
      QString text = JoinCsvRow({"name", "line", "station", "state", "count", "last_value", "last_time",
                                 "open_alarms", "cpk", "ppk"}) +
                     QLatin1Char('\n');
      for (const PlantState &s : states)
        text += JoinCsvRow({s.characteristic.name, s.characteristic.line, s.characteristic.station,
                            PlantStateName(s.state), QString::number(s.count), NumberText(s.lastValue),
                            TimeText(s.lastTime), QString::number(s.openAlarms), NumberText(s.cpk),
                            NumberText(s.ppk)}) +
                QLatin1Char('\n');
      return Emit(out, text.toUtf8()) ? 0 : 1;
    }
    return Emit(out, QJsonDocument(PlantStatesJson(states)).toJson(QJsonDocument::Indented)) ? 0 : 1;
  }
  std::vector<PlantEvent> events;
  // Only events reaches this point, since every other subcommand has returned. maxEvents is
  // bounded by kMaxEvents, so it fits in an int.
  if (!ReadPlantEvents(c.database(), characteristic, openOnly, int(maxEvents), events, error))
    return Fail(error);
  if (format == "json") {
    return Emit(out, QJsonDocument(PlantEventsJson(events)).toJson(QJsonDocument::Indented)) ? 0 : 1;
  }
  return Emit(out, EventsCsv(events)) ? 0 : 1;
}
