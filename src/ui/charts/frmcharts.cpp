/*
 * Shows one analysis in a window: it builds the chart view, the navigation panel and the pop-up
 * menus, creates the analysis object for its kind, and draws either the item chosen by whoever
 * drew it or, in a navigation window, each item row in turn from row 2. The shared items are
 * replaced, never changed in place, when a language switch retitles them. Dialog steps go through
 * the picker hooks, so they can be answered without a dialog. Closing deletes the analysis before
 * the window goes, and the result tables of the shown item are refilled when the language changes.
 */
#include "ui/charts/frmcharts.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "analysis/analysiskind.h"
#include "app/appsettings.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "charts/tchartpage.h"
#include "charts/tchartview.h"
#include "ui/analysis/dispatch.h"
#include "ui/analysis/frmsettings.h"
#include "ui/charts/frmresulttable.h"
#include "ui/common/filedialogs.h"
#include "ui/common/namedwidgets.h"
#include "ui/main/mainactiontable.h"
#include "ui/reports/reportcommands.h"

namespace {

// The language text of `key`, or `fallback` when the language file lacks it.
QString TextOr(const char *key, const QString &fallback) {
  // A key that the language file lacks yields an empty text, and the fallback is used instead.
  const QString t = LangText(QString::fromLatin1(key));
  return t.isEmpty() ? fallback : t;
}
}  // namespace

