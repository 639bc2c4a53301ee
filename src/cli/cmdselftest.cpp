// varomet-cli selftest: every published reference set shipped with the program is run through the
// command line itself, and each figure is printed beside its published value.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <cstdio>

#include "app/runstate.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"

namespace {
// "limits.XR.ucl1", "ucl.0": object keys and array positions separated by dots.
QJsonValue AtPath(const QJsonObject &root, const QString &path) {
  QJsonValue v = root;
  for (const QString &part : path.split(QLatin1Char('.'))) {
    bool isIndex = false;
    const int index = part.toInt(&isIndex);
    if (v.isArray() && isIndex)
      v = v.toArray().at(index);
    else if (v.isObject())
      v = v.toObject().value(part);
    else
      return QJsonValue(QJsonValue::Undefined);
  }
  return v;
}

void Out(const QString &line) {
  const QByteArray bytes = line.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

// Runs one case; false when a figure is missing or off by more than its tolerance.
bool RunCase(const QJsonObject &c, const QString &dir, int &checked, int &failed) {
  Out(QString());
  Out(c.value("name").toString());
  Out(QStringLiteral("  source: ") + c.value("source").toString());
  QStringList args;
  for (const QJsonValue &a : c.value("args").toArray())
    args << a.toString().replace(QStringLiteral("{dir}"), dir);
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(), args);
  const bool finished = p.waitForFinished(120000);
  const QByteArray output = p.readAllStandardOutput();
  if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (!finished) p.kill();
    Out(QStringLiteral("  FAILED: varomet-cli %1 did not succeed: %2")
            .arg(args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAllStandardError()).trimmed()));
    ++failed;
    return false;
  }
  const QJsonObject result = QJsonDocument::fromJson(output).object();
  bool allOk = true;
  for (const QJsonValue &fv : c.value("figures").toArray()) {
    const QJsonObject f = fv.toObject();
    const QJsonValue got = AtPath(result, f.value("path").toString());
    const double published = f.value("published").toDouble();
    const double tolerance = f.value("tolerance").toDouble();
    const bool present = got.isDouble();
    const double value = got.toDouble();
    const double diff = present ? std::fabs(value - published) : HUGE_VAL;
    // A figure exactly at its tolerance still passes; rounding the published value can land there.
    const bool ok = present && diff <= tolerance * (1 + 1e-9);
    ++checked;
    if (!ok) ++failed;
    allOk = allOk && ok;
    QString line = QStringLiteral("  %1 %2  %3  published %4  difference %5  tolerance %6")
                       .arg(ok ? QStringLiteral("ok    ") : QStringLiteral("FAILED"))
                       .arg(f.value("name").toString(), -34)
                       .arg(present ? QString::number(value, 'g', 10) : QStringLiteral("missing"), 14)
                       .arg(QString::number(published, 'g', 10), -12)
                       .arg(present ? QString::number(diff, 'g', 2) : QStringLiteral("-"), -8)
                       .arg(QString::number(tolerance, 'g', 2));
    if (f.contains("note")) line += QStringLiteral("  (") + f.value("note").toString() + QLatin1Char(')');
    Out(line);
  }
  return allOk;
}
}  // namespace

int CmdSelftest(QStringList args) {
  QString dir;
  if (!TakeOption(args, "--data", dir) || !args.isEmpty()) {
    PrintError(QStringLiteral("usage: varomet-cli selftest [--data DIR]"));
    return 1;
  }
  if (dir.isEmpty()) dir = ProgramFolder() + QStringLiteral("/selftest");
  QFile manifest(QDir(dir).filePath(QStringLiteral("cases.json")));
  if (!manifest.open(QIODevice::ReadOnly)) {
    PrintError(QStringLiteral("cannot read the reference sets: %1").arg(manifest.fileName()));
    return 2;
  }
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(manifest.read(4 << 20), &parseError);
  const QJsonArray cases = doc.object().value("cases").toArray();
  if (doc.isNull() || cases.isEmpty()) {
    PrintError(
        QStringLiteral("%1 holds no reference sets: %2").arg(manifest.fileName(), parseError.errorString()));
    return 2;
  }
  Out(doc.object().value("about").toString());
  int checked = 0, failed = 0, casesFailed = 0;
  for (const QJsonValue &c : cases)
    if (!RunCase(c.toObject(), dir, checked, failed)) ++casesFailed;
  Out(QString());
  Out(QStringLiteral("%1 reference sets, %2 figures: %3")
          .arg(cases.size())
          .arg(checked)
          .arg(failed == 0 ? QStringLiteral("all agree with their published values")
                           : QStringLiteral("%1 figures in %2 sets disagree").arg(failed).arg(casesFailed)));
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}
