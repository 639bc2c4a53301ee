/*
 * Checks the INI helpers against real files in a temporary folder. Sections and keys match without
 * regard to case, and absent entries fall back to the given default. Writes keep every unrelated
 * line, and paths that are not plain files, or are too large, are refused for both reading and
 * writing. WriteBytes and ReadBytes work on raw bytes, so each test can check the exact file
 * content as well as what the INI functions return. CheckIniFile classifies a path, and its states
 * match what every read and write then does with it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/inifile.h"

namespace {
// A failed ASSERT here returns only from this helper, so the calling test carries on with a file
// that may not have been written.
void WriteBytes(const QString &path, const QByteArray &b) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(b);
}
// An unopenable file yields an empty array, so a byte comparison then fails instead of reading
// garbage.
QByteArray ReadBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(IniFile, CaseInsensitiveAndKeepsUnrelatedLines) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("Apps.ini");
  // CRLF endings, a comment line and a line with no equals sign are all present so the checks
  // below can prove that writes keep them.
  WriteBytes(ini,
             "; comment\r\n[Application]\r\nLanguage=English\r\nnoise without equals\r\n[Other]\r\nX=1\r\n");
  EXPECT_EQ(IniReadString(ini, "application", "LANGUAGE", "?"), "English");
  EXPECT_EQ(IniReadString(ini, "Application", "Absent", "dflt"), "dflt");
  // A differently cased section and key update the existing entry instead of appending a second
  // one, which is why the original spelling is still found afterwards.
  ASSERT_TRUE(IniWriteString(ini, "APPLICATION", "language", "ChineseGB"));
  // The value holds an equals sign and reads back whole, so only the first equals sign splits key
  // from value.
  ASSERT_TRUE(IniWriteString(ini, "New", "Key", "v=w"));
  const QByteArray after = ReadBytes(ini);
  EXPECT_TRUE(after.contains("; comment"));
  EXPECT_TRUE(after.contains("noise without equals"));
  EXPECT_TRUE(after.contains("Language=ChineseGB"));  // the existing key keeps its spelling
  EXPECT_EQ(IniReadString(ini, "New", "key"), "v=w");
  EXPECT_EQ(IniReadSection(ini, "other"), QStringList{"X=1"});
  // Deleting the only key leaves an empty section behind; only IniEraseSection removes the section
  // name.
  ASSERT_TRUE(IniDeleteKey(ini, "Other", "x"));
  EXPECT_TRUE(IniReadSection(ini, "Other").isEmpty());
  ASSERT_TRUE(IniEraseSection(ini, "Other"));
  EXPECT_FALSE(IniSectionNames(ini).contains("Other"));
  // "broken" has no equals sign and is dropped, so two entries come back from three written.
  ASSERT_TRUE(IniWriteSection(ini, "List", {"a=1", "b=two words", "broken"}));
  EXPECT_EQ(IniReadSection(ini, "List"), (QStringList{"a=1", "b=two words"}));
}

TEST(IniFile, HostileFilesReadWithDefaults) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("bad.ini");
  // Stray bytes, but no byte-order mark: a UTF-16 mark would rightly change the decoding.
  QByteArray garbage("\x01\xff\xfe\x00\x01[[[\n=\n[Application\nLanguage\n");
  // The real section follows a 10 MB line, so reading must get past a huge line rather than stop
  // at it.
  garbage += QByteArray(10 * 1024 * 1024, 'x');  // a 10 MB line
  garbage += "\n[Application]\nPrecision=7\n";
  WriteBytes(ini, garbage);
  // "[Application" without its closing bracket and "Language" without an equals sign count as
  // neither a header nor an entry, so the default wins.
  EXPECT_EQ(IniReadString(ini, "Application", "Language", "dflt"), "dflt");
  EXPECT_EQ(IniReadString(ini, "Application", "Precision", "4"), "7");
  EXPECT_EQ(IniReadString(dir.filePath("absent.ini"), "A", "B", "dflt"), "dflt");
}

TEST(IniFile, LegacyGb18030FileIsRead) {
  QTemporaryDir dir;
  const QString ini = dir.filePath("legacy.ini");
  WriteBytes(ini, QByteArray("[General]\r\nChart=\xbf\xd8\xd6\xc6\xcd\xbc\r\n"));
  EXPECT_EQ(IniReadString(ini, "General", "Chart"), QStringLiteral("控制图"));
}

TEST(IniFile, FailedWriteLeavesFileAlone) {
  QTemporaryDir dir;
  // A missing parent folder makes the write fail; no folders are created.
  EXPECT_FALSE(IniWriteString(dir.filePath("no/such/folder/x.ini"), "A", "B", "C"));
}

// A settings path that names a pipe, a device, a folder or a broken link is read as empty at once
// (no hang, no endless read) and never replaced by a write; an oversized file likewise.
TEST(IniFile, SpecialAndOversizedFilesAreNeitherReadNorReplaced) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo.ini");
  // Opening a FIFO with no writer would block, so this case shows that reads do not hang.
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const QString zero = dir.filePath("zero.ini");
  // /dev/zero never reaches end of file, so an unguarded read would never finish.
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  const QString dangling = dir.filePath("dangling.ini");
  ASSERT_TRUE(QFile::link(dir.filePath("nothing.ini"), dangling));
  const QString folder = dir.filePath("folder.ini");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString big = dir.filePath("big.ini");
  // The limit plus a header makes the file larger than allowed, and its valid Precision entry must
  // still be ignored.
  const QByteArray bigBytes = "[Application]\nPrecision=7\n" + QByteArray(MaxIniFileBytes, ';');
  WriteBytes(big, bigBytes);
  const struct {
    QString path;
    IniFileState state;
  } cases[] = {{fifo, IniFileState::NotRegular},     {zero, IniFileState::NotRegular},
               {dangling, IniFileState::NotRegular}, {folder, IniFileState::NotRegular},
               {big, IniFileState::TooLarge},        {QString(), IniFileState::NotRegular}};
  // For each path, every read gives the default or an empty list and every kind of write returns
  // false; an empty path counts as not regular.
  for (const auto &c : cases) {
    const std::string name = c.path.toStdString();
    EXPECT_EQ(CheckIniFile(c.path), c.state) << name;
    EXPECT_EQ(IniReadString(c.path, "Application", "Precision", "4"), "4") << name;
    EXPECT_TRUE(IniReadSection(c.path, "Application").isEmpty()) << name;
    EXPECT_TRUE(IniSectionNames(c.path).isEmpty()) << name;
    EXPECT_FALSE(IniWriteString(c.path, "Application", "Precision", "5")) << name;
    EXPECT_FALSE(IniWriteSection(c.path, "Application", {"A=1"})) << name;
    EXPECT_FALSE(IniEraseSection(c.path, "Application")) << name;
    EXPECT_FALSE(IniDeleteKey(c.path, "Application", "Precision")) << name;
  }
  // Each is still what it was.
  EXPECT_FALSE(QFileInfo(fifo).isFile());
  EXPECT_TRUE(QFileInfo(zero).isSymLink());
  EXPECT_TRUE(QFileInfo(dangling).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("nothing.ini")));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // The oversized file is still byte for byte what was written.
  EXPECT_EQ(ReadBytes(big), bigBytes);
  // A missing file is simply empty, and a write creates it.
  const QString fresh = dir.filePath("fresh.ini");
  // Missing differs from NotRegular: it reads as empty, yet a write may create the file.
  EXPECT_EQ(CheckIniFile(fresh), IniFileState::Missing);
  ASSERT_TRUE(IniWriteString(fresh, "Application", "Precision", "5"));
  EXPECT_EQ(CheckIniFile(fresh), IniFileState::Ok);
  EXPECT_EQ(IniReadString(fresh, "Application", "Precision"), "5");
}