TfrmCharts::TfrmCharts(bool centred, bool singleItem, int kind, std::shared_ptr<const AnalysisItems> items,
                       QWidget *parent)
    : TBaseForm(parent), Kind(kind), SingleItem(singleItem), Centred(centred), m_items(std::move(items)) {
  setObjectName(QStringLiteral("frmCharts"));
  setWindowFlags(Qt::Window);
  // Without items the window gets an empty set, so m_items can always be dereferenced.
  if (!m_items) m_items = std::make_shared<const AnalysisItems>();
  m_page = new TChartPage(this);
  Chart1 = new TChartView(m_page, this);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setContextMenuPolicy(Qt::CustomContextMenu);

  m_analysis = CreateAnalysis(kind, this);
  // No analysis object may be created for the kind, so every later use of it checks for null.
  if (m_analysis) m_analysis->setCpkLevels(AppSetting(QStringLiteral("CpkLevelString")));

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  btnFirst = NamedButton(Panel2, "btnFirst", QStringLiteral("|<<"));
  btnPrevious = NamedButton(Panel2, "btnPrevious", QStringLiteral("<<"));
  btnNext = NamedButton(Panel2, "btnNext", QStringLiteral(">>"));
  btnLast = NamedButton(Panel2, "btnLast", QStringLiteral(">>|"));
  auto *nav = new QHBoxLayout(Panel2);
  nav->setContentsMargins(0, 0, 0, 0);
  for (QPushButton *b : {btnFirst, btnPrevious, btnNext, btnLast}) nav->addWidget(b);
  btnReport = NamedButton(this, "btnReport", QStringLiteral("报表(&R)..."));
  btnClose = NamedButton(this, "btnClose", QStringLiteral("关闭(&C)"));

  auto *bottom = new QHBoxLayout;
  bottom->addWidget(Panel2);
  bottom->addStretch();
  bottom->addWidget(btnReport);
  bottom->addWidget(btnClose);
  auto *main = new QVBoxLayout(this);
  main->setContentsMargins(2, 2, 2, 4);
  main->addWidget(Chart1, 1);
  main->addLayout(bottom);
  // A single-item window has nothing to step through, so the navigation buttons are hidden.
  Panel2->setVisible(!SingleItem);

  pmnChart = new QMenu(this);
  pmnChart->setObjectName(QStringLiteral("pmnChart"));
  mnuBackColor = NamedMenuItem(pmnChart, "mnuBackColor", QStringLiteral("背景颜色(&B)..."));
  mnuChangeTitle = NamedMenuItem(pmnChart, "mnuChangeTitle", QStringLiteral("更改标题(&T)..."));
  mnuExplain = NamedMenuItem(pmnChart, "mnuExplain", QStringLiteral("数值说明(&E)..."));
  mnuResultTable = NamedMenuItem(pmnChart, "mnuResultTable", QStringLiteral("结果表(&R)..."));
  mnuProbabilityPlot = NamedMenuItem(pmnChart, "mnuProbabilityPlot", QStringLiteral("概率图(&O)..."));
  pmnChart->addSeparator();
  mnuSaveAs = NamedMenuItem(pmnChart, "mnuSaveAs", QStringLiteral("另存为图片(&S)..."));
  mnuCopy = NamedMenuItem(pmnChart, "mnuCopy", QStringLiteral("复制(&C)"));
  mnuPrint = NamedMenuItem(pmnChart, "mnuPrint", QStringLiteral("打印(&P)"));
  // The menu entries are shown or hidden each time the menu opens, from the result as it is now.
  // When point commands are set and the page has a current point, a fresh menu is built for that
  // point. It deletes itself on close and carries pmnChart's actions after the point commands.
  connect(Chart1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
    mnuExplain->setVisible(!explanationLines().isEmpty());
    const std::unique_ptr<ResultView> view = resultView();
    mnuResultTable->setVisible(view && view->offersTable());
    mnuProbabilityPlot->setVisible(bool(openProbabilityPlot) && view && view->ok());
    const int at = m_page->currentIndex();
    if (pointCommands && at >= 0) {
      QMenu *menu = pointMenu(at);
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(Chart1->viewport()->mapToGlobal(pos));
      return;
    }
    pmnChart->popup(Chart1->viewport()->mapToGlobal(pos));
  });

  connect(btnFirst, &QPushButton::clicked, this, &TfrmCharts::btnFirstClick);
  connect(btnPrevious, &QPushButton::clicked, this, &TfrmCharts::btnPreviousClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmCharts::btnNextClick);
  connect(btnLast, &QPushButton::clicked, this, &TfrmCharts::btnLastClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmCharts::btnCloseClick);
  connect(btnReport, &QPushButton::clicked, this, [this] { ShowChartReport(this); });
  connect(mnuBackColor, &QAction::triggered, this, &TfrmCharts::mnuBackColorClick);
  connect(mnuChangeTitle, &QAction::triggered, this, &TfrmCharts::mnuChangeTitleClick);
  connect(mnuExplain, &QAction::triggered, this, &TfrmCharts::mnuExplainClick);
  connect(mnuResultTable, &QAction::triggered, this, &TfrmCharts::mnuResultTableClick);
  connect(mnuProbabilityPlot, &QAction::triggered, this, [this] {
    if (openProbabilityPlot) openProbabilityPlot();
  });
  connect(mnuSaveAs, &QAction::triggered, this, &TfrmCharts::mnuSaveAsClick);
  connect(mnuCopy, &QAction::triggered, this, &TfrmCharts::mnuCopyClick);
  connect(mnuPrint, &QAction::triggered, this, &TfrmCharts::mnuPrintClick);

  colourPicker = [this](const QColor &c) { return QColorDialog::getColor(c, this); };
  savePathPicker = [this] {
    QStringList filters;
    filters << LangText(QStringLiteral("bmpFile")) << LangText(QStringLiteral("jpgFile"))
            << TextOr("pngFile", QStringLiteral("PNG (*.png)|*.png")) << LangText(QStringLiteral("wmfFile"))
            << LangText(QStringLiteral("emfFile"));
    // Filters whose language key is missing come back empty and are dropped. Only PNG has a
    // built-in fallback text.
    filters.removeAll(QString());
    QString path;
    return SaveFileDialog(filters.join(','), QString(), QString(), path, this) ? path : QString();
  };
  // The caller owns the returned printer. On a cancelled dialog the printer is deleted here and
  // null is returned.
  printerPicker = [this]() -> QPrinter * {
    auto *printer = new QPrinter(QPrinter::HighResolution);
    // Without a default printer the user picks one (or a PDF file).
    if (printer->printerName().isEmpty() && printer->outputFormat() == QPrinter::NativeFormat) {
      QPrintDialog dialog(printer, this);
      if (dialog.exec() != QDialog::Accepted) {
        delete printer;
        return nullptr;
      }
    }
    return printer;
  };
}

