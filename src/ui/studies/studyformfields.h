#pragma once
#include <QHash>
#include <QString>

class QComboBox;
class QDateEdit;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The fields both study-sheet dialogs share, laid out in a two-column grid.
struct StudyFormFields {
  QLineEdit *edtMSANo, *edtInstrumentID, *edtInstrumentName, *edtAnalyst, *edtDescription;
  QDateEdit *dtpAnalysisTime;
  QComboBox *cboActuals, *cboSampleSize, *cboTestTimes;
  QPushButton *btnOK, *btnCancel;
  QGridLayout *grid;

  // Creates the fields on `dialog`; the counts' lists run 1..15, the decimals 0..6.
  void create(QDialog *dialog);
  // A labelled widget at (row, column pair).
  QLabel *addRow(QDialog *dialog, int row, int pair, const char *labelName, const QString &label,
                 QWidget *field);
  // Lays the dialog out: the shared fields, the dialog's own two fields (second row and last row
  // of the right column), the description across, and the buttons.
  void layOut(QDialog *dialog, QWidget *second, const char *secondName, const QString &secondLabel,
              QWidget *last, const char *lastName, const QString &lastLabel);
  // The shared values keyed as in the project file (date as the user's short date).
  QHash<QString, QString> values() const;
  void resetDate();
};

QComboBox *NumberCombo(QWidget *parent, const char *name, int first, int last, int current);
