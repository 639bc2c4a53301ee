#include "ui/analysis/frmrules.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/language.h"
#include "app/messages.h"
#include "stats/rulecode.h"
#include "stats/ruleresulttext.h"
#include "ui/analysis/frmrulemodify.h"

namespace {

const QStringList kFullList = {"R0",       "R1-1-3",   "R2-9",    "R3-6",  "R4-14",
                               "R5-3-2-2", "R6-5-4-1", "R7-15-1", "R8-8-1"};
const QStringList kAttributeList = {"R1-1-3", "R2-9", "R3-6", "R4-14"};

// Rows as tall as their texts wrapped at the column's width.
class WrappingDelegate : public QStyledItemDelegate {
 public:
  explicit WrappingDelegate(QTreeWidget *tree) : QStyledItemDelegate(tree), m_tree(tree) {}
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    const int width = m_tree->columnWidth(index.column()) - 12;
    if (width <= 0) return hint;
    const QRect r = option.fontMetrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                                    index.data(Qt::DisplayRole).toString());
    hint.setHeight(std::max(hint.height(), r.height() + 6));
    return hint;
  }

 private:
  QTreeWidget *m_tree;
};

QLabel *HiddenText(QWidget *parent, const char *name, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(name);
  label->hide();
  return label;
}

}  // namespace

TfrmRules::TfrmRules(QWidget *parent) : TBaseForm(parent) {
  setWindowTitle(QStringLiteral("判异规则"));
  // Column titles and messages live in hidden labels so the language file translates them.
  lblRuleID = HiddenText(this, "lblRuleID", QStringLiteral("规则"));
  lblRuleNow = HiddenText(this, "lblRuleNow", QStringLiteral("当前规则"));
  lblRuleBy = HiddenText(this, "lblRuleBy", QStringLiteral("标准规则"));
  lblNoVarInRule = HiddenText(this, "lblNoVarInRule", QStringLiteral("当前判异规则不存在变量！"));
  lblUseRuleFirst = HiddenText(this, "lblUseRuleFirst", QStringLiteral("请先启用当前判异规则！"));

  vstList = new QTreeWidget(this);
  vstList->setObjectName("vstList");
  vstList->setColumnCount(3);
  vstList->setRootIsDecorated(false);
  // Rule texts are long in every language: they wrap instead of ending in "...".
  vstList->setUniformRowHeights(false);
  vstList->setWordWrap(true);
  vstList->setTextElideMode(Qt::ElideNone);
  vstList->setItemDelegate(new WrappingDelegate(vstList));
  connect(vstList->header(), &QHeaderView::sectionResized, vstList, [this] { vstList->doItemsLayout(); });
  vstList->setAllColumnsShowFocus(true);
  vstList->header()->setStretchLastSection(true);
  vstList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(vstList, &QTreeWidget::itemChanged, this, &TfrmRules::vstListChecked);
  connect(vstList, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem *item, int) { vstListDblClick(item); });

  btnModify = new QPushButton(QStringLiteral("修改(&M)"), this);
  btnModify->setObjectName("btnModify");
  btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
  btnClose->setObjectName("btnClose");
  connect(btnModify, &QPushButton::clicked, this, &TfrmRules::btnModifyClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmRules::btnOKClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(btnModify);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnClose);
  buildArlPanel();
  auto *body = new QHBoxLayout;
  body->addWidget(vstList, 1);
  body->addWidget(gbArl);
  auto *main = new QVBoxLayout(this);
  main->addLayout(body, 1);
  main->addLayout(buttons);
  rememberSize(QSize(1120, 420));
  languageApplied();
}

void TfrmRules::languageApplied() {
  vstList->setHeaderLabels({lblRuleID->text(), lblRuleNow->text(), lblRuleBy->text()});
  showArl();
  vstList->headerItem()->setTextAlignment(0, Qt::AlignCenter);
  FillList();  // the rule texts follow the language too
  fitColumns();
}

