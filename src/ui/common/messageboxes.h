#pragma once
#include <QMessageBox>

#include "app/messages.h"

class QLabel;
class QProgressBar;

// Message box with localized buttons; Ctrl+C copies the box as text.
class TMessageBox : public QMessageBox {
  Q_OBJECT
 public:
  using QMessageBox::QMessageBox;
  QString copyText() const;

 protected:
  void keyPressEvent(QKeyEvent *event) override;
};

// Builds the box for one of the message helpers without running it (tests render it).
// kind: 0 = information, 1 = yes/no, 2 = yes/no/cancel.
TMessageBox *CreateMessageBox(int kind, const QString &text, QWidget *parent = nullptr);
// Runs a box built by CreateMessageBox and maps the clicked button to 1/6/7/2.
int RunMessageBox(TMessageBox *box);

// Small borderless window with an animation and a text, shown during long work.
class TBusyWindow : public QWidget {
  Q_OBJECT
 public:
  TBusyWindow();
  void setText(const QString &text);
  QString text() const;

 private:
  QLabel *m_label;
  QProgressBar *m_animation;
};

// Real boxes and the busy window.
class GuiMessageService : public MessageService {
 public:
  ~GuiMessageService() override;
  void showInfo(const QString &text) override;
  int askYesNo(const QString &text) override;
  int askYesNoCancel(const QString &text) override;
  bool inputText(const QString &title, const QString &prompt, const QString &def, QChar passwordChar,
                 QString &text) override;
  void beginBusy(const QString &text) override;
  void endBusy() override;

  TBusyWindow *busyWindow() const { return m_busy; }
  int busyDepth() const { return m_depth; }

 private:
  // Runs a box with the busy window out of its way: a stay-on-top busy window would cover it and
  // the program would look hung.
  template <class F>
  auto withBusyHidden(F run);

  TBusyWindow *m_busy = nullptr;
  int m_depth = 0;
  bool m_paused = false;  // the busy window and its cursor are out of the way of a box
};

// The input box as a dialog (tests drive it directly).
class TInputBox : public QDialog {
  Q_OBJECT
 public:
  TInputBox(const QString &title, const QString &prompt, const QString &def, QChar passwordChar,
            QWidget *parent = nullptr);
  QString text() const;
  class QLineEdit *edit() const {
    return m_edit;
  }

 private:
  class QLineEdit *m_edit;
};
