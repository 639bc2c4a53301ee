#include "ui/data/frmfindandreplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/language.h"
#include "app/messages.h"
#include "workbook/sheet.h"
#include "workbook/sheetdataops.h"
#include "workbook/workbook.h"

TfrmFindAndReplace::TfrmFindAndReplace(std::function<Workbook *()> workbook, QWidget *parent)
    : TBaseForm(parent), m_workbook(std::move(workbook)) {
  setWindowTitle(QStringLiteral("查找"));
  setModal(false);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  lblFindText = new QLabel(QStringLiteral("查找内容(&N)："), this);
  lblFindText->setObjectName("lblFindText");
  edtFindText = new QLineEdit(this);
  edtFindText->setObjectName("edtFindText");
  lblFindText->setBuddy(edtFindText);
  cbMatchCase = new QCheckBox(QStringLiteral("区分大小写(&C)"), this);
  cbMatchCase->setObjectName("cbMatchCase");
  cbMatchCell = new QCheckBox(QStringLiteral("单元格匹配(&O)"), this);
  cbMatchCell->setObjectName("cbMatchCell");
  btnFindNext = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
  btnFindNext->setObjectName("btnFindNext");
  btnFindNext->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("关闭"), this);
  btnClose->setObjectName("btnClose");
  connect(btnFindNext, &QPushButton::clicked, this, &TfrmFindAndReplace::btnFindNextClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::hide);
  // Enter in the text field searches rather than moving on: the field passes the key to the
  // default button, once (a second handler here would search twice per Enter).
  edtFindText->removeEventFilter(this);

  auto *grid = new QGridLayout(this);
  grid->addWidget(lblFindText, 0, 0);
  grid->addWidget(edtFindText, 0, 1);
  grid->addWidget(btnFindNext, 0, 2);
  grid->addWidget(cbMatchCase, 1, 0, 1, 2);
  grid->addWidget(btnClose, 1, 2);
  grid->addWidget(cbMatchCell, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  resize(420, 110);
}

bool TfrmFindAndReplace::btnFindNextClick() {
  const QString text = edtFindText->text();
  Workbook *book = m_workbook ? m_workbook() : nullptr;
  if (text.isEmpty() || !book || book->activeIndex() < 0) return false;
  Sheet *active = book->activeSheet();
  int sheet = book->activeIndex(), col = m_col, row = m_row;
  // Past the last match while it is still the active cell; otherwise the position itself counts.
  const bool pastLast = m_matchBook == book && m_matchSheet == sheet && active->activeCol() == m_col &&
                        active->activeRow() == m_row;
  FindOptions options;
  options.matchCase = cbMatchCase->isChecked();
  options.matchCell = cbMatchCell->isChecked();
  if (!FindInWorkbook(*book, text, options, sheet, col, row, !pastLast)) {
    ShowInfo(LangText("NoMatchedData"));
    return false;
  }
  m_col = col;
  m_row = row;
  m_matchBook = book;
  m_matchSheet = sheet;
  book->setActiveIndex(sheet);
  book->sheet(sheet)->setActiveCell(col, row);
  return true;
}
