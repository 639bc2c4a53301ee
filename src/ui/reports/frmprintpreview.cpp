#include "ui/reports/frmprintpreview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "reports/reportpaint.h"
#include "reports/reportsheet.h"
#include "ui/common/namedwidgets.h"
#include "ui/reports/frmprintpagesetup.h"

TfrmPrintPreview::TfrmPrintPreview(ReportSheet *sheet, QWidget *parent) : TBaseForm(parent), m_sheet(sheet) {
  setObjectName(QStringLiteral("frmPrintPreview"));
  setWindowTitle(QStringLiteral("打印预览"));
  setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  m_printer = new QPrinter(QPrinter::ScreenResolution);  // the 96 dpi the chart pictures are drawn for
  m_printer->setPageSize(QPageSize(QPageSize::A4));
  preview = new QPrintPreviewWidget(m_printer, this);
  preview->setObjectName(QStringLiteral("preview"));
  auto *lblScale = new QLabel(QStringLiteral("打印比例："), this);
  lblScale->setObjectName(QStringLiteral("lblPrintScale"));
  sePrintScale = new QSpinBox(this);
  sePrintScale->setObjectName(QStringLiteral("sePrintScale"));
  sePrintScale->setRange(25, 500);
  sePrintScale->setValue(qBound(25, sheet->printScale, 500));
  sePrintScale->setSuffix(QStringLiteral("%"));
  lblScale->setBuddy(sePrintScale);
  // A chart report is wider than a portrait page at full scale: shrunk to the width, its title and
  // chart stay on one page as in the PDF export.
  cbFitToWidth = new QCheckBox(QStringLiteral("适合页宽(&W)"), this);
  cbFitToWidth->setObjectName(QStringLiteral("cbFitToWidth"));
  cbFitToWidth->setChecked(true);
  btnPageSetup = NamedButton(this, "btnPageSetup", QStringLiteral("页面设置(&G)"));
  btnPrinterSetup = NamedButton(this, "btnPrinterSetup", QStringLiteral("打印机设置(&S)"));
  btnPrint = NamedButton(this, "btnPrint", QStringLiteral("打印(&P)"));
  btnPrior = NamedButton(this, "btnPrior", QStringLiteral("上一页(&R)"));
  btnNext = NamedButton(this, "btnNext", QStringLiteral("下一页(&N)"));
  btnClose = NamedButton(this, "btnClose", QStringLiteral("关闭(&X)"));
  lblPages = new QLabel(this);
  lblPages->setObjectName(QStringLiteral("lblPages"));
  btnPrinterSetup->setVisible(!QPrinterInfo::availablePrinters().isEmpty());

  auto *bar = new QHBoxLayout;
  bar->addWidget(lblScale);
  bar->addWidget(sePrintScale);
  bar->addWidget(cbFitToWidth);
  for (QPushButton *b : {btnPageSetup, btnPrinterSetup, btnPrint, btnPrior, btnNext}) bar->addWidget(b);
  bar->addStretch();
  bar->addWidget(btnClose);
  auto *main = new QVBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);
  main->addLayout(bar);
  main->addWidget(preview, 1);
  main->addWidget(lblPages);

  connect(preview, &QPrintPreviewWidget::paintRequested, this,
          [this](QPrinter *p) { PrintReport(*m_sheet, *p, 0, -1, cbFitToWidth->isChecked()); });
  connect(cbFitToWidth, &QCheckBox::toggled, this, [this] {
    preview->updatePreview();
    updatePages();
  });
  connect(preview, &QPrintPreviewWidget::previewChanged, this, &TfrmPrintPreview::updatePages);
  connect(sePrintScale, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
    m_sheet->printScale = v;
    preview->updatePreview();
  });
  connect(btnPageSetup, &QPushButton::clicked, this, &TfrmPrintPreview::btnPageSetupClick);
  connect(btnPrinterSetup, &QPushButton::clicked, this, [this] {
    QPageSetupDialog dialog(m_printer, this);
    if (dialog.exec() == QDialog::Accepted) preview->updatePreview();
  });
  connect(btnPrint, &QPushButton::clicked, this, &TfrmPrintPreview::btnPrintClick);
  connect(btnPrior, &QPushButton::clicked, this, &TfrmPrintPreview::btnPriorClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmPrintPreview::btnNextClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  resize(1000, 760);
}

TfrmPrintPreview::~TfrmPrintPreview() { delete m_printer; }

void TfrmPrintPreview::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  sePrintScale->setValue(qBound(25, m_sheet->printScale, 500));
  preview->updatePreview();
  preview->fitInView();  // the whole page in sight, whatever the window's size
  preview->setCurrentPage(1);
  updatePages();
}

int TfrmPrintPreview::currentPage() const { return preview->currentPage(); }
int TfrmPrintPreview::pageCount() const { return preview->pageCount(); }

void TfrmPrintPreview::updatePages() {
  lblPages->setText(QStringLiteral("%1 / %2").arg(qMax(1, preview->currentPage())).arg(preview->pageCount()));
  btnPrior->setEnabled(preview->currentPage() > 1);
  btnNext->setEnabled(preview->currentPage() < preview->pageCount());
}

void TfrmPrintPreview::btnPriorClick() {
  preview->setCurrentPage(qMax(1, preview->currentPage() - 1));
  updatePages();
}

void TfrmPrintPreview::btnNextClick() {
  preview->setCurrentPage(qMin(preview->pageCount(), preview->currentPage() + 1));
  updatePages();
}

void TfrmPrintPreview::btnPageSetupClick() {
  if (!m_setup) m_setup = new TfrmPrintPageSetup(this);
  m_setup->setMargins(m_sheet->printMargins);
  if (m_setup->exec() != QDialog::Accepted) return;
  m_sheet->printMargins = m_setup->margins();
  preview->updatePreview();
}

void TfrmPrintPreview::btnPrintClick() {
  QPrintDialog dialog(m_printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintReport(*m_sheet, *m_printer, 0, -1, cbFitToWidth->isChecked());
}
