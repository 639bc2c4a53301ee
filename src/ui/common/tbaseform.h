#pragma once
#include <QDialog>

// Base of the program's dialogs: Tahoma 8 pt, language texts re-applied on show when the language
// changed, and Enter moving to the next control.
class TBaseForm : public QDialog {
  Q_OBJECT
public:
  explicit TBaseForm(QWidget *parent = nullptr);
  // Applies the active language's section for this form if it changed since last time.
  bool ApplyLanguageIfChanged();
  QString appliedLanguage() const { return m_appliedLanguage; }

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void childEvent(QChildEvent *event) override;
  // Called after the language section was applied; forms refresh texts they set in code here.
  virtual void languageApplied() {}

private:
  QString m_appliedLanguage;
};

// The form font every window uses.
QFont BaseFormFont();
