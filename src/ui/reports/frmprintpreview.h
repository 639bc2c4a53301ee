#pragma once
#include "ui/common/tbaseform.h"

class QCheckBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QSpinBox;
class ReportSheet;
class TfrmPrintPageSetup;

// Print preview of a report sheet: print scale, page setup (margins), printer setup, printing,
// page stepping (never before the first page nor past the last) and "page / pages". A report wider
// than the page is shrunk to the page's width unless the user turns that off.
class TfrmPrintPreview : public TBaseForm {
  Q_OBJECT
 public:
  TfrmPrintPreview(ReportSheet *sheet, QWidget *parent = nullptr);
  ~TfrmPrintPreview() override;

  QPrinter *printer() const { return m_printer; }
  QPrintPreviewWidget *preview;
  QSpinBox *sePrintScale;
  QCheckBox *cbFitToWidth;
  QPushButton *btnPageSetup, *btnPrinterSetup, *btnPrint, *btnPrior, *btnNext, *btnClose;
  QLabel *lblPages;

  int currentPage() const;
  int pageCount() const;

 public slots:
  void btnPriorClick();
  void btnNextClick();
  void btnPageSetupClick();
  void btnPrintClick();
  void updatePages();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  ReportSheet *m_sheet;
  QPrinter *m_printer;
  TfrmPrintPageSetup *m_setup = nullptr;
};
