#pragma once
#include <QString>
#include <QStringList>

// Chart kind codes. The numbers are stored in settings and project files: never renumber.
enum class AnalysisKind : int {
  RunChart = 0,
  CpkChart = 1,
  Pareto = 2,
  Correlation = 3,
  XR = 4,
  XS = 5,
  IMR = 6,
  X = 7,
  R = 8,
  S = 9,
  P = 10,
  NP = 11,
  U = 12,
  C = 13,
  GRR = 14,
  Point = 15,
  Line = 16,
  Area = 17,
  Bar = 18,
  Pie = 19,
  ArrowTarget = 20,
  Linearity = 21,
  Type1 = 22,
  Agreement = 23,
  EWMA = 24,
  CUSUM = 25,
  MA = 26,
  ProbPlot = 27,
  T2 = 28,
  LaneyP = 29,
  LaneyU = 30,
  G = 31,
  T = 32,
  Type3 = 33,
  BinomialCapability = 34,
  PoissonCapability = 35,
  ZMR = 36,
  IMRR = 37,
  GenVar = 40,
  Sixpack = 41,
};

// Which analysis class and builder serve a kind.
enum class AnalysisFamily {
  None,
  Variables,
  Attribute,
  Pareto,
  Correlation,
  ValueGraph,
  TextGraph,
  ArrowTarget,
  Study,
  Multivariate
};

// The facts of one kind. Every place that used to compare kind numbers reads this table, so a new
// kind is one row here plus its classes.
struct KindFacts {
  AnalysisKind kind;
  AnalysisFamily family;
  const char *drawKey;  // key handed to Draw (run chart: "RunChart"; see DrawKeyFor)
  const char *cliName;  // --kind of varomet-cli; empty when the command line has none
  const char *caption;  // English caption of command-line chart titles
  const char *command;  // main-window action that opens the settings dialog; empty: none
  // Item-grid header keys of the each-column-separate layout ("=X0": a literal caption; empty: a
  // caption-less column). The merged subgroup layouts drop "SubgroupSize".
  const char *itemColumns;
  int referenceColumns;      // leading grid columns that refer to sheet columns
  const char *defaultRules;  // rule list a new item starts with; empty: rules do not apply
  int defaultSubgroupSize;   // 0: no subgroup size column
  bool fixedSubgroupSize;    // the size cell is not editable (I-MR: 1)
  bool specLimits;           // Target/USL/LSL (or tolerances) are typed per item
  bool sigmaMethod;          // the sigma estimate can be chosen
  bool textColumns;          // text columns qualify as data
  bool repeatColumns;        // a column may be chosen for several items
  bool mergeCharts;          // all items can share one chart
  bool twoCharts = false;    // a control chart with a spread chart below
};

// The row of a kind code; a row of family None for an unknown code.
const KindFacts &KindFactsOf(int code);
inline const KindFacts &KindFactsOf(AnalysisKind k) { return KindFactsOf(int(k)); }
// The row whose cliName is `name` ("SubgroupRunChart" is the run chart's); null for none. The
// study commands take their kind names in any case.
const KindFacts *FindKindByCliName(const QString &name, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// The row whose draw key is `key` ("SubgroupRunChart" is the run chart's); null for none.
const KindFacts *FindKindByDrawKey(const QString &key);
// Every row, in code order.
const QList<const KindFacts *> &AllKinds();

inline bool IsKind(int code, AnalysisKind k) { return code == int(k); }
// The charts of subgroup means, ranges and standard deviations: their constants need n >= 2
// (at n = 1 the table repeats n = 2, which is not an individuals chart).
inline bool IsSubgroupChart(int code) {
  return IsKind(code, AnalysisKind::XR) || IsKind(code, AnalysisKind::XS) || IsKind(code, AnalysisKind::X) ||
         IsKind(code, AnalysisKind::R) || IsKind(code, AnalysisKind::S) || IsKind(code, AnalysisKind::IMRR);
}
inline AnalysisFamily FamilyOf(int code) { return KindFactsOf(code).family; }
// The key Draw takes for a kind; the run chart draws individuals ("RunChart") or subgroup means
// ("SubgroupRunChart").
QString DrawKeyFor(int code, bool individuals = true);
// Header keys of the item grid: merged subgroup layouts drop the size column, tolerances replace
// the limits.
QStringList ItemColumnKeys(int code, bool merged, bool byTolerance);
// Names the command line accepts for a family, "|"-joined for usage texts.
QString CliNames(AnalysisFamily family);
