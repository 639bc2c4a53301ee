#include "app/messages.h"

#include <cstdio>

namespace {
RecordingMessageService &DefaultRecorder() {
  static RecordingMessageService r;
  r.echoToStderr = true;
  return r;
}
MessageService *g_service = nullptr;
}  // namespace

void RecordingMessageService::showInfo(const QString &text) {
  infos << text;
  if (echoToStderr) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int RecordingMessageService::askYesNo(const QString &text) {
  questions << text;
  return answers.isEmpty() ? int(mrYes) : answers.takeFirst();
}

int RecordingMessageService::askYesNoCancel(const QString &text) {
  questions << text;
  return answers.isEmpty() ? int(mrYes) : answers.takeFirst();
}

bool RecordingMessageService::inputText(const QString &, const QString &prompt, const QString &def, QChar,
                                        QString &text) {
  questions << prompt;
  if (!inputAccept) {
    text = def;
    return false;
  }
  text = inputAnswers.isEmpty() ? def : inputAnswers.takeFirst();
  return true;
}

void RecordingMessageService::beginBusy(const QString &text) {
  ++busyDepth;
  busyTexts << text;
}

void RecordingMessageService::endBusy() {
  if (busyDepth > 0) --busyDepth;
}

MessageService *SetMessageService(MessageService *service) {
  MessageService *prev = g_service;
  g_service = service;
  return prev;
}

MessageService *CurrentMessageService() { return g_service ? g_service : &DefaultRecorder(); }

void ShowInfo(const QString &text) { CurrentMessageService()->showInfo(text); }
int AskYesNo(const QString &text) { return CurrentMessageService()->askYesNo(text); }
int AskYesNoCancel(const QString &text) { return CurrentMessageService()->askYesNoCancel(text); }
bool InputTextBox(const QString &title, const QString &prompt, const QString &def, QChar passwordChar,
                  QString &text) {
  return CurrentMessageService()->inputText(title, prompt, def, passwordChar, text);
}
void BeginBusy(const QString &text) { CurrentMessageService()->beginBusy(text); }
void EndBusy() { CurrentMessageService()->endBusy(); }
