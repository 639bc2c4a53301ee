#include "ui/main/frmsplash.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmSplash::TfrmSplash() : QDialog(nullptr, Qt::FramelessWindowHint | Qt::SplashScreen) {
  setObjectName(QStringLiteral("frmSplash"));
  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  m_picture = new QLabel(this);
  lay->addWidget(m_picture);
  auto *timer = new QTimer(this);
  timer->setInterval(1000);
  connect(timer, &QTimer::timeout, this, &TfrmSplash::checkElapsed);
  timer->start();
  m_shown.start();
}

TfrmSplash *TfrmSplash::Create(const QString &programFolder) {
  const QString jpg = programFolder + QStringLiteral("Splash.jpg");
  const QString gif = programFolder + QStringLiteral("Splash.gif");
  TfrmSplash *s = nullptr;
  if (QFileInfo::exists(jpg)) {
    QPixmap pm(jpg);
    if (pm.isNull()) return nullptr;
    s = new TfrmSplash;
    s->m_picture->setPixmap(pm);
  } else if (QFileInfo::exists(gif)) {
    s = new TfrmSplash;
    s->m_movie = new QMovie(gif, QByteArray(), s);
    if (!s->m_movie->isValid()) {
      delete s;
      return nullptr;
    }
    s->m_picture->setMovie(s->m_movie);
    s->m_movie->start();
  } else {
    return nullptr;
  }
  s->adjustSize();
  if (QScreen *scr = QGuiApplication::primaryScreen())
    s->move(scr->geometry().center() - QPoint(s->width() / 2, s->height() / 2));
  return s;
}

void TfrmSplash::checkElapsed() {
  if (m_shown.elapsed() > 3000) accept();
}

void TfrmSplash::mousePressEvent(QMouseEvent *) { accept(); }
