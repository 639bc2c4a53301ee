// The two external data feeds: copy-data blocks from other programs and marked clipboard texts.
#include <QApplication>
#include <QClipboard>

#include "app/copydatablock.h"
#include "app/language.h"
#include "app/messages.h"
#include "ui/data/frmdata.h"
#include "ui/main/frmmain.h"
#include "workbook/sheet.h"
#include "workbook/sheetclipboard.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
const QString kClipboardMarker = QStringLiteral("DataFromRealTime-ByMorvane");
}

void TfrmMain::HandleCopyData(const CopyDataMessage &message) {
  if (!m_data || m_noWorkbook) return;
  m_feed.Apply(workbook(), message);
}

void TfrmMain::clipboardChanged() {
  if (m_closing) return;
  HandleClipboardText(QApplication::clipboard()->text());
}

bool TfrmMain::HandleClipboardText(const QString &text) {
  if (m_inClipboardFeed || !text.startsWith(kClipboardMarker)) return false;
  m_inClipboardFeed = true;
  const QString rest = text.mid(kClipboardMarker.size());
  // The clipboard keeps the plain data, for a paste anywhere else too.
  QApplication::clipboard()->setText(rest);
  if (!m_data) NewWorkbook();
  Workbook *book = workbook();
  Sheet *target = nullptr;
  bool ok = book != nullptr;
  if (ok) {
    BusyScope busy(LangText("ProcessingDataNow"));
    EditScope step(book);
    try {
      if (HasNoDataColumns() && book->activeSheet()) {
        // An empty sheet gives its place and its caption to the new one.
        const int old = book->activeIndex();
        const QString caption = book->activeSheet()->caption();
        target = InsertSheetAfterActive(*book, caption, SheetKinds::MultiTitle, false, false, 4, 0);
        book->removeSheet(old);
        book->setActiveIndex(book->indexOf(target));
      } else {
        target = AddMultiTitleSheet(*book);
      }
      target->setAddString(QString());
      m_data->setWindowTitle(LangText("Data"));
      m_data->refreshTexts();
      const QRect sel = target->selection().normalized();
      PasteTabText(*target, sel.left(), sel.top(), rest);
    } catch (const std::exception &) {
      if (target && book->indexOf(target) >= 0) book->removeSheet(book->indexOf(target));
      ok = false;
    }
  }
  m_inClipboardFeed = false;
  if (!ok) {
    ShowInfo(LangText("FileOpFailed"));
    return false;
  }
  RefreshStatus();
  // Come to the front: the user sent the data from another program.
  const bool maximized = isMaximized();
  showMinimized();
  if (maximized)
    showMaximized();
  else
    showNormal();
  raise();
  activateWindow();
  return true;
}