TfrmCharts::~TfrmCharts() { deleteAnalysis(); }

void TfrmCharts::deleteAnalysis() { delete m_analysis; }

void TfrmCharts::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  // FormShow runs only on the first show, not when the window is shown again after being hidden.
  if (!m_shown) {
    m_shown = true;
    FormShow();
  }
}

void TfrmCharts::applyTexts() {
  // Each text keeps its current wording when the language file has no entry for it.
  mnuBackColor->setText(TextOr("frmChartsBackColor", mnuBackColor->text()));
  mnuChangeTitle->setText(TextOr("frmChartsChangeTitle", mnuChangeTitle->text()));
  mnuExplain->setText(TextOr("frmChartsExplain", mnuExplain->text()));
  mnuResultTable->setText(TextOr("frmChartsResultTable", mnuResultTable->text()));
  mnuProbabilityPlot->setText(TextOr("frmChartsProbabilityPlot", mnuProbabilityPlot->text()));
  mnuSaveAs->setText(TextOr("frmChartsSaveAs", mnuSaveAs->text()));
  mnuCopy->setText(TextOr("frmChartsCopy", mnuCopy->text()));
  mnuPrint->setText(TextOr("frmChartsPrint", mnuPrint->text()));
  btnReport->setText(TextOr("frmChartsReport", btnReport->text()));
  btnClose->setText(TextOr("frmChartsClose", btnClose->text()));
}

void TfrmCharts::languageApplied() {
  applyTexts();
  // A language switch while the window is open: the chart's own texts follow, the zoom stays.
  if (m_shown && redraw) {
    // Titles are rebuilt before the redraw so that the new drawing uses the new caption.
    retitleItems();
    const bool zoomed = m_page->isZoomed();
    // The zoom range is read before the redraw and applied again afterwards, so the user's zoom
    // survives. It is applied only if the redrawn page still allows zoom.
    const double lo = zoomed ? m_page->zoomLo() : 0, hi = zoomed ? m_page->zoomHi() : 0;
    redraw();
    if (zoomed && m_page->zoomEnabled()) m_page->zoomX(lo, hi);
  }
  // Open result tables of the item shown hold texts of the language they were made in: headers
  // and workings. Tables of other items keep theirs until opened again.
  QVector<QStringList> table, explain;
  bool made = false;
  // Only tables whose itemRow, set in makeResultTable, matches CurrentRow are refilled. The
  // contents are built once, for the first matching table; if the chart has no table, none is
  // touched.
  for (TfrmResultTable *t : findChildren<TfrmResultTable *>()) {
    if (t->property("itemRow").toInt() != CurrentRow) continue;
    if (!made && !(made = resultTableContents(table, explain))) return;
    t->setTable(table, explain);  // its own caption it retranslates itself
  }
}

void TfrmCharts::retitleItems() {
  // Chart titles start with the caption of the command that made them: in the new words too.
  const char *command = KindFactsOf(Kind).command;
  if (!m_items || !command || !*command) return;
  const QString name = QString::fromLatin1(command);
  QString caption =
      IniReadString(LanguageFile(), QStringLiteral("frmMain"), name + QStringLiteral(".Caption"));
  if (caption.isEmpty()) {
    int count = 0;
    const MainActionDef *defs = MainActionTable(&count);
    for (int i = 0; i < count; ++i)
      if (name == QLatin1String(defs[i].name)) caption = QString::fromUtf8(defs[i].caption);
  }
  if (caption.isEmpty()) return;
  // The items are shared as const, so a changed copy replaces the pointer. Anyone else holding the
  // old items keeps the old caption.
  auto items = std::make_shared<AnalysisItems>(*m_items);
  items->caption = TfrmSettings::CleanCaption(caption);
  m_items = std::move(items);
}

