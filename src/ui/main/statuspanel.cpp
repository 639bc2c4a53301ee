#include "ui/main/statuspanel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

QRect TStatusPanel::textRect() const {
  const int m = margin() + (indent() > 0 ? indent() : fontMetrics().horizontalAdvance('x') / 2);
  return contentsRect().adjusted(m, 0, -m, 0);
}

QString TStatusPanel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, textRect().width()));
}

QSize TStatusPanel::minimumSizeHint() const {
  return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2 * frameWidth() + 8,
          QLabel::minimumSizeHint().height()};
}

void TStatusPanel::paintEvent(QPaintEvent *event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(textRect(), int(Qt::AlignVCenter | Qt::AlignLeft), shownText());
}

bool TStatusPanel::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    auto *help = static_cast<QHelpEvent *>(event);
    if (shownText() != text())
      QToolTip::showText(help->globalPos(), text(), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QLabel::event(event);
}
