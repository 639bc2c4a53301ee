// varomet-cli arl: average run lengths of a rule set on the chart of means, in control and after
// shifts of the mean.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "app/language.h"
#include "cli/clicommands.h"
#include "cli/cliinput.h"
#include "stats/arlsimulation.h"

namespace {
QJsonValue Figure(double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null); }
}  // namespace

int CmdArl(QStringList args) {
  ArlRequest req;
  QString rules, nText, shiftText, pointsText, seedText;
  if (!TakeOption(args, "--rules", rules) || !TakeOption(args, "--n", nText) ||
      !TakeOption(args, "--shift", shiftText) || !TakeOption(args, "--points", pointsText) ||
      !TakeOption(args, "--seed", seedText)) {
    PrintError(QStringLiteral("an option is missing its value"));
    return 1;
  }
  if (!args.isEmpty()) {
    PrintError(QStringLiteral("unexpected argument \"%1\"").arg(args.first()));
    return 1;
  }
  if (rules.trimmed().isEmpty()) {
    PrintError(QStringLiteral("--rules is required, for example --rules \"R1-1-3,R5-3-2-2,R6-5-4-1,R2-8\""));
    return 1;
  }
  req.rules = rules;
  bool ok = true;
  if (!nText.isEmpty()) req.subgroupSize = nText.toInt(&ok);
  if (!ok) req.subgroupSize = 0;
  if (!pointsText.isEmpty()) {
    req.points = pointsText.toLongLong(&ok);
    if (!ok) req.points = 0;
  }
  if (!seedText.isEmpty()) {
    req.seed = seedText.toULongLong(&ok);
    if (!ok) {
      PrintError(QStringLiteral("--seed must be a whole number"));
      return 1;
    }
  }
  if (!shiftText.isEmpty()) {
    req.shifts.clear();
    for (const QString &item : shiftText.split(',')) {
      const double s = item.trimmed().toDouble(&ok);
      if (!ok) {
        PrintError(QStringLiteral("--shift \"%1\" is not a number").arg(item));
        return 1;
      }
      req.shifts.push_back(s);
    }
  }
  const QString problem = ArlRequestProblem(req);
  if (!problem.isEmpty()) {
    PrintError(LangText(problem));
    return 1;
  }
  QElapsedTimer timer;
  timer.start();
  const std::vector<ArlFigure> figures = ComputeArl(req);
  QJsonArray out;
  for (const ArlFigure &f : figures) {
    QJsonObject o{{"shift", f.shift},
                  {"arl", Figure(f.arl)},
                  {"method", f.exact ? "exact" : "simulation"},
                  {"points", f.points},
                  {"signals", f.runs}};
    if (!f.exact) o.insert("standard_error", Figure(f.standardError));
    QStringList notes;
    if (f.reduced)
      notes << QStringLiteral("long rule windows: cut to %1 points to stay within the time budget")
                   .arg(f.points);
    if (f.lowerBound)
      notes << QStringLiteral("no signal in %1 points: the ARL is at least that").arg(f.points);
    if (!notes.isEmpty()) o.insert("note", notes.join(QStringLiteral("; ")));
    out.append(o);
  }
  PrintJson(QJsonObject{{"rules", req.rules},
                        {"n", req.subgroupSize},
                        {"seed", QString::number(req.seed)},
                        {"chart", QStringLiteral("means; R0 and the spread chart not counted")},
                        {"seconds", timer.elapsed() / 1000.0},
                        {"arl", out}});
  return 0;
}
