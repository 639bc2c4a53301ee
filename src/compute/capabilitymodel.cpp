// The capability model of a variables analysis: a non-normal model's indices replace the normal
// ones, with texts saying which method gave them.
#include "app/language.h"
#include "app/numbertext.h"
#include "compute/variablesresult.h"

namespace {
const char *MethodKey(CapabilityMethod m) {
  switch (m) {
    case CapabilityMethod::Normal:
      return "CapMethodNormal";
    case CapabilityMethod::BoxCox:
      return "CapMethodBoxCox";
    case CapabilityMethod::Johnson:
      return "CapMethodJohnson";
    case CapabilityMethod::Lognormal:
      return "CapMethodLognormal";
    case CapabilityMethod::Weibull:
      return "CapMethodWeibull";
  }
  return "CapMethodNormal";
}
}  // namespace

void ApplyCapabilityModel(const AnalysisRequest &q, VariablesResult &r) {
  r.capMethod = q.capMethod >= 0 && q.capMethod <= int(CapabilityMethod::Weibull)
                    ? CapabilityMethod(q.capMethod)
                    : CapabilityMethod::Normal;
  r.sigmaMethod = q.sigmaMethod;
  const bool asked = r.capMethod != CapabilityMethod::Normal;
  if (asked) {
    r.nonNormal = ComputeNonNormalCapability(r.keptValues(), q.subgroupSize, q.sigmaMethod, r.capMethod,
                                             q.lsl, q.usl, q.roundLambda);
    if (r.nonNormal.ok()) {
      VariablesStatistics &s = r.stats;
      s.within = r.nonNormal.within;
      s.overall = r.nonNormal.overall;
      s.expectedOverallPPM = r.nonNormal.expectedPPM;
      s.expectedWithinPPM = PPMPair();  // within tails of a transformed or percentile model are not formed
      s.normality.a2 = r.nonNormal.quality.a2;
      s.normality.pValue = r.nonNormal.quality.pValue;
    }
  }
  // Every model's fit only on request: it costs several passes over long series.
  if (asked) r.fits = CompareModelFits(r.keptValues(), q.roundLambda);
  if (q.processModel > 0 && r.is(AnalysisKind::CpkChart)) {
    r.processModelAsked = true;
    // The tests compare subgroups of one size.
    r.processModelUnequal = r.unequal();
    if (!r.processModelUnequal)
      r.processModel =
          ComputeProcessModelCapability(r.keptValues(), q.subgroupSize, q.lsl, q.usl, q.processModel - 2);
  }
}

namespace {
QString ModelMethodText(const ProcessModelCapability &m) {
  switch (m.method) {
    case ProcessModelMethod::NormalSigma:
      return LangText("PMMethodNormal");
    case ProcessModelMethod::FittedModel:
      return LangText("PMMethodFitted").arg(LangText(MethodKey(m.fitted)));
    case ProcessModelMethod::Resulting:
      return LangText(m.model == ProcessModel::B ? "PMMethodResultingOwn" : "PMMethodResulting");
    case ProcessModelMethod::Observed:
      break;
  }
  return LangText("PMMethodObserved");
}

QString ModelFailureText(const VariablesResult &r) {
  if (r.processModelUnequal) return LangText("PMFailUnequal");
  return LangText(r.processModel.failure == ProcessModelCapability::Failure::NoSpread ? "PMFailNoSpread"
                                                                                      : "PMFailTooFew");
}

QString ModelText(const ProcessModelCapability &m) {
  const QString name = QString::fromLatin1(ProcessModelName(m.model));
  return m.overridden ? LangText("PMChosen").arg(name, QString::fromLatin1(ProcessModelName(m.classified)))
                      : LangText("PMClassified").arg(name);
}

QString P(double p) { return FormatValue(QStringLiteral("0.0000"), p); }
}  // namespace

QStringList ProcessModelLines(const VariablesResult &r) {
  if (!r.processModelAsked) return {};
  const ProcessModelCapability &m = r.processModel;
  if (r.processModelUnequal || !m.ok()) return {LangText("PMModelLine").arg(ModelFailureText(r), QString())};
  const QString f = QStringLiteral("0.000");
  // The method on a line of its own: its words are long in every language.
  QStringList lines{
      LangText("PMModelLine")
          .arg(ModelText(m), LangText("PMIndices")
                                 .arg(FormatValue(f, m.indices.cp), FormatValue(f, m.indices.cpk),
                                      FormatValue(f, m.indices.cpl), FormatValue(f, m.indices.cpu))),
      LangText("PMMethodLine").arg(ModelMethodText(m))};
  if (m.flagged) lines << LangText("PMFlagged");
  return lines;
}

