#include "ui/reports/frmcellproperty.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/language.h"

namespace {
QRadioButton *Radio(QWidget *parent, const char *name, const QString &text) {
  auto *r = new QRadioButton(text, parent);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}
}  // namespace

TfrmCellProperty::TfrmCellProperty(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmCellProperty"));
  setWindowTitle(QStringLiteral("单元格属性"));
  edtText = new QLineEdit(this);
  edtText->setObjectName(QStringLiteral("edtText"));
  btnBackColor = new QPushButton(this);
  btnBackColor->setObjectName(QStringLiteral("btnBackColor"));
  btnBackColor->setFixedSize(48, 20);
  auto *lblText = new QLabel(QStringLiteral("文本："), this);
  lblText->setObjectName(QStringLiteral("lblText"));
  lblText->setBuddy(edtText);
  auto *lblBackColor = new QLabel(QStringLiteral("背景颜色："), this);
  lblBackColor->setObjectName(QStringLiteral("lblBackColor"));

  auto *gbHorz = new QGroupBox(QStringLiteral("水平方向对齐方式"), this);
  gbHorz->setObjectName(QStringLiteral("gbHorz"));
  rbLeft = Radio(gbHorz, "rbLeft", QStringLiteral("左对齐"));
  rbHCenter = Radio(gbHorz, "rbHCenter", QStringLiteral("居中"));
  rbRight = Radio(gbHorz, "rbRight", QStringLiteral("右对齐"));
  auto *hl = new QHBoxLayout(gbHorz);
  for (QRadioButton *r : {rbLeft, rbHCenter, rbRight}) hl->addWidget(r);
  auto *gbVert = new QGroupBox(QStringLiteral("垂直方向对齐方式"), this);
  gbVert->setObjectName(QStringLiteral("gbVert"));
  rbTop = Radio(gbVert, "rbTop", QStringLiteral("上对齐"));
  rbVCenter = Radio(gbVert, "rbVCenter", QStringLiteral("居中"));
  rbBottom = Radio(gbVert, "rbBottom", QStringLiteral("下对齐"));
  auto *vl = new QHBoxLayout(gbVert);
  for (QRadioButton *r : {rbTop, rbVCenter, rbBottom}) vl->addWidget(r);

  auto *gbBorders = new QGroupBox(QStringLiteral("边框属性"), this);
  gbBorders->setObjectName(QStringLiteral("gbBorders"));
  auto *bl = new QGridLayout(gbBorders);
  const char *labelNames[4] = {"lblLeft", "lblTop", "lblRight", "lblBottom"};
  const char *labels[4] = {"左：", "上：", "右：", "下："};
  const char *lists[4] = {"cboLeft", "cboTop", "cboRight", "cboBottom"};
  const char *swatches[4] = {"btnLeftColor", "btnTopColor", "btnRightColor", "btnBottomColor"};
  for (int i = 0; i < 4; ++i) {
    auto *l = new QLabel(QString::fromUtf8(labels[i]), gbBorders);
    l->setObjectName(QString::fromLatin1(labelNames[i]));
    cboLine[i] = new QComboBox(gbBorders);
    cboLine[i]->setObjectName(QString::fromLatin1(lists[i]));
    l->setBuddy(cboLine[i]);
    btnLineColor[i] = new QPushButton(gbBorders);
    btnLineColor[i]->setObjectName(QString::fromLatin1(swatches[i]));
    btnLineColor[i]->setFixedSize(48, 20);
    bl->addWidget(l, i / 2, (i % 2) * 3);
    bl->addWidget(cboLine[i], i / 2, (i % 2) * 3 + 1);
    bl->addWidget(btnLineColor[i], i / 2, (i % 2) * 3 + 2);
    connect(btnLineColor[i], &QPushButton::clicked, this, [this, i] {
      const QColor c = QColorDialog::getColor(lineColours[i], this);
      if (!c.isValid()) return;
      lineColours[i] = c;
      paintSwatch(btnLineColor[i], c);
    });
  }
  fillLineLists();
  connect(btnBackColor, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(background.isValid() ? background : QColor(Qt::white), this);
    if (!c.isValid()) return;
    background = c;
    paintSwatch(btnBackColor, c);
  });

  btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto *top = new QGridLayout;
  top->addWidget(lblText, 0, 0);
  top->addWidget(edtText, 0, 1, 1, 2);
  top->addWidget(lblBackColor, 1, 0);
  top->addWidget(btnBackColor, 1, 1, Qt::AlignLeft);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto *main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(gbHorz);
  main->addWidget(gbVert);
  main->addWidget(gbBorders);
  main->addLayout(buttons);
}

void TfrmCellProperty::fillLineLists() {
  for (QComboBox *c : cboLine) {
    const int i = qMax(0, c->currentIndex());
    c->clear();
    for (const char *k : {"SLNone", "SLSingle", "SLMedium", "SLDouble"}) c->addItem(LangText(k));
    c->setCurrentIndex(i);
  }
}

void TfrmCellProperty::languageApplied() { fillLineLists(); }

void TfrmCellProperty::paintSwatch(QPushButton *b, const QColor &c) {
  b->setStyleSheet(c.isValid()
                       ? QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.name())
                       : QStringLiteral("border: 1px solid black;"));
}

void TfrmCellProperty::load(const ReportCell &c) {
  edtText->setText(c.text);
  edtText->setEnabled(!c.isPicture);
  background = c.background;
  paintSwatch(btnBackColor, background);
  (c.hAlign & Qt::AlignRight ? rbRight : c.hAlign & Qt::AlignHCenter ? rbHCenter : rbLeft)->setChecked(true);
  (c.vAlign & Qt::AlignTop ? rbTop : c.vAlign & Qt::AlignBottom ? rbBottom : rbVCenter)->setChecked(true);
  const int order[4] = {rsLeft, rsTop, rsRight, rsBottom};
  for (int i = 0; i < 4; ++i) {
    cboLine[i]->setCurrentIndex(int(c.borders[order[i]].style));
    lineColours[i] = c.borders[order[i]].colour;
    paintSwatch(btnLineColor[i], lineColours[i]);
  }
}

void TfrmCellProperty::store(ReportCell &c) const {
  if (!c.isPicture) c.text = edtText->text();
  c.background = background;
  c.hAlign = rbRight->isChecked()     ? Qt::AlignRight
             : rbHCenter->isChecked() ? Qt::AlignHCenter
                                      : Qt::AlignLeft;
  c.vAlign = rbTop->isChecked() ? Qt::AlignTop : rbBottom->isChecked() ? Qt::AlignBottom : Qt::AlignVCenter;
  const int order[4] = {rsLeft, rsTop, rsRight, rsBottom};
  for (int i = 0; i < 4; ++i) {
    c.borders[order[i]].style = ReportLine(qBound(0, cboLine[i]->currentIndex(), 3));
    c.borders[order[i]].colour = lineColours[i];
  }
}
