#pragma once
#include <QLabel>

// A status-bar panel: a text longer than the panel ends in "…" instead of being cut off, its
// tool tip gives the whole text, and a long text never widens the bar.
class TStatusPanel : public QLabel {
 public:
  using QLabel::QLabel;
  // The text as the panel draws it.
  QString shownText() const;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool event(QEvent *event) override;

 private:
  QRect textRect() const;
};
