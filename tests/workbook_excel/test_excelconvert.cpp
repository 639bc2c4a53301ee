/*
 * Runs the built varomet-cli as a child process to test the convert command end to end. An
 * OpenDocument file is built in a temporary directory and converted to a .vnx project, then to
 * .xlsx, and an openpyxl script prints the resulting cells for comparison. A last conversion from
 * an unreadable .xls into the same output path checks the exit status, the error text and that the
 * earlier output file is still there.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "pythonrunner.h"
#include "ziphelper.h"

namespace {

// Waits up to 60 s for the CLI. Returns -1 if it does not finish in time or does not exit
// normally, and otherwise its exit code. Standard error is copied into err only when err is
// non-null.
int RunCli(const QStringList &args, QString *err = nullptr) {
  QProcess p;
  p.start(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli"), args);
  if (!p.waitForFinished(60000)) return -1;
  if (err) *err = QString::fromLocal8Bit(p.readAllStandardError());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

// varomet-cli convert goes through the same readers and writer: an .ods made elsewhere becomes a
// project and then an .xlsx that openpyxl reads with the same cells.
TEST(ExcelConvert, OdsToProjectToXlsx) {
  if (!QFileInfo::exists(QStringLiteral(VAROMET_BIN_DIR "/varomet-cli")))
    GTEST_SKIP() << "varomet-cli not built";
  QTemporaryDir dir;
  const QString ods = dir.filePath(QStringLiteral("in.ods"));
  ASSERT_TRUE(WriteZip(
      ods,
      {qMakePair(
          QStringLiteral("content.xml"),
          QByteArray(
              R"XML(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">
<office:body><office:spreadsheet><table:table table:name="直径">
<table:table-row><table:table-cell office:value-type="string"><text:p>Item</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="2.5"><text:p>2.5</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="float" office:value="-3"><text:p>-3</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>)XML"))}));
  const QString vnx = dir.filePath(QStringLiteral("mid.vnx"));
  const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
  QString err;
  // Both steps must exit with 0, and the .vnx is the only link between them, so the second step
  // sees only what the first one stored.
  ASSERT_EQ(RunCli({"convert", ods, vnx}, &err), 0) << err.toStdString();
  ASSERT_EQ(RunCli({"convert", vnx, xlsx}, &err), 0) << err.toStdString();
  bool ok = false;
  const QString dump = RunPython(QStringLiteral(R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(ws.title + "|" + "|".join("%s:%s:%r" % (c.coordinate, type(c.value).__name__, c.value)
                                 for r in ws.iter_rows() for c in r if c.value is not None))
)PY"),
                                 {xlsx}, &ok);
  ASSERT_TRUE(ok);
  // The dump is the sheet title, then coordinate:type:repr for each non-empty cell. The sheet name
  // keeps its non-ASCII characters, 2.5 stays a float and the whole number -3 must come back as an
  // int.
  EXPECT_EQ(dump.trimmed(), QStringLiteral("直径|A1:str:'Item'|B1:float:2.5|A2:int:-3"));

  // A damaged workbook ends with status 1 and the reason.
  const QString bad = dir.filePath(QStringLiteral("bad.xls"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
  f.close();
  EXPECT_EQ(RunCli({"convert", bad, xlsx}, &err), 1);
  EXPECT_TRUE(err.contains(QLatin1String("cannot read"))) << err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(xlsx));  // the earlier output is untouched
}
