#include "workbook/xlsreader.h"

#include <freexl.h>

#include <QFile>

#include "app/numbertext.h"
#include "workbook/excelvalues.h"

namespace {

class FreeXlHandle {
 public:
  ~FreeXlHandle() {
    if (m_handle) freexl_close(m_handle);
  }
  const void **out() { return &m_handle; }
  const void *get() const { return m_handle; }

 private:
  const void *m_handle = nullptr;
};

QString OpenFailure(int rc) {
  switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
      return QStringLiteral("file not found");
    case FREEXL_INSUFFICIENT_MEMORY:
      return QStringLiteral("not enough memory");
    default:
      return QStringLiteral("damaged or unsupported Excel 97-2003 workbook (code %1)").arg(rc);
  }
}

// FreeXL hands dates and times over as texts: "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss", "hh:mm:ss".
QString DateCellText(const FreeXL_CellValue &v) {
  const QString text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
  double serial = 0;
  if (v.type == FREEXL_CELL_TIME ? ParseClockTime(text, serial) : ParseIsoDateSerial(text, serial))
    return ShortestText(serial);
  return text;
}

}  // namespace

bool ReadXlsWorkbook(const QString &path, const ExcelReadLimits &limits, ImportedWorkbook &out,
                     QString *error) {
  auto fail = [error](const QString &text) {
    if (error) *error = text;
    return false;
  };
  FreeXlHandle h;
  const int rc = freexl_open(QFile::encodeName(path).constData(), h.out());
  if (rc != FREEXL_OK) return fail(OpenFailure(rc));
  unsigned int info = 0;
  if (freexl_get_info(h.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
    return fail(QStringLiteral("the workbook is password-protected"));
  unsigned int sheetCount = 0;
  if (freexl_get_info(h.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
    return fail(QStringLiteral("damaged Excel 97-2003 workbook"));
  if (sheetCount > unsigned(limits.maxSheets) || sheetCount > 65535)
    return fail(QStringLiteral("too many sheets"));
  for (unsigned int i = 0; i < sheetCount; ++i) {
    const char *name = nullptr;
    if (freexl_get_worksheet_name(h.get(), (unsigned short)i, &name) != FREEXL_OK)
      return fail(QStringLiteral("damaged sheet list"));
    ImportedSheet &sheet = out.addSheet(QString::fromUtf8(name ? name : ""));
    if (freexl_select_active_worksheet(h.get(), (unsigned short)i) != FREEXL_OK)
      return fail(QStringLiteral("damaged sheet %1").arg(i + 1));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h.get(), &rows, &cols) != FREEXL_OK)
      return fail(QStringLiteral("damaged sheet %1").arg(i + 1));
    if (rows > unsigned(ImportedSheet::MaxRows) || cols > ImportedSheet::MaxCols)
      return fail(QStringLiteral("cell outside the sheet limits"));
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < cols; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h.get(), r, c, &v) != FREEXL_OK) continue;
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
        if (!text.isEmpty() && !sheet.addCell(int(c), int(r), text))
          return fail(QStringLiteral("cell outside the sheet limits"));
      }
      if (out.denseCells() > limits.maxDenseCells) return fail(QStringLiteral("too many cells"));
    }
  }
  return true;
}
