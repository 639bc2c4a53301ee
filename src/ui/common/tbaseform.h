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
  // The form opens at the size the user last left it (never below what its layout needs) and
  // keeps its size when it closes; `preferred` is the size of its first opening.
  void rememberSize(const QSize &preferred);
  // Grows the form, within the screen, to what its layout needs now.
  void growToFit();

 protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void childEvent(QChildEvent *event) override;
  // Called after the language section was applied; forms refresh texts they set in code here.
  virtual void languageApplied() {}

 private:
  QString m_appliedLanguage;
  bool m_rememberSize = false;
  bool m_sizeRestored = false;
};

// The form font every window uses.
QFont BaseFormFont();
