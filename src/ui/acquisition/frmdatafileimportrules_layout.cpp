// Layout of the rule editor: a top bar, the sample and its separators over the preview on the
// left, the block and item positions on the right, the rule buttons below.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/acquisition/frmdatafileimportrules.h"
#include "ui/acquisition/rulepreviewmodel.h"
#include "ui/common/namedwidgets.h"

namespace {
QCheckBox *Check(QWidget *parent, const char *name, const char *text) {
  return Named<QCheckBox>(parent, name, QString::fromUtf8(text));
}

// One line of an item page: a caption and a column/row pair of edits.
struct PositionRow {
  const char *label, *caption, *colKey, *rowKey;
};
}  // namespace

QLineEdit *TfrmDataFileImportRules::addPosition(QWidget *parent, const char *key) {
  const QString k = QString::fromLatin1(key);
  auto *e = new QLineEdit(parent);
  e->setObjectName(QStringLiteral("edt") + k);
  e->setMaximumWidth(56);
  m_positions.insert(k, e);
  return e;
}

QWidget *TfrmDataFileImportRules::buildItemPage(bool shape) {
  auto *page = new QWidget;
  page->setObjectName(shape ? QStringLiteral("tsShapeSpecItem") : QStringLiteral("tsOrdinaryItem"));
  auto *g = new QGridLayout(page);
  const char *sfx = shape ? "ShapeSpec" : "";
  auto name = [&](const char *base) { return QByteArray(base) + sfx; };

  QLabel *rows = Label(page, name("lblItemAreaRows").constData(), "行数：");
  QLineEdit *rowsEdit = addPosition(page, shape ? "ItemAreaRowsShapeSpec" : "ItemAreaRows");
  rows->setBuddy(rowsEdit);
  g->addWidget(rows, 0, 0);
  g->addWidget(rowsEdit, 0, 1);
  // Column titles over both name parts.
  const char *heads[4][2] = {{"lblCol1", "列"}, {"lblRow1", "行"}, {"lblCol2", "列"}, {"lblRow2", "行"}};
  const int headCols[4] = {1, 2, 4, 5};
  for (int i = 0; i < 4; ++i) {
    QLabel *h = Label(page, (QByteArray(heads[i][0]) + sfx).constData(), heads[i][1]);
    h->setAlignment(Qt::AlignCenter);
    g->addWidget(h, 1, headCols[i]);
  }
  QLabel *itemName = Label(page, name("lblItemName").constData(), "项目名称：");
  QLabel *plus = Label(page, name("lblItemNamePlus").constData(), "+");
  g->addWidget(itemName, 2, 0);
  if (shape) {
    itemName->setBuddy(addPosition(page, "ItemNameColShapeSpec1"));
    g->addWidget(m_positions.value("ItemNameColShapeSpec1"), 2, 1);
    g->addWidget(addPosition(page, "ItemNameRowShapeSpec1"), 2, 2);
    g->addWidget(plus, 2, 3);
    g->addWidget(addPosition(page, "ItemNameColShapeSpec2"), 2, 4);
    g->addWidget(addPosition(page, "ItemNameRowShapeSpec2"), 2, 5);
  } else {
    itemName->setBuddy(addPosition(page, "ItemNameCol1"));
    g->addWidget(m_positions.value("ItemNameCol1"), 2, 1);
    g->addWidget(addPosition(page, "ItemNameRow1"), 2, 2);
    g->addWidget(plus, 2, 3);
    g->addWidget(addPosition(page, "ItemNameCol2"), 2, 4);
    g->addWidget(addPosition(page, "ItemNameRow2"), 2, 5);
  }
  const PositionRow ordinary[] = {
      {"lblTestData", "实测数据：", "TestDataCol", "TestDataRow"},
      {"lblTarget", "目标值：", "TargetCol", "TargetRow"},
      {"lblUSL", "规格上限：", "USLCol", "USLRow"},
      {"lblLSL", "规格下限：", "LSLCol", "LSLRow"},
  };
  const PositionRow shaped[] = {
      {"lblTestDataShapeSpec", "实测数据：", "TestDataColShapeSpec", "TestDataRowShapeSpec"},
      {"lblUSLShapeSpec", "公差真值：", "USLColShapeSpec", "USLRowShapeSpec"},
  };
  const PositionRow *list = shape ? shaped : ordinary;
  const int n = shape ? 2 : 4;
  for (int i = 0; i < n; ++i) {
    QLabel *l = Label(page, list[i].label, list[i].caption);
    QLineEdit *c = addPosition(page, list[i].colKey);
    l->setBuddy(c);
    g->addWidget(l, 3 + i, 0);
    g->addWidget(c, 3 + i, 1);
    g->addWidget(addPosition(page, list[i].rowKey), 3 + i, 2);
  }
  if (!shape) {
    cbUSLTol = Check(page, "cbUSLTol", "公差");
    cbLSLTol = Check(page, "cbLSLTol", "公差");
    g->addWidget(cbUSLTol, 5, 3, 1, 3);
    g->addWidget(cbLSLTol, 6, 3, 1, 3);
  }
  g->setColumnStretch(6, 1);
  g->setRowStretch(3 + n, 1);
  return page;
}

