#pragma once
#include <QColor>
#include <QPointer>
#include <functional>
#include <memory>

#include "analysis/analysis.h"
#include "analysis/builders.h"
#include "analysis/tarrowtarget.h"
#include "analysis/tcharta.h"
#include "analysis/tchartg.h"
#include "analysis/tchartn.h"
#include "analysis/tchartv.h"
#include "analysis/tcorrelation.h"
#include "analysis/tmsa.h"
#include "analysis/tmsa_lb.h"
#include "analysis/tpareto.h"
#include "ui/common/tbaseform.h"

class QAction;
class QMenu;
class QPrinter;
class QPushButton;
class QWidget;
class TChartPage;
class TChartView;
class TfrmResultTable;

// The window every analysis is drawn in: the chart filling the window, a bottom panel with the
// navigation buttons (navigation windows only), the report and close buttons, and the chart's
// pop-up menu (background colour, title, save as picture, copy, print). It owns its analysis
// object and frees it when it closes. A navigation window steps through its own copy of the
// settings dialog's items.
class TfrmCharts : public TBaseForm {
  Q_OBJECT
 public:
  TfrmCharts(bool centred, bool singleItem, int kind, std::shared_ptr<const AnalysisItems> items,
             QWidget *parent = nullptr);
  ~TfrmCharts() override;

  const int Kind;
  const bool SingleItem;
  const bool Centred;
  int CurrentRow = 2;
  QColor BackColour = Qt::white;

  const AnalysisItems &items() const { return *m_items; }
  TChartPage *page() const { return m_page; }
  // The window's one analysis object, of its kind's family; null once the window closed.
  Analysis *analysis() const { return m_analysis; }
  // Its last result through the interface every family offers; null once the window closed.
  std::unique_ptr<ResultView> resultView() const;
  // The same object as its own class, for the family's own code and the tests; null when the
  // window's kind is of another family. Everything else reads the result through resultView().
  template <class T>
  T *analysisAs() const {
    return qobject_cast<T *>(m_analysis.data());
  }

  void FormShow();
  // Draws the item of CurrentRow; false when nothing could be drawn.
  bool ShowCurrentItem();
  // The navigation window drew nothing for its first item when shown; it closes itself.
  bool firstItemFailed() const { return m_firstItemFailed; }
  // Writes the chart by the file's extension (.bmp .jpg .png .svg .pdf); a failure is reported.
  bool SaveChartAsPicture(const QString &path);
  bool PrintChart(QPrinter *printer);
  // "ChartColor" holds a colour as the integer 0x00BBGGRR.
  static QColor ColourFromSetting(const QString &text);
  static QString ColourToSetting(const QColor &c);

  // Dialog hooks (tests answer them without opening dialogs).
  std::function<QColor(const QColor &)> colourPicker;
  std::function<QString()> savePathPicker;
  std::function<QPrinter *()> printerPicker;  // null: cancelled; the window owns the printer
  // Draws the window's analysis again, for a language switch while it is open (set by whoever
  // drew it; navigation windows draw their current item).
  std::function<void()> redraw;
  // Opens the probability plot of the readings shown (set for the capability histogram); the
  // pop-up menu offers it when set.
  std::function<void()> openProbabilityPlot;
  // Commands on the point under the mouse (the page's current point), put at the top of the pop-up
  // menu when set: a chart of the plant's readings acknowledges the alarm of a point there.
  std::function<void(QMenu &menu, int index)> pointCommands;
  // The pop-up menu at the point `index`: its commands, then the chart's own (owned by this window).
  QMenu *pointMenu(int index);
  // Adds to the result table what the window knows beside the result (the notes of the plant's
  // events), in the table window and the report alike; unset: the result's own table.
  std::function<QVector<QStringList>(QVector<QStringList>)> amendTable;

  TChartView *Chart1;
  QWidget *Panel2;
  QPushButton *btnFirst, *btnPrevious, *btnNext, *btnLast, *btnReport, *btnClose;
  QMenu *pmnChart;
  QAction *mnuBackColor, *mnuChangeTitle, *mnuSaveAs, *mnuCopy, *mnuPrint;
  QAction *mnuExplain;                   // how every figure of the chart or study was obtained
  QStringList explanationLines() const;  // what it lists; empty when the drawing failed
  QAction *mnuProbabilityPlot;           // the same readings on probability paper (capability histogram)
  QAction *mnuResultTable;  // the per-subgroup table, each figure able to say how it was obtained
  // A new result-table form of the drawn chart, a child of this window (the caller may delete it
  // first); null when the chart has no per-subgroup table.
  TfrmResultTable *makeResultTable();
  // The result table of the item shown: false when it has none.
  bool resultTableContents(QVector<QStringList> &table, QVector<QStringList> &explain) const;

 public slots:
  void btnFirstClick();
  void btnPreviousClick();
  void btnNextClick();
  void btnLastClick();
  void btnCloseClick();
  void mnuBackColorClick();
  void mnuChangeTitleClick();
  void mnuExplainClick();
  void mnuResultTableClick();
  void mnuSaveAsClick();
  void mnuCopyClick();
  void mnuPrintClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void reject() override;
  void languageApplied() override;

 private:
  void deleteAnalysis();  // the analysis object, if not gone yet
  void applyTexts();

  std::shared_ptr<const AnalysisItems> m_items;
  TChartPage *m_page;
  QPointer<Analysis> m_analysis;
  // Items whose caption is the making command's caption in the current language.
  void retitleItems();
  bool m_shown = false;
  bool m_firstItemFailed = false;
};
