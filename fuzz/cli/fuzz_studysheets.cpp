// Study sheets of a project file, as a user's file reaches the study commands: a valid project
// with a GRR, a linearity, a type-1 and an agreement sheet and a data sheet is made once; each
// input then rewrites the sheets' counts (appraisers, parts, trials, row and column counts), their
// settings (coefficient, tolerance, process variation, reference, categories) and readings from
// edge numbers, writes the project, and runs info or a study command on it. The project must
// still be byte-identical afterwards, and every run ends with a result or a message.
#include <cstdint>

#include "../common/fuzzcli.h"
#include "../common/fuzzgrammar.h"
#include "app/texts.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
struct Project {
  QString header;
  QStringList attributes, carried;
};

// A study sheet as the study windows leave it: counts in (8,1)..(8,3), readings in the form.
void AddStudy(Workbook &book, const QString &kind, int testers, int samples, int trials) {
  Sheet *s = AddSingleTitleSheet(book);
  s->setDataFormat(kind);
  s->setCaption(kind);
  s->setText(8, 1, QString::number(testers));
  s->setText(8, 2, QString::number(samples));
  s->setText(8, 3, QString::number(trials));
}

const Project &ValidProject() {
  static const Project p = [] {
    Project out;
    Workbook book;
    Sheet *data = AddMultiTitleSheet(book);
    data->setText(0, 0, QStringLiteral("Bore"));
    AddStudy(book, SheetKinds::MSAForm, 2, 3, 2);
    AddStudy(book, SheetKinds::MSA_LBForm, 1, 3, 2);
    AddStudy(book, SheetKinds::Type1Form, 1, 1, 5);
    AddStudy(book, SheetKinds::AgreementForm, 2, 3, 2);
    const QString path = FuzzCliPath(QStringLiteral("valid.vnx"));
    QStringList dataLines;
    if (!SaveProject(book, path) ||
        !ReadProjectLines(path, out.header, out.attributes, dataLines, out.carried) ||
        out.attributes.size() != 5)
      std::abort();  // the harness itself is broken
    return out;
  }();
  return p;
}

const char *const kCountKeys[] = {"Testers", "SampleSize", "TestTimes", "RowCount", "ColCount"};
const char *const kSettingKeys[] = {"GRRCoefficient",    "GRRMethod", "Tolerance",    "ProcessVariation",
                                    "Significancelevel", "Reference", "Type1Percent", "Type1Spread",
                                    "Categories",        "XiValues",  "Actuals"};

QString Setting(FuzzGrammar &g, const char *key) {
  const QString k = QString::fromLatin1(key);
  if (k == "GRRMethod") return g.flag() ? QStringLiteral("ANOVA") : QStringLiteral("Xbar-R");
  if (k == "Categories") return g.flag() ? QStringLiteral("A,B,C") : g.text(12);
  if (k == "XiValues") {
    QStringList xi;
    for (int i = g.small(0, 5); i > 0; --i) xi << g.reading();
    return JoinPipeList(xi);
  }
  return g.pick(3) ? g.reading() : g.edgeNumber();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const Project &valid = ValidProject();
  FuzzGrammar g(data, size);
  QStringList attributes = valid.attributes;
  QStringList lines;
  // Now and then one study sheet asks for a large study as a whole, and the command then mostly
  // opens that sheet: appraisers, parts and trials together, each a count that still fits a
  // sheet's rows and columns, so that only the study's own bounds stand between them and an array
  // of their product. Larger counts come up more often: it is their product that matters.
  const int large = g.pick(3) == 0 ? 1 + g.pick(4) : -1;
  for (int i = 0; i < attributes.size(); ++i) {
    QString &attr = attributes[i];
    if (i == large) {
      static const char *const kLarge[] = {"15", "16", "100", "101", "255", "256", "1000", "1001", "10000"};
      const int n = int(std::size(kLarge));
      for (const char *k : {"Testers", "SampleSize", "TestTimes"})
        attr = SetKeyValue(attr, QString::fromLatin1(k),
                           QString::fromLatin1(kLarge[std::max(g.pick(n), g.pick(n))]));
    }
    // The first three count keys are the study's own, which a large sheet keeps.
    for (int k = i == large ? 3 : 0; k < int(std::size(kCountKeys)); ++k)
      if (g.pick(3) == 0) attr = SetKeyValue(attr, QString::fromLatin1(kCountKeys[k]), g.intField(0, 6));
    for (const char *k : kSettingKeys)
      if (g.pick(4) == 0) attr = SetKeyValue(attr, QString::fromLatin1(k), Setting(g, k));
    // The data lines the sheet announces, give or take a few; each a row of readings.
    bool ok = false;
    int rows = GetKeyValue(attr, "RowCount").toInt(&ok);
    if (!ok || rows < 0 || rows > 60) rows = g.small(0, 8);
    if (g.pick(8) == 0) rows = std::max(0, rows + g.small(-2, 2));
    const int cols = g.small(0, 6);
    for (int r = 0; r < rows; ++r) {
      QStringList fields;
      for (int c = 0; c < cols; ++c)
        fields << (i == 4 ? QStringLiteral("C%1").arg(g.small(0, 3)) : g.reading());
      lines << JoinCsvRow(fields);
    }
  }
  const QString path = FuzzCliPath(QStringLiteral("study.vnx"));
  if (!WriteProjectLines(path, valid.header, attributes, lines, valid.carried)) return 0;
  const QByteArray before = FuzzReadFile(path);

  const QString sheet = QString::number(g.pick(6) == 0 ? g.small(0, 5) : 0);
  QStringList args;
  switch (large > 0 && g.pick(3) != 0 ? large : g.pick(6)) {
    case 0:
      args << "info" << path;
      break;
    case 1:
      args << "grr"
           << "--project" << path << "--sheet" << (sheet == "0" ? "1" : sheet);
      if (g.flag())
        args << "--method"
             << "anova";
      break;
    case 2:
      args << "linearity"
           << "--project" << path << "--sheet" << (sheet == "0" ? "2" : sheet);
      break;
    case 3:
      args << "type1"
           << "--project" << path << "--sheet" << (sheet == "0" ? "3" : sheet) << "--reference"
           << "10"
           << "--tolerance"
           << "1";
      break;
    case 4:
      args << "agreement"
           << "--project" << path << "--sheet" << (sheet == "0" ? "4" : sheet);
      break;
    default:
      args << "convert" << path << FuzzCliPath(QStringLiteral("copy.vnx"));
      break;
  }
  if (g.flag()) args << "--explain";
  if (args[0] == "info" || args[0] == "convert") args.removeAll("--explain");
  FuzzRunCli(args);
  if (FuzzReadFile(path) != before) __builtin_trap();  // the project is only read
  QFile::remove(FuzzCliPath(QStringLiteral("copy.vnx")));
  return 0;
}