QVector<QStringList> ProcessModelRows(const VariablesResult &r) {
  if (!r.processModelAsked) return {};
  QVector<QStringList> rows{{LangText("PMCaption")}};
  const ProcessModelCapability &m = r.processModel;
  if (r.processModelUnequal || !m.ok()) return rows << QStringList{ModelFailureText(r)};
  const ProcessModelTests &t = m.tests;
  const QString f = QStringLiteral("0.000");
  rows << QStringList{LangText("PMModel"), ModelText(m)}
       << QStringList{LangText("PMMethod"), ModelMethodText(m)}
       << QStringList{LangText("PMTestLocation"), P(t.locationP)}
       << QStringList{LangText("PMTestSpread"), P(t.spreadP)}
       << QStringList{LangText("PMTestTrend"), P(t.trendP)}
       << QStringList{LangText("PMTestAboutTrend"), P(t.aboutTrendP)}
       << QStringList{LangText("PMTestWithinNormal"), P(t.within.pValue)}
       << QStringList{LangText("PMTestMeansNormal"), P(t.means.pValue)}
       << QStringList{LangText("PMTestAllNormal"), P(t.all.pValue)}
       << QStringList{LangText("PMPoints"), FormatValue(r.limitFormat, m.lower),
                      FormatValue(r.limitFormat, m.median), FormatValue(r.limitFormat, m.upper)};
  for (const auto &[key, v] : {std::pair<const char *, double>{"Cp", m.indices.cp},
                               {"Cpk", m.indices.cpk},
                               {"Cpl", m.indices.cpl},
                               {"Cpu", m.indices.cpu}})
    rows << QStringList{QString::fromLatin1(key), FormatValue(f, v)};
  if (m.flagged) rows << QStringList{LangText("PMFlagged")};
  return rows;
}

QString CapabilityMethodText(const VariablesResult &r) {
  if (!r.usesNonNormal()) return LangText(MethodKey(CapabilityMethod::Normal));
  const QString name = LangText(MethodKey(r.capMethod));
  switch (r.capMethod) {
    case CapabilityMethod::BoxCox:
      return QStringLiteral("%1 (\u03bb = %2)")
          .arg(name, FormatValue(QStringLiteral("0.000"), r.nonNormal.boxCox.lambda));
    case CapabilityMethod::Johnson:
      return name + QLatin1Char(' ') + QString::fromLatin1(JohnsonFamilyName(r.nonNormal.johnson.family));
    default:
      return name;
  }
}

QString CapabilityModelFailureText(const VariablesResult &r) {
  if (r.capMethod == CapabilityMethod::Normal) return QString();
  const QString method = LangText(MethodKey(r.capMethod));
  switch (r.nonNormal.failure) {
    case NonNormalCapability::Failure::None:
      return QString();
    case NonNormalCapability::Failure::NotPositive:
      return LangText("CapMethodNotPositive").arg(method);
    case NonNormalCapability::Failure::TooFewValues:
      return LangText("CapMethodTooFew").arg(method);
    case NonNormalCapability::Failure::NoFit:
      break;
  }
  return LangText("CapMethodNoFit").arg(method);
}

QString BoxCoxBoundText(const VariablesResult &r) {
  const BoxCoxFit &f = r.nonNormal.boxCox;
  if (!r.usesNonNormal() || r.capMethod != CapabilityMethod::BoxCox || !f.atBound) return QString();
  return LangText("BoxCoxLambdaAtBound").arg(ShortestText(f.lambdaMle));
}

QString CapabilityModelFooter(const VariablesResult &r) {
  QStringList lines = ProcessModelLines(r);
  if (r.usesNonNormal()) lines << LangText("CapMethodIndices").arg(CapabilityMethodText(r));
  if (!BoxCoxBoundText(r).isEmpty())
    lines << BoxCoxBoundText(r);
  else if (r.capMethod != CapabilityMethod::Normal)
    lines << CapabilityModelFailureText(r);
  QStringList fits;
  for (const ModelFit &f : r.fits) {
    if (!f.ok) continue;
    const QString bound = f.quality.pBound < 0   ? QStringLiteral("< ")
                          : f.quality.pBound > 0 ? QStringLiteral("> ")
                                                 : QString();
    fits << QStringLiteral("%1 %2 (p %3%4)")
                .arg(LangText(MethodKey(f.method)), FormatValue(QStringLiteral("0.000"), f.quality.a2), bound,
                     FormatValue(QStringLiteral("0.000"), f.quality.pValue));
  }
  // Three models to a line keep the footer within the page.
  if (!fits.isEmpty()) lines << LangText("CapMethodFits").arg(QString());
  for (int i = 0; i < fits.size(); i += 3) lines << fits.mid(i, 3).join(QStringLiteral("   "));
  return lines.join('\n');
}
