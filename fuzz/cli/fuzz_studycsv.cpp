// The study commands on a CSV file, as a user runs them: grr (both methods), linearity, type1,
// type3 and agreement read the file, size the study by its appraisers, parts and trials, compute and
// print the result, and report writes the study's workbook. The first byte picks raw bytes or a
// grammar: the right header, then rows whose names come from a few appraisers and parts, a new
// one on every row, or edge numbers, and whose readings are decimals, edges or junk.
// A run either succeeds or fails with a message; it never touches the input file.
#include <cstdint>

#include "../common/fuzzcli.h"
#include "../common/fuzzgrammar.h"

namespace {
struct Layout {
  const char *header;
  int idColumns;  // leading name columns, then readings
};
const Layout kLayouts[] = {{"tester,sample,trial,value", 3},
                           {"tester,trial,P1,P2,P3,P4,P5", 2},
                           {"reference,trial,value", 2},
                           {"reference,T1,T2,T3", 1},
                           {"appraiser,part,trial,rating", 3},
                           {"appraiser,part,trial,rating,standard", 3},
                           {"value", 0},
                           {"x,value", 1},
                           {"part,r1,r2,r3", 1}};

// A name column's entry: from a small pool, new on each row, or an edge.
QString IdField(FuzzGrammar &g, int mode, int row) {
  switch (mode) {
    case 0:
      return QString::number(g.small(1, 4));
    case 1:
      return QStringLiteral("N%1").arg(row);
    default:
      return g.pick(3) ? QString::number(g.small(0, 3)) : g.edgeNumber();
  }
}

QByteArray GrammarCsv(FuzzGrammar &g, const Layout &layout) {
  QString out = QString::fromLatin1(layout.header) + '\n';
  const int cols = int(QString::fromLatin1(layout.header).count(',')) + 1;
  int modes[3];
  for (int &m : modes) m = g.pick(3);
  // Up to 1,200 rows: enough for every name to be new on each row, as a hostile file has it.
  const int rows = g.pick(6) == 0 ? g.small(0, 1200) : g.small(0, 40);
  for (int r = 0; r < rows; ++r) {
    QStringList fields;
    for (int c = 0; c < cols; ++c) {
      if (c < layout.idColumns)
        fields << IdField(g, modes[c], r);
      else if (layout.idColumns == 3 && QString::fromLatin1(layout.header).startsWith("appraiser"))
        fields << (g.pick(4) ? QStringLiteral("C%1").arg(g.small(0, 3)) : g.text(6));
      else
        fields << g.reading();
    }
    if (g.pick(16) == 0) fields.removeLast();
    out += fields.join(',') + '\n';
  }
  return out.toUtf8();
}

QStringList Command(FuzzGrammar &g, int layout) {
  const QString csv = FuzzCliPath(QStringLiteral("study.csv"));
  QStringList a;
  switch (layout) {
    case 0:
    case 1:
      a << "grr";
      if (g.flag()) a << "--method" << (g.flag() ? "anova" : "range");
      if (g.flag()) a << "--tolerance" << g.edgeNumber();
      if (g.flag()) a << "--coefficient" << g.edgeNumber();
      break;
    case 2:
    case 3:
      a << "linearity";
      if (g.flag()) a << "--alpha" << g.edgeNumber();
      if (g.flag()) a << "--process-variation" << g.edgeNumber();
      break;
    case 4:
    case 5:
      a << "agreement";
      if (g.flag()) a << "--categories" << (g.flag() ? "C0,C1,C2" : g.text(12));
      break;
    case 8:
      a << "type3";
      if (g.flag()) a << "--tolerance" << g.edgeNumber();
      if (g.flag()) a << "--coefficient" << g.edgeNumber();
      break;
    default:
      a << "type1"
        << "--reference" << (g.flag() ? "10" : g.edgeNumber()) << "--tolerance"
        << (g.flag() ? "1" : g.edgeNumber()) << "--column"
        << "value";
      if (g.flag()) a << "--percent" << g.edgeNumber();
      if (g.flag()) a << "--spread" << g.edgeNumber();
      break;
  }
  if (g.flag()) a << "--explain";
  a << "--csv" << csv;
  // The report of the same study now and then: laying out and writing a workbook.
  if (g.pick(24) == 0 && (layout <= 3 || layout == 8)) {
    a[0] = layout == 8 ? "Type3" : layout <= 1 ? "GRR" : "Linearity";
    a.prepend("--kind");
    a.prepend("report");
    a << "--out" << FuzzCliPath(QStringLiteral("study.xlsx"));
  }
  return a;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  FuzzGrammar g(data + 1, size - 1);
  const int layout = data[0] % int(std::size(kLayouts));
  const QByteArray csv = (data[0] & 0x80) ? g.rest() : GrammarCsv(g, kLayouts[layout]);
  const QString path = FuzzCliPath(QStringLiteral("study.csv"));
  if (!FuzzWriteFile(path, csv)) return 0;
  const QStringList args = Command(g, layout);
  FuzzRunCli(args);
  if (FuzzReadFile(path) != csv) __builtin_trap();  // the input is only read
  QFile::remove(FuzzCliPath(QStringLiteral("study.xlsx")));
  return 0;
}
