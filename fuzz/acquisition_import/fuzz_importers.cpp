// Every instrument reader and the rule import on any bytes: a sheet or a message, never a crash,
// a hang or a half-built sheet. The first byte picks the reader (and with it the file's
// extension); fuzz/corpus/fuzz_importers/ holds one fixture for each, prefixed with its byte.
// The Delcam reader's value file beside the description is the input after a marker line
// "\n@@dfx@@\n" (without one, the same bytes), so the pair is fuzzed apart; after
// "\n@@dfx:zero@@\n" or "\n@@dfx:fifo@@\n" the value file is a link to /dev/zero or a FIFO
// nobody writes, as a careless share or a hostile folder can hold.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

#include "../common/fuzzapp.h"
#include "acquisition/importers.h"
#include "acquisition/importrulelayout.h"
#include "app/texts.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
struct Reader {
  const char *extension;
  int importer;  // index into the importer table, -1 = a text rule, -2 = an HTML rule
};
const Reader kReaders[] = {{"dfd", 0},  {"prt", 1},  {"xlsx", 2}, {"csv", 3},  {"txt", 4},
                           {"xlsx", 5}, {"xlsx", 6}, {"csv", 7},  {"txt", -1}, {"htm", -2}};

QString RuleFor(int kind) {
  QString r = SetKeyValue(QString(), "DataFormat", kind == -2 ? "htm" : "txt");
  for (const char *kv :
       {"Tab=Y", "Blank=Y", "AllAsOne=Y", "TitleRows=1", "FooterRows=1", "RecycleAreaRows=4", "InvalidRows=1",
        "ItemAreaRows=1", "TargetCol=2", "TargetRow=1", "USLCol=3", "USLRow=1", "LSLCol=4", "LSLRow=1",
        "TestDataCol=5", "TestDataRow=1", "ShapeSpecItems=3"}) {
    const QString s = QString::fromLatin1(kv);
    r = SetKeyValue(r, s.section('=', 0, 0), s.section('=', 1));
  }
  return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  static QTemporaryDir dir;
  if (size == 0) return 0;
  const Reader &r = kReaders[data[0] % std::size(kReaders)];
  const QString path = dir.filePath(QStringLiteral("input.") + QLatin1String(r.extension));
  QByteArray described(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  QByteArray companion = described;
  enum class Companion { File, Zero, Fifo } special = Companion::File;
  static const QByteArray markers[] = {"\n@@dfx@@\n", "\n@@dfx:zero@@\n", "\n@@dfx:fifo@@\n"};
  for (int m = 0; m < 3; ++m) {
    if (const int at = described.indexOf(markers[m]); at >= 0) {
      companion = described.mid(at + markers[m].size());
      described.truncate(at);
      special = Companion(m);
      break;
    }
  }
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(described);
  }
  if (r.importer == 0) {
    // The Delcam reader takes its values from the file beside the description.
    // The last input's link or FIFO goes first: opening a FIFO to write it would wait forever.
    const QByteArray dfx = QFile::encodeName(dir.filePath("input.dfx"));
    ::unlink(dfx.constData());
    if (special == Companion::Zero) {
      if (::symlink("/dev/zero", dfx.constData()) != 0) return 0;
    } else if (special == Companion::Fifo) {
      if (::mkfifo(dfx.constData(), 0600) != 0) return 0;
    } else {
      QFile v(dir.filePath("input.dfx"));
      if (v.open(QIODevice::WriteOnly | QIODevice::Truncate)) v.write(companion);
    }
  }
  Workbook book;
  AddMultiTitleSheet(book);
  book.activeSheet()->setText(0, 4, QStringLiteral("kept"));
  bool changed = false;
  if (r.importer >= 0) {
    int n = 0;
    const ImporterFacts *table = ImporterTable(&n);
    changed = RunImporter(table[r.importer].kind, book, {path});
  } else {
    changed = ImportDataFilesByRule(book, RuleFor(r.importer), {path});
  }
  // A failed import leaves the sheet it found; a sheet built fits the sheet's limits.
  if (!changed && (book.sheetCount() != 1 || book.activeSheet()->text(0, 4) != QLatin1String("kept")))
    __builtin_trap();
  for (int i = 0; i < book.sheetCount(); ++i) {
    const Sheet *s = book.sheet(i);
    if (s->usedRowCount() > Sheet::MaxRows || s->usedColCount() > Sheet::MaxCols) __builtin_trap();
  }
  QFile::remove(path);
  return 0;
}
