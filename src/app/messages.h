#pragma once
#include <QString>
#include <QStringList>
#include <memory>

// Return codes of the question boxes.
enum MessageResult { mrYes = 6, mrNo = 7, mrCancel = 2, mrOk = 1 };

// Message and busy services. The GUI installs real boxes; tests and the command-line tool a recorder.
class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual void showInfo(const QString &text) = 0;
  virtual int askYesNo(const QString &text) = 0;
  virtual int askYesNoCancel(const QString &text) = 0;
  virtual bool inputText(const QString &title, const QString &prompt, const QString &def, QChar passwordChar,
                         QString &text) = 0;
  virtual void beginBusy(const QString &text) = 0;
  virtual void endBusy() = 0;
};

// Records every message; answers come from a queue (default: Yes / OK / the default text).
class RecordingMessageService : public MessageService {
 public:
  QStringList infos;
  QStringList questions;
  QList<int> answers;        // consumed front first by askYesNo / askYesNoCancel
  QStringList inputAnswers;  // consumed front first by inputText; empty -> keeps default
  bool inputAccept = true;
  int busyDepth = 0;
  QStringList busyTexts;
  bool echoToStderr = false;

  void showInfo(const QString &text) override;
  int askYesNo(const QString &text) override;
  int askYesNoCancel(const QString &text) override;
  bool inputText(const QString &title, const QString &prompt, const QString &def, QChar passwordChar,
                 QString &text) override;
  void beginBusy(const QString &text) override;
  void endBusy() override;
};

// Installs a service; returns the previous one. The service is not owned.
MessageService *SetMessageService(MessageService *service);
MessageService *CurrentMessageService();

void ShowInfo(const QString &text);
int AskYesNo(const QString &text);
int AskYesNoCancel(const QString &text);
bool InputTextBox(const QString &title, const QString &prompt, const QString &def, QChar passwordChar,
                  QString &text);
void BeginBusy(const QString &text);
void EndBusy();

// Pairs BeginBusy/EndBusy on every path.
class BusyScope {
 public:
  explicit BusyScope(const QString &text) { BeginBusy(text); }
  ~BusyScope() { EndBusy(); }
  BusyScope(const BusyScope &) = delete;
  BusyScope &operator=(const BusyScope &) = delete;
};

// Installs a recorder for the scope of a test; restores the previous service afterwards.
class ScopedMessageRecorder {
 public:
  ScopedMessageRecorder() : m_prev(SetMessageService(&recorder)) {}
  ~ScopedMessageRecorder() { SetMessageService(m_prev); }
  RecordingMessageService recorder;

 private:
  MessageService *m_prev;
};