void TfrmDataFileImportRules::buildLayout() {
  lblSourceDataFormat = Label(this, "lblSourceDataFormat", "原始数据类型：");
  cboSourceDataFormat = Named<QComboBox>(this, "cboSourceDataFormat");
  lblSourceDataFormat->setBuddy(cboSourceDataFormat);
  btnLoadSampleFile = Named<QPushButton>(this, "btnLoadSampleFile", QString::fromUtf8("载入样例文件(&L)..."));
  lblDataFileImportRules = Label(this, "lblDataFileImportRules", "数据导入规则：");
  cboDataFileImportRules = Named<QComboBox>(this, "cboDataFileImportRules");
  cboDataFileImportRules->setMinimumContentsLength(24);
  lblDataFileImportRules->setBuddy(cboDataFileImportRules);
  auto *top = new QHBoxLayout;
  top->addWidget(lblSourceDataFormat);
  top->addWidget(cboSourceDataFormat);
  top->addWidget(btnLoadSampleFile);
  top->addSpacing(16);
  top->addWidget(lblDataFileImportRules);
  top->addWidget(cboDataFileImportRules, 1);

  // The raw sample and how its lines split (text formats only).
  pnlTextRule = Named<QWidget>(this, "pnlTextRule");
  memSourceData = Named<QPlainTextEdit>(pnlTextRule, "memSourceData");
  memSourceData->setReadOnly(true);
  memSourceData->setLineWrapMode(QPlainTextEdit::NoWrap);
  gbSeparators = Named<QGroupBox>(pnlTextRule, "gbSeparators", QString::fromUtf8("分隔符"));
  cbTab = Check(gbSeparators, "cbTab", "Tab 键");
  cbBlank = Check(gbSeparators, "cbBlank", "空格");
  cbComma = Check(gbSeparators, "cbComma", "逗号");
  cbSemicolon = Check(gbSeparators, "cbSemicolon", "分号");
  cbOther = Check(gbSeparators, "cbOther", "其它：");
  edtOther = Named<QLineEdit>(gbSeparators, "edtOther");
  edtOther->setMaximumWidth(48);
  auto *sg = new QGridLayout(gbSeparators);
  sg->addWidget(cbTab, 0, 0);
  sg->addWidget(cbBlank, 0, 1);
  sg->addWidget(cbComma, 1, 0);
  sg->addWidget(cbSemicolon, 1, 1);
  sg->addWidget(cbOther, 2, 0);
  sg->addWidget(edtOther, 2, 1);
  cbAllAsOne = Check(pnlTextRule, "cbAllAsOne", "连续分隔符视为单个处理");
  lblTextFlag = Label(pnlTextRule, "lblTextFlag", "文本识别符：");
  cboTextFlag = Named<QComboBox>(pnlTextRule, "cboTextFlag");
  lblTextFlag->setBuddy(cboTextFlag);
  auto *sepColumn = new QVBoxLayout;
  sepColumn->addWidget(gbSeparators);
  sepColumn->addWidget(cbAllAsOne);
  auto *flag = new QHBoxLayout;
  flag->addWidget(lblTextFlag);
  flag->addWidget(cboTextFlag, 1);
  sepColumn->addLayout(flag);
  sepColumn->addStretch();
  auto *textRule = new QHBoxLayout(pnlTextRule);
  textRule->setContentsMargins(0, 0, 0, 0);
  textRule->addWidget(memSourceData, 1);
  textRule->addLayout(sepColumn);

  lblDataPreview = Label(this, "lblDataPreview", "数据预览：");
  asgDataPreview = Named<QTableView>(this, "asgDataPreview");
  m_preview = new RulePreviewModel(this);
  asgDataPreview->setModel(m_preview);
  asgDataPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  asgDataPreview->verticalHeader()->setDefaultSectionSize(20);
  asgDataPreview->horizontalHeader()->setDefaultSectionSize(72);
  lblDataPreview->setBuddy(asgDataPreview);
  auto *previewBox = new QWidget(this);
  auto *pv = new QVBoxLayout(previewBox);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->addWidget(lblDataPreview);
  pv->addWidget(asgDataPreview, 1);
  auto *left = Named<QSplitter>(this, "splSample", Qt::Vertical);
  left->addWidget(pnlTextRule);
  left->addWidget(previewBox);
  left->setStretchFactor(0, 2);
  left->setStretchFactor(1, 3);
  left->setChildrenCollapsible(false);

  // Block layout and item positions.
  auto *right = new QVBoxLayout;
  auto *block = new QGridLayout;
  lblTitleRows = Label(this, "lblTitleRows", "表头行数：");
  lblFooterRows = Label(this, "lblFooterRows", "表尾行数：");
  edtTitleRows = addPosition(this, "TitleRows");
  edtFooterRows = addPosition(this, "FooterRows");
  lblTitleRows->setBuddy(edtTitleRows);
  lblFooterRows->setBuddy(edtFooterRows);
  block->addWidget(lblTitleRows, 0, 0);
  block->addWidget(edtTitleRows, 0, 1);
  block->addWidget(lblFooterRows, 0, 2);
  block->addWidget(edtFooterRows, 0, 3);
  block->setColumnStretch(4, 1);
  right->addLayout(block);
  gbRecycleArea = Named<QGroupBox>(this, "gbRecycleArea", QString::fromUtf8("循环区域"));
  lblRecycleAreaRows = Label(gbRecycleArea, "lblRecycleAreaRows", "行数：");
  lblInvalidRows = Label(gbRecycleArea, "lblInvalidRows", "无效行：");
  edtRecycleAreaRows = addPosition(gbRecycleArea, "RecycleAreaRows");
  edtInvalidRows = addPosition(gbRecycleArea, "InvalidRows");
  edtInvalidRows->setMaximumWidth(QWIDGETSIZE_MAX);
  edtInvalidRows->setPlaceholderText(QStringLiteral("2-3,5"));
  lblRecycleAreaRows->setBuddy(edtRecycleAreaRows);
  lblInvalidRows->setBuddy(edtInvalidRows);
  auto *rg = new QGridLayout(gbRecycleArea);
  rg->addWidget(lblRecycleAreaRows, 0, 0);
  rg->addWidget(edtRecycleAreaRows, 0, 1);
  rg->addWidget(lblInvalidRows, 1, 0);
  rg->addWidget(edtInvalidRows, 1, 1, 1, 2);
  rg->setColumnStretch(2, 1);
  right->addWidget(gbRecycleArea);
  lblShapeSpecItems = Label(this, "lblShapeSpecItems", "形状公差项目：");
  edtShapeSpecItems = addPosition(this, "ShapeSpecItems");
  edtShapeSpecItems->setMaximumWidth(QWIDGETSIZE_MAX);
  lblShapeSpecItems->setBuddy(edtShapeSpecItems);
  auto *shapes = new QHBoxLayout;
  shapes->addWidget(lblShapeSpecItems);
  shapes->addWidget(edtShapeSpecItems, 1);
  right->addLayout(shapes);
  pcItemArea = Named<QTabWidget>(this, "pcItemArea");
  tsOrdinaryItem = buildItemPage(false);
  tsShapeSpecItem = buildItemPage(true);
  pcItemArea->addTab(tsOrdinaryItem, QString::fromUtf8("普通公差单个项目区域"));
  pcItemArea->addTab(tsShapeSpecItem, QString::fromUtf8("形状公差单个项目区域"));
  right->addWidget(pcItemArea, 1);
  auto *rightBox = new QWidget(this);
  rightBox->setLayout(right);
  rightBox->setMaximumWidth(380);

  auto *middle = new QHBoxLayout;
  middle->addWidget(left, 1);
  middle->addWidget(rightBox);

  btnAddCurrentRule = Named<QPushButton>(this, "btnAddCurrentRule", QString::fromUtf8("添加当前规则(&A)"));
  btnRemoveCurrentRule =
      Named<QPushButton>(this, "btnRemoveCurrentRule", QString::fromUtf8("删除当前规则(&D)"));
  btnUpdateCurrentRule =
      Named<QPushButton>(this, "btnUpdateCurrentRule", QString::fromUtf8("更新当前规则(&U)"));
  btnClose = Named<QPushButton>(this, "btnClose", QString::fromUtf8("关闭(&C)"));
  for (QPushButton *b : {btnAddCurrentRule, btnRemoveCurrentRule, btnUpdateCurrentRule, btnClose})
    b->setAutoDefault(false);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(btnAddCurrentRule);
  buttons->addWidget(btnRemoveCurrentRule);
  buttons->addWidget(btnUpdateCurrentRule);
  buttons->addStretch();
  buttons->addWidget(btnClose);

  auto *all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(middle, 1);
  all->addLayout(buttons);
  resize(980, 620);
}