void TfrmCharts::FormShow() {
  applyTexts();
  BackColour = ColourFromSetting(AppSetting(QStringLiteral("ChartColor")));
  m_page->setBackgroundColour(BackColour);
  Panel2->setVisible(!SingleItem);
  if (!SingleItem) {
    CurrentRow = 2;
    // A redraw hook that is already set is kept. Otherwise a language switch redraws the current
    // item.
    if (!redraw) redraw = [this] { ShowCurrentItem(); };
    // Nothing drawn for the first item (the builder said why): no empty window stays open.
    if (!ShowCurrentItem()) {
      m_firstItemFailed = true;
      // The close is queued rather than done inside the show event, so the window closes once
      // showing has finished.
      QTimer::singleShot(0, this, [this] { CloseChartWindow(this); });
    }
  }
}

bool TfrmCharts::ShowCurrentItem() {
  // Item rows run from 2 to rows-1. For example, rows=5 gives items 2, 3 and 4: at row 4, Next and
  // Last are disabled, and at row 2, First and Previous are disabled.
  const int rows = m_items->gridRowCount();
  btnFirst->setEnabled(CurrentRow != 2);
  btnLast->setEnabled(CurrentRow + 1 != rows);
  btnNext->setEnabled(CurrentRow < rows - 1);
  btnPrevious->setEnabled(CurrentRow > 2);
  // Study windows are drawn by their own module.
  const bool drawn = FamilyOf(Kind) == AnalysisFamily::Study || BuildItemForKind(this, CurrentRow);
  // The background is set again after the build, so the user's chosen colour stays in place
  // whatever the build did to the page.
  m_page->setBackgroundColour(BackColour);
  return drawn;
}

void TfrmCharts::btnFirstClick() {
  CurrentRow = 2;
  ShowCurrentItem();
}

void TfrmCharts::btnPreviousClick() {
  if (CurrentRow <= 2) return;
  --CurrentRow;
  ShowCurrentItem();
}

void TfrmCharts::btnNextClick() {
  if (CurrentRow >= m_items->gridRowCount() - 1) return;
  ++CurrentRow;
  ShowCurrentItem();
}

void TfrmCharts::btnLastClick() {
  // The max with 2 keeps the row valid when there are fewer than three grid rows.
  CurrentRow = std::max(2, m_items->gridRowCount() - 1);
  ShowCurrentItem();
}

void TfrmCharts::btnCloseClick() {
  // Inside an MDI area, the subwindow is closed so the frame goes along with the form.
  if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
    sub->close();
  else
    close();
}

void TfrmCharts::reject() { btnCloseClick(); }

void TfrmCharts::closeEvent(QCloseEvent *event) {
  // The analysis object goes first: its hooks on the page must not outlive it.
  deleteAnalysis();
  event->accept();
}

