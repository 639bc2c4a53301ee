#pragma once
#include <QApplication>

// Exceptions that escape an event handler are logged to ErrorInfo.txt and the program goes on.
class VarometApplication : public QApplication {
  Q_OBJECT
 public:
  VarometApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};
