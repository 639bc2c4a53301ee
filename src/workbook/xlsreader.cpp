#include "workbook/xlsreader.h"

#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "app/numbertext.h"
#include "workbook/excelvalues.h"

// Sanitizer runtimes run a death callback on an error (a fuzzer's saves the input as a crash);
// the child's error is the parent's failed read instead.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

// Records from the child: 'S' name | 'C' row col text | 'E' reason; each is a tag byte, then
// little-endian fields and a length-prefixed UTF-8 text. The stream ends with 'D'.
constexpr int MaxRecordText = 1 << 20;
constexpr int ChildSilenceMs = 60000;  // a child quiet for this long is taken as hung

class ChildWriter {
 public:
  explicit ChildWriter(int fd) : m_fd(fd) {}
  bool sheet(const QByteArray &name) { return put('S', 0, 0, name); }
  bool cell(unsigned row, unsigned col, const QByteArray &text) { return put('C', row, col, text); }
  bool fail(const QByteArray &reason) { return put('E', 0, 0, reason) && flush(); }
  bool done() { return putTag('D') && flush(); }

 private:
  bool putTag(char tag) {
    m_buf.append(tag);
    return m_buf.size() < 65536 || flush();
  }
  bool put(char tag, quint32 row, quint32 col, const QByteArray &text) {
    m_buf.append(tag);
    char num[12];
    qToLittleEndian(row, num);
    qToLittleEndian(col, num + 4);
    qToLittleEndian(quint32(text.size()), num + 8);
    m_buf.append(num, 12);
    m_buf.append(text);
    return m_buf.size() < 65536 || flush();
  }
  bool flush() {
    const char *p = m_buf.constData();
    qsizetype left = m_buf.size();
    while (left > 0) {
      const ssize_t n = ::write(m_fd, p, size_t(left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      left -= n;
    }
    m_buf.clear();
    return true;
  }
  int m_fd;
  QByteArray m_buf;
};

// FreeXL hands dates and times over as texts: "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss", "hh:mm:ss".
QString DateCellText(const FreeXL_CellValue &v) {
  const QString text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
  double serial = 0;
  if (v.type == FREEXL_CELL_TIME ? ParseClockTime(text, serial) : ParseIsoDateSerial(text, serial))
    return ShortestText(serial);
  return text;
}

// Runs in the child: reads the workbook with FreeXL and streams it. Returns the exit status.
int ReadInChild(const QByteArray &path, const ExcelReadLimits &limits, int fd) {
  ChildWriter w(fd);
  const void *h = nullptr;
  const int rc = freexl_open(path.constData(), &h);
  if (rc != FREEXL_OK) {
    if (rc == FREEXL_INSUFFICIENT_MEMORY)
      w.fail("not enough memory");
    else
      w.fail("damaged or unsupported Excel 97-2003 workbook (code " + QByteArray::number(rc) + ")");
    return 1;
  }
  unsigned int info = 0;
  if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
    w.fail("the workbook is password-protected");
    return 1;
  }
  unsigned int sheetCount = 0;
  if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
    w.fail("damaged Excel 97-2003 workbook");
    return 1;
  }
  if (sheetCount > unsigned(limits.maxSheets) || sheetCount > 65535) {
    w.fail("too many sheets");
    return 1;
  }
  for (unsigned int i = 0; i < sheetCount; ++i) {
    const char *name = nullptr;
    if (freexl_get_worksheet_name(h, (unsigned short)i, &name) != FREEXL_OK ||
        freexl_select_active_worksheet(h, (unsigned short)i) != FREEXL_OK) {
      w.fail("damaged sheet list");
      return 1;
    }
    if (!w.sheet(QByteArray(name ? name : "").left(4096))) return 1;
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
      w.fail("damaged sheet");
      return 1;
    }
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
        QString text;
        switch (v.type) {
          case FREEXL_CELL_INT:
            text = QString::number(v.value.int_value);
            break;
          case FREEXL_CELL_DOUBLE:
            text = ShortestText(v.value.double_value);
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            text = DateCellText(v);
            break;
          default:
            break;
        }
        if (!text.isEmpty() && !w.cell(r, c, text.toUtf8().left(MaxRecordText))) return 1;
      }
    }
  }
  freexl_close(h);
  return w.done() ? 0 : 1;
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
      if ((tag != 'S' && tag != 'C' && tag != 'E') || !read(num, 12)) return fail(reason, "damaged workbook");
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

bool ReadXlsWorkbook(const QString &path, const ExcelReadLimits &limits, ImportedWorkbook &out,
                     QString *error) {
  auto fail = [error](const QString &text) {
    if (error) *error = text;
    return false;
  };
  const QByteArray nativePath = QFile::encodeName(path);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(QStringLiteral("cannot start the Excel 97-2003 reader"));
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return fail(QStringLiteral("cannot start the Excel 97-2003 reader"));
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::signal(SIGPIPE, SIG_IGN);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    ::_exit(ReadInChild(nativePath, limits, fds[1]));
  }
  ::close(fds[1]);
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