QColor TfrmCharts::ColourFromSetting(const QString &text) {
  bool ok = false;
  const long long v = text.trimmed().toLongLong(&ok);
  // Text that is not a number, or a value outside 0 to 0xFFFFFF, gives white. Red sits in the low
  // byte: "255" is pure red and "16711680" is pure blue.
  if (!ok || v < 0 || v > 0xFFFFFF) return Qt::white;
  return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString TfrmCharts::ColourToSetting(const QColor &c) {
  // This is the inverse of ColourFromSetting: pure blue becomes "16711680".
  return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

std::unique_ptr<ResultView> TfrmCharts::resultView() const {
  return m_analysis ? m_analysis->resultView() : nullptr;
}

// Every figure of the chart or study with its formula, constants and inputs.
QStringList TfrmCharts::explanationLines() const {
  const std::unique_ptr<ResultView> view = resultView();
  return view && view->ok() ? view->explanationLines() : QStringList();
}

void TfrmCharts::mnuExplainClick() {
  const QStringList how = explanationLines();
  if (how.isEmpty()) return;
  // A title line and a blank line come before the figures.
  QStringList lines{LangText("ExplainFiguresTitle"), QString()};
  lines << how;
  ShowInfo(lines.join('\n'));
}

bool TfrmCharts::resultTableContents(QVector<QStringList> &table, QVector<QStringList> &explain) const {
  const std::unique_ptr<ResultView> view = resultView();
  if (!view || !view->offersTable()) return false;
  // The amendTable hook, when set, changes only the table. The per-cell workings are always the
  // result's own.
  table = amendTable ? amendTable(view->resultTable()) : view->resultTable();
  explain = view->tableExplain();
  return true;
}

TfrmResultTable *TfrmCharts::makeResultTable() {
  QVector<QStringList> table, explain;
  if (!resultTableContents(table, explain)) return nullptr;
  auto *form = new TfrmResultTable(this);
  form->setChartTitle(m_page->title());
  form->setTable(table, explain);
  // Tags the form with its item row so that languageApplied refills only the tables of the item
  // being shown.
  form->setProperty("itemRow", CurrentRow);
  return form;
}

void TfrmCharts::mnuResultTableClick() {
  TfrmResultTable *form = makeResultTable();
  if (!form) return;
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
}

QMenu *TfrmCharts::pointMenu(int index) {
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("pmnPoint"));
  if (pointCommands) pointCommands(*menu, index);
  // The separator is added only when the point commands added something, so that it has entries
  // above it.
  if (!menu->isEmpty()) menu->addSeparator();
  menu->addActions(pmnChart->actions());
  return menu;
}

void TfrmCharts::mnuBackColorClick() {
  const QColor c = colourPicker ? colourPicker(m_page->backgroundColour()) : QColor();
  // An invalid colour, from a cancelled dialog or a missing picker, leaves everything unchanged.
  if (!c.isValid()) return;
  BackColour = c;
  m_page->setBackgroundColour(c);
  // Saved to the setting so that windows opened later start with this colour too.
  SetAppSetting(QStringLiteral("ChartColor"), ColourToSetting(c));
}

void TfrmCharts::mnuChangeTitleClick() { m_page->promptForTitle(); }

bool TfrmCharts::SaveChartAsPicture(const QString &path) {
  QString error;
  // Exports at the page's current size. The error text is not shown; only the file name goes into
  // the message.
  if (m_page->exportTo(path, m_page->size().toSize(), &error)) return true;
  // A name the writers do not know, or a failed write, is said, never passed over.
  ShowInfo(LangText(QStringLiteral("SaveFileFailed")) + QStringLiteral("\n") + QFileInfo(path).fileName());
  return false;
}

void TfrmCharts::mnuSaveAsClick() {
  const QString path = savePathPicker ? savePathPicker() : QString();
  if (!path.isEmpty()) SaveChartAsPicture(path);
}

void TfrmCharts::mnuCopyClick() { m_page->copyToClipboard(m_page->size().toSize()); }

bool TfrmCharts::PrintChart(QPrinter *printer) {
  return printer && m_page->print(printer, Chart1->logicalDpiX(), Chart1->logicalDpiY());
}

void TfrmCharts::mnuPrintClick() {
  // Nothing is printed unless the user answers yes. The unique_ptr frees the picked printer once
  // printing returns.
  if (AskYesNo(LangText(QStringLiteral("IfPrint"))) != mrYes) return;
  std::unique_ptr<QPrinter> printer(printerPicker ? printerPicker() : nullptr);
  if (printer) PrintChart(printer.get());
}
