#pragma once
#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QMovie;

// Borderless splash: closes at the first once-a-second check after 3 s, or on a click.
class TfrmSplash : public QDialog {
  Q_OBJECT
 public:
  // Returns nullptr when the folder has neither Splash.jpg nor Splash.gif.
  static TfrmSplash *Create(const QString &programFolder);
  void checkElapsed();

 protected:
  void mousePressEvent(class QMouseEvent *event) override;

 private:
  TfrmSplash();
  QLabel *m_picture;
  QMovie *m_movie = nullptr;
  QElapsedTimer m_shown;
};
