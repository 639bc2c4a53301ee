#pragma once
#include <QTableWidget>

#include "ui/common/tbaseform.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Grid of the grading levels: Enter moves down a column and from the last row to the top of
// the next column.
class TCpkLevelGrid : public QTableWidget {
  Q_OBJECT
 public:
  using QTableWidget::QTableWidget;

 protected:
  void keyPressEvent(QKeyEvent *event) override;
};

// Chooses between the built-in capability grading levels and custom ones.
class TfrmCpkLevel : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmCpkLevel(QWidget *parent = nullptr);

  // The grading-level text to edit; the form follows it when shown.
  void setLevelText(const QString &text);
  // The edited text after OK.
  QString levelText() const { return m_text; }

  QRadioButton *rbDefaultCpkLevel, *rbCustomCpkLevel;
  QLabel *lblCpkLevelCount;
  QComboBox *cboCpkLevelCount;
  TCpkLevelGrid *asgCpkLevel;
  QLabel *lblBoundary, *lblRange, *lblConclusion, *lblAction, *lblInvalidData;
  QPushButton *btnOK, *btnCancel;

  enum Column { colBoundary = 0, colRange = 1, colConclusion = 2, colAction = 3 };

 public slots:
  void rbDefaultCpkLevelClick();
  void rbCustomCpkLevelClick();
  void cboCpkLevelCountChange();
  void btnOKClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void languageApplied() override;

 private:
  void FormShow();
  void ShowBuiltIn();
  void ShowCustom(int levels);
  void KeepGridEdits();
  void UpdateRanges();
  void asgCpkLevelCellChanged(int row, int column);
  void SetCell(int row, int column, const QString &text, bool editable);

  QString m_text;  // the text handed in, updated on OK
  QString m_work;  // custom cells typed in this session, so that switching views keeps them
  bool m_filling = false;
};

// Opens the grading-level dialog modally; returns the new text, or text when cancelled.
QString EditCpkLevels(const QString &text);
