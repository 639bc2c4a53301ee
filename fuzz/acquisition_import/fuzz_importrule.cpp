// A data-file rule on a data file, the whole way a user's import goes: the rule is parsed, the
// file read and laid out into a sheet, and the project saved and opened again.
// Odd first byte: the rest is raw text, the rule up to the first line break, the data lines after.
// Even first byte: a grammar builds a rule field by field (counts, positions and row lists drawn
// from edge numbers) and a data file of separated readings, so a mutation changes one field.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "../common/fuzzapp.h"
#include "../common/fuzzgrammar.h"
#include "acquisition/importdatalines.h"
#include "acquisition/importrule.h"
#include "acquisition/importrulelayout.h"
#include "app/texts.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
const char *const kYesNo[] = {"Tab", "Blank", "Comma", "Semicolon", "Other", "AllAsOne", "USLTol", "LSLTol"};
const char *const kCounts[] = {
    "TitleRows", "FooterRows", "RecycleAreaRows", "ItemAreaRows", "ItemAreaRowsShapeSpec", "TextFlagIndex"};
const char *const kPositions[] = {"ItemNameCol1",
                                  "ItemNameRow1",
                                  "ItemNameCol2",
                                  "ItemNameRow2",
                                  "TestDataCol",
                                  "TestDataRow",
                                  "USLCol",
                                  "USLRow",
                                  "TargetCol",
                                  "TargetRow",
                                  "LSLCol",
                                  "LSLRow",
                                  "ItemNameColShapeSpec1",
                                  "ItemNameRowShapeSpec1",
                                  "ItemNameColShapeSpec2",
                                  "ItemNameRowShapeSpec2",
                                  "TestDataColShapeSpec",
                                  "TestDataRowShapeSpec",
                                  "USLColShapeSpec",
                                  "USLRowShapeSpec"};

QString GrammarRule(FuzzGrammar &g) {
  QString r;
  static const char *const kFormats[] = {"txt", "htm", "xls", "", "TXT"};
  r = SetKeyValue(r, "DataFormat", QString::fromLatin1(kFormats[g.pick(5)]));
  for (const char *k : kYesNo)
    if (g.flag()) r = SetKeyValue(r, QString::fromLatin1(k), g.flag() ? "Y" : "N");
  if (g.flag()) r = SetKeyValue(r, "OtherValue", g.text(3));
  // A few fields per rule, so that most rules pass the other fields' checks.
  for (const char *k : kCounts)
    if (g.pick(4) == 1) r = SetKeyValue(r, QString::fromLatin1(k), g.intField(1, 6));
  for (const char *k : kPositions)
    if (g.pick(4) == 1) r = SetKeyValue(r, QString::fromLatin1(k), g.intField(1, 8));
  if (g.pick(3) != 2) r = SetKeyValue(r, "InvalidRows", g.rowList());
  if (g.pick(3) == 1) r = SetKeyValue(r, "ShapeSpecItems", g.rowList());
  return r;
}

QByteArray GrammarDataFile(FuzzGrammar &g, const QString &rule) {
  static const char *const kSeparators[] = {"\t", " ", ",", ";", "|", "  "};
  const bool html = GetKeyValue(rule, "DataFormat").toLower() == QLatin1String("htm");
  QString out = html ? QStringLiteral("<html><body><table>\n") : QString();
  const int lines = g.small(0, 40);
  for (int l = 0; l < lines && !g.empty(); ++l) {
    const int fields = g.small(0, 8);
    const QString sep = QString::fromLatin1(kSeparators[g.pick(6)]);
    QStringList cells;
    for (int f = 0; f < fields; ++f) cells << (g.pick(4) == 0 ? g.text(6) : g.reading());
    out += html ? QStringLiteral("<tr><td>") + cells.join(QStringLiteral("</td><td>")) +
                      QStringLiteral("</td></tr>")
                : cells.join(sep);
    out += g.pick(4) == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
  }
  if (html && g.flag()) out += QStringLiteral("</table></body></html>\n");
  return out.toUtf8();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  static QTemporaryDir dir;
  if (size == 0) return 0;
  QString rule;
  QByteArray file;
  if (data[0] & 1) {
    const QByteArray raw(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const int nl = raw.indexOf('\n');
    rule = QString::fromUtf8(nl < 0 ? raw : raw.left(nl));
    file = nl < 0 ? QByteArray() : raw.mid(nl + 1);
  } else {
    FuzzGrammar g(data + 1, size - 1);
    rule = GrammarRule(g);
    file = GrammarDataFile(g, rule);
  }
  const QString ext = GetKeyValue(rule, "DataFormat").toLower() == QLatin1String("htm") ? "htm" : "txt";
  const QString path = dir.filePath(QStringLiteral("data.") + ext);
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(file);
  }
  Workbook book;
  AddSingleTitleSheet(book);
  book.activeSheet()->setText(0, 0, QStringLiteral("kept"));
  const bool imported = ImportDataFilesByRule(book, rule, {path});
  // A refused import leaves the workbook as it was; a built sheet fits a sheet.
  if (!imported && (book.sheetCount() != 1 || book.sheet(0)->text(0, 0) != QLatin1String("kept")))
    __builtin_trap();
  for (int i = 0; i < book.sheetCount(); ++i) {
    const Sheet *s = book.sheet(i);
    if (s->usedRowCount() > Sheet::MaxRows || s->usedColCount() > Sheet::MaxCols) __builtin_trap();
  }
  if (imported) {
    const QString project = dir.filePath(QStringLiteral("imported.vnx"));
    if (!SaveProject(book, project)) __builtin_trap();  // what was imported can be saved
    Workbook again;
    if (!OpenProject(again, project) || again.sheetCount() != book.sheetCount()) __builtin_trap();
    QFile::remove(project);
  }
  QFile::remove(path);
  return 0;
}