void TfrmRules::fitColumns() {
  // The description takes what the code column leaves, up to its longest text; the standard
  // wording gets the rest. Rows grow to the wrapped texts.
  const int available = std::max(400, vstList->viewport()->width());
  vstList->setColumnWidth(0, 60);
  int longest = 0;
  for (int i = 0; i < vstList->topLevelItemCount(); ++i)
    longest =
        std::max(longest, vstList->fontMetrics().horizontalAdvance(vstList->topLevelItem(i)->text(1)) + 16);
  vstList->setColumnWidth(1, std::clamp(longest, 200, (available - 60) * 6 / 10));
  vstList->doItemsLayout();
}

void TfrmRules::resizeEvent(QResizeEvent *event) {
  TBaseForm::resizeEvent(event);
  fitColumns();
}

void TfrmRules::setRules(const QString &ruleText, bool fullList, bool editable) {
  m_entries.clear();
  for (const QString &code : fullList ? kFullList : kAttributeList) m_entries.push_back({code, false});
  for (const QString &item : ruleText.split(',')) {
    const QString code = item.trimmed();
    for (Entry &e : m_entries) {
      if (code.size() >= 2 && e.code.left(2) == code.left(2)) {
        e.code = code;
        e.checked = true;
        break;
      }
    }
  }
  m_editable = editable;
  m_result = ruleText;
  m_fullList = fullList;
  btnModify->setVisible(editable);
  gbArl->setVisible(fullList);
  FillList();
  fitColumns();
  refreshArl();
}

void TfrmRules::FillList() {
  m_filling = true;
  const int current = vstList->currentItem() ? vstList->indexOfTopLevelItem(vstList->currentItem()) : 0;
  vstList->clear();
  for (const Entry &e : m_entries) {
    const RuleCode rc = ParseRuleCode(e.code);
    auto *item = new QTreeWidgetItem(vstList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, e.checked ? Qt::Checked : Qt::Unchecked);
    item->setText(0, rc.id.left(2));
    item->setTextAlignment(0, Qt::AlignCenter);
    item->setText(1, RuleDescription(rc));
    item->setText(2, LangText(rc.id.left(2)));
    item->setForeground(2, QColor(Qt::gray));
  }
  if (vstList->topLevelItemCount() > 0)
    vstList->setCurrentItem(vstList->topLevelItem(qBound(0, current, vstList->topLevelItemCount() - 1)));
  m_filling = false;
}

void TfrmRules::vstListChecked(QTreeWidgetItem *item, int column) {
  if (m_filling || column != 0) return;
  const int row = vstList->indexOfTopLevelItem(item);
  if (row < 0 || row >= int(m_entries.size())) return;
  const bool checked = item->checkState(0) == Qt::Checked;
  if (checked == m_entries[row].checked) return;
  if (m_editable) {
    m_entries[row].checked = checked;
    refreshArl();
    return;
  }
  // A read-only list refuses the change.
  m_filling = true;
  item->setCheckState(0, m_entries[row].checked ? Qt::Checked : Qt::Unchecked);
  m_filling = false;
}

void TfrmRules::btnModifyClick() {
  if (!m_editable) return;
  const int row = vstList->indexOfTopLevelItem(vstList->currentItem());
  if (row < 0 || row >= int(m_entries.size())) return;
  Entry &e = m_entries[row];
  if (ParseRuleCode(e.code).rule == 0) {
    ShowInfo(lblNoVarInRule->text());
    return;
  }
  if (!e.checked) {
    ShowInfo(lblUseRuleFirst->text());
    return;
  }
  TfrmRuleModify dlg(this);
  dlg.setRuleCode(e.code);
  if (dlg.exec() == QDialog::Accepted) {
    e.code = dlg.ruleCode();
    FillList();
    refreshArl();
  }
}

void TfrmRules::vstListDblClick(QTreeWidgetItem *item) {
  if (!m_editable || !item) return;
  vstList->setCurrentItem(item);
  btnModifyClick();
}

QString TfrmRules::checkedRules() const {
  QStringList codes;
  for (const Entry &e : m_entries)
    if (e.checked) codes << e.code;
  return codes.join(',');
}

void TfrmRules::btnOKClick() {
  m_result = checkedRules();
  accept();
}

QString SelectRules(const QString &ruleText, bool fullList, bool editable, int subgroupSize) {
  TfrmRules dlg;
  dlg.setSubgroupSize(subgroupSize);
  dlg.setRules(ruleText, fullList, editable);
  return dlg.exec() == QDialog::Accepted ? dlg.ruleText() : ruleText;
}
