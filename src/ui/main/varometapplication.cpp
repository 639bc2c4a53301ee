#include "ui/main/varometapplication.h"

#include <QFont>

#include "app/exceptionlog.h"

VarometApplication::VarometApplication(int &argc, char **argv) : QApplication(argc, argv) {
  // Tahoma is not on every desktop; fall back to fonts that also carry Chinese glyphs.
  QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                             {QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
}

bool VarometApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception &e) {
    if (TGlobalException *log = GlobalExceptionLog()) log->handle(e);
  } catch (...) {
    if (TGlobalException *log = GlobalExceptionLog())
      log->handle(QStringLiteral("Exception"), QStringLiteral("unknown exception"));
  }
  return false;
}
