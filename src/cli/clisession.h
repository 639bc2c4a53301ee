#pragma once
#include <QString>

#include "app/messages.h"

// What varomet-cli and its drawing helper set up once the application object exists: the program
// folders, the English texts and the message service that writes to standard error.
class CliSession {
 public:
  // `programFolder`: where varomet-cli is (by default found from the running program's folder).
  explicit CliSession(const QString &programFolder = QString());
  ~CliSession();
  CliSession(const CliSession &) = delete;
  CliSession &operator=(const CliSession &) = delete;

 private:
  RecordingMessageService m_messages;
  MessageService *m_prev = nullptr;
};
