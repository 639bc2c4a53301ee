#pragma once
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

#include "stats/arlsimulation.h"
#include "ui/common/tbaseform.h"

class QGroupBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class QThread;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Picks the special-cause rules of a chart and edits their parameters: one check-box row per
// rule with its identifier, its current text and its standard text.
class TfrmRules : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmRules(QWidget *parent = nullptr);
  ~TfrmRules() override;

  // Fills the list: the nine rules of the variables charts (fullList) or the four of the
  // attribute charts, checked and parameterised from ruleText. Unknown codes are dropped.
  void setRules(const QString &ruleText, bool fullList, bool editable);
  // The checked codes in list order, joined by "," (valid after OK).
  QString ruleText() const { return m_result; }
  // The checked codes as they stand.
  QString checkedRules() const;
  // Subgroup size of the run lengths shown (the chart's).
  void setSubgroupSize(int n);

  // Average run lengths of the checked rules on the chart of means (variables list only),
  // computed in a worker thread whenever the rules or the subgroup size change.
  bool arlBusy() const { return m_arlRunning; }
  const std::vector<ArlFigure> &arlFigures() const { return m_arl; }

  QTreeWidget *vstList;
  QLabel *lblRuleID, *lblRuleNow, *lblRuleBy;
  QLabel *lblNoVarInRule, *lblUseRuleFirst;
  QPushButton *btnModify, *btnOK, *btnClose;
  QGroupBox *gbArl;
  QTableWidget *tblArl;
  QSpinBox *spnArlSubgroup;
  QLabel *lblArlSubgroup, *lblArlStatus;
  QLabel *lblArlShift, *lblArlValue, *lblArlBusy, *lblArlNote, *lblArlExact, *lblArlAtLeast, *lblArlNoRule;

 signals:
  void arlFinished();

 public slots:
  void btnModifyClick();
  void btnOKClick();
  void vstListDblClick(QTreeWidgetItem *item);

 protected:
  void languageApplied() override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  struct Entry {
    QString code;
    bool checked = false;
  };
  void FillList();
  void fitColumns();
  void vstListChecked(QTreeWidgetItem *item, int column);
  void buildArlPanel();
  void refreshArl();
  void showArl();

  std::vector<Entry> m_entries;
  bool m_editable = true;
  bool m_filling = false;
  QString m_result;
  bool m_fullList = true;
  std::shared_ptr<std::atomic<bool>> m_arlCancel;
  quint64 m_arlGeneration = 0;
  QList<QThread *> m_arlThreads;
  std::vector<ArlFigure> m_arl;
  bool m_arlRunning = false;
  QString m_arlProblem;  // language key when the request cannot run
};

// Opens the rule dialog modally; returns the new rule text, or ruleText when cancelled.
QString SelectRules(const QString &ruleText, bool fullList, bool editable, int subgroupSize = 5);
