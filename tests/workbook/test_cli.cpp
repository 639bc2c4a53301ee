/*
 * Runs the built varomet-cli as a child process. It converts a CSV file into a project file and
 * back, reads the project with info, and checks that a non-project file, a missing sheet and an
 * unknown command exit with code 1.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
struct Result {
  int code;
  QString out, err;
};

// Starts the program from VAROMET_BIN_DIR, waits up to 60 seconds for it to finish, and returns
// the exit code with standard output and standard error decoded as UTF-8.
Result Cli(const QStringList &args) {
  QProcess p;
  p.start(QString(VAROMET_BIN_DIR) + "/varomet-cli", args);
  p.waitForFinished(60000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}
}  // namespace

TEST(VarometCli, ConvertsCsvToProjectAndBackAndReportsBadFiles) {
  QTemporaryDir dir;
  const QString csv = dir.filePath("bore.csv"), vnx = dir.filePath("bore.vnx"),
                back = dir.filePath("back.csv");
  {
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The title row has a quoted comma. One data field holds doubled quotes and a line break,
    // another row ends with an empty field, and every line ends in CRLF.
    f.write(
        "Bore,\"Note, long\"\r\n10.0,\r\n10.05,\r\n9.95,\r\n10.01,\"say \"\"hi\"\"\nthere\"\r\n10.02,x\r\n");
  }
  EXPECT_EQ(Cli({"convert", csv, vnx}).code, 0);
  Result info = Cli({"info", vnx});
  EXPECT_EQ(info.code, 0);
  // info prints one tab-separated line per sheet: index, kind, caption (here the file's base
  // name), 2 columns and 6 rows.
  EXPECT_EQ(info.out, "0\tMultiTitle\tbore\t2\t6\n");
  EXPECT_EQ(Cli({"convert", vnx, back, "--sheet", "0"}).code, 0);
  QFile b(back);
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  // The line break inside a cell cannot live in a project line; it comes back as a blank.
  EXPECT_EQ(b.readAll(),
            QByteArray("Bore,\"Note, long\"\r\n10.0,\r\n10.05,\r\n9.95,\r\n10.01,\"say \"\"hi\"\" there\"\r\n"
                       "10.02,x\r\n"));
  // --kind chooses the sheet kind the CSV is loaded into.
  EXPECT_EQ(Cli({"convert", csv, vnx, "--kind", "SingleTitle"}).code, 0);
  EXPECT_TRUE(Cli({"info", vnx}).out.startsWith("0\tSingleTitle\tbore\t2\t6"));

  Result bad = Cli({"info", csv});  // not a project file
  EXPECT_EQ(bad.code, 1);
  EXPECT_FALSE(bad.err.isEmpty());
  // The project has only sheet 0, so asking for sheet 3 fails.
  EXPECT_EQ(Cli({"convert", vnx, back, "--sheet", "3"}).code, 1);
  EXPECT_EQ(Cli({"nonsense"}).code, 1);
  Result version = Cli({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_TRUE(version.out.startsWith("varomet-cli "));
}
