#include "workbook/xlsreader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <vector>

#include "app/numbertext.h"
#include "workbook/excelvalues.h"

extern char **environ;

namespace {

// The helper's record stream is described in xlsread/varometxlsread.cpp; it only passes FreeXL's
// values on, and the texts are made here.
constexpr int MaxRecordText = 1 << 20;
constexpr int ChildSilenceMs = 60000;  // a child quiet for this long is taken as hung

// FreeXL hands dates and times over as texts: "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss", "hh:mm:ss".
QByteArray DateCellText(const QByteArray &raw, bool time) {
  const QString text = QString::fromUtf8(raw);
  double serial = 0;
  if (time ? ParseClockTime(text, serial) : ParseIsoDateSerial(text, serial))
    return ShortestText(serial).toUtf8();
  return raw;
}

// Reads the child's stream into `out`, checking every record.
class ParentReader {
 public:
  ParentReader(int fd, const ExcelReadLimits &limits, ImportedWorkbook &out)
      : m_fd(fd), m_limits(limits), m_out(out) {}

  // True after 'D'; false with `reason` on a failure record, bad data, a hang or a limit.
  bool run(QString &reason) {
    for (;;) {
      char tag = 0;
      if (!read(&tag, 1)) return fail(reason, "the reader stopped unexpectedly (damaged workbook)");
      if (tag == 'D') return true;
      char num[12];
      if (!std::strchr("SCFTKE", tag) || tag == 0 || !read(num, 12)) return fail(reason, "damaged workbook");
      const quint32 row = qFromLittleEndian<quint32>(num), col = qFromLittleEndian<quint32>(num + 4);
      const quint32 len = qFromLittleEndian<quint32>(num + 8);
      if (len > quint32(MaxRecordText)) return fail(reason, "damaged workbook");
      QByteArray text(int(len), Qt::Uninitialized);
      if (len > 0 && !read(text.data(), int(len))) return fail(reason, "damaged workbook");
      if (tag == 'E') return fail(reason, QString::fromUtf8(text));
      if (tag == 'S') {
        if (int(m_out.sheets.size()) >= m_limits.maxSheets) return fail(reason, "too many sheets");
        m_out.addSheet(QString::fromUtf8(text));
        continue;
      }
      if (tag == 'F') {
        double v = 0;
        if (text.size() != 8) return fail(reason, "damaged workbook");
        std::memcpy(&v, text.constData(), 8);
        text = ShortestText(v).toUtf8();
      } else if (tag == 'T' || tag == 'K') {
        text = DateCellText(text, tag == 'K');
      }
      if (m_out.sheets.empty() || row >= quint32(ImportedSheet::MaxRows) ||
          col >= quint32(ImportedSheet::MaxCols) ||
          !m_out.sheets.back().addCell(int(col), int(row), text.constData(), int(text.size())))
        return fail(reason, "cell outside the sheet limits");
      if (m_out.denseCells() > m_limits.maxDenseCells) return fail(reason, "too many cells");
    }
  }

 private:
  static bool fail(QString &reason, const QString &text) {
    reason = text;
    return false;
  }
  bool read(char *p, int n) {
    while (n > 0) {
      pollfd pfd{m_fd, POLLIN, 0};
      const int pr = ::poll(&pfd, 1, ChildSilenceMs);
      if (pr < 0 && errno == EINTR) continue;
      if (pr <= 0) return false;
      const ssize_t got = ::read(m_fd, p, size_t(n));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      p += got;
      n -= int(got);
    }
    return true;
  }
  int m_fd;
  const ExcelReadLimits &m_limits;
  ImportedWorkbook &m_out;
};

}  // namespace

static QString XlsHelperPath() {
  // The build tree and a portable install keep it beside the program; a system install in
  // <prefix>/libexec/varomet; the fuzz targets' folder sits beside the build tree's bin.
  const QString dir = QCoreApplication::instance()
                          ? QCoreApplication::applicationDirPath()
                          : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  const QString name = QStringLiteral("varomet-xlsread");
  for (const QString &candidate :
       {dir + QLatin1Char('/') + name, dir + QStringLiteral("/../libexec/varomet/") + name,
        dir + QStringLiteral("/../bin/") + name}) {
    const QFileInfo info(candidate);
    if (info.isFile() && info.isExecutable()) return info.canonicalFilePath();
  }
  return QString();
}

bool ReadXlsWorkbook(const QString &path, const ExcelReadLimits &limits, ImportedWorkbook &out,
                     QString *error) {
  auto fail = [error](const QString &text) {
    if (error) *error = text;
    return false;
  };
  const QString helper = XlsHelperPath();
  if (helper.isEmpty())
    return fail(QStringLiteral("cannot start the Excel 97-2003 reader (varomet-xlsread is not installed)"));
  const QByteArray helperPath = QFile::encodeName(helper);
  const QByteArray nativePath = QFile::encodeName(path);
  const QByteArray sheetLimit = QByteArray::number(qBound(0, limits.maxSheets, 65535));
  // The helper is exec'd, never a bare fork: this process may have other threads, and FreeXL's
  // faults must not reach its memory.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(QStringLiteral("cannot start the Excel 97-2003 reader"));
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char *> argv{const_cast<char *>(helperPath.constData()),
                           const_cast<char *>(sheetLimit.constData()),
                           const_cast<char *>(nativePath.constData()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, helperPath.constData(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return fail(QStringLiteral("cannot start the Excel 97-2003 reader"));
  }
  QString reason;
  ParentReader reader(fds[0], limits, out);
  const bool ok = reader.run(reason);
  ::close(fds[0]);
  if (!ok) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ok) return fail(reason);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail(QStringLiteral("damaged workbook"));
  return true;
}
