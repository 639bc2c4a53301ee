#include "ui/common/messageboxes.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/language.h"
#include "app/texts.h"
#include "ui/common/tbaseform.h"

namespace {
void CentreOnScreen(QWidget *w) {
  if (QScreen *s = QGuiApplication::primaryScreen()) {
    w->adjustSize();
    const QRect r = s->availableGeometry();
    w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
  }
}
}  // namespace

QString TMessageBox::copyText() const {
  // In the order the box shows them: OK or Yes, No, Cancel.
  QList<QAbstractButton *> list = buttons();
  auto rank = [](QAbstractButton *b) {
    const int mr = b->property("mr").toInt();
    return mr == mrNo ? 1 : (mr == mrCancel ? 2 : 0);
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](QAbstractButton *a, QAbstractButton *b) { return rank(a) < rank(b); });
  QStringList captions;
  for (QAbstractButton *b : list) captions << b->text();
  return MessageBoxCopyText(windowTitle(), text(), captions);
}

void TMessageBox::keyPressEvent(QKeyEvent *event) {
  if (event->matches(QKeySequence::Copy)) {
    QApplication::beep();
    QApplication::clipboard()->setText(copyText());
    return;
  }
  QMessageBox::keyPressEvent(event);
}

TMessageBox *CreateMessageBox(int kind, const QString &text, QWidget *parent) {
  auto *box = new TMessageBox(parent);
  box->setFont(BaseFormFont());
  box->setText(text);
  if (kind == 0) {
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(LangText(QStringLiteral("MTInformation")));
    QPushButton *ok = box->addButton(LangText(QStringLiteral("BCOK")), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    ok->setProperty("mr", int(mrOk));
  } else {
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(LangText(QStringLiteral("MTConfirmation")));
    QPushButton *yes = box->addButton(LangText(QStringLiteral("BCYes")), QMessageBox::YesRole);
    QPushButton *no = box->addButton(LangText(QStringLiteral("BCNo")), QMessageBox::NoRole);
    yes->setProperty("mr", int(mrYes));
    no->setProperty("mr", int(mrNo));
    box->setDefaultButton(yes);
    box->setEscapeButton(no);
    if (kind == 2) {
      QPushButton *cancel = box->addButton(LangText(QStringLiteral("BCCancel")), QMessageBox::RejectRole);
      cancel->setProperty("mr", int(mrCancel));
      box->setEscapeButton(cancel);
    }
  }
  // A short message makes a box narrower than its caption, and the title bar shows "In... t":
  // the box keeps the width of its caption (with the program's name the desktop adds) and the
  // title bar's buttons.
  if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
    const QString caption =
        box->windowTitle() + QStringLiteral(" — ") + QGuiApplication::applicationDisplayName();
    const int width = QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 120;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
  }
  // A window that stays on top (the Find window) would cover the box and the program would seem
  // to hang: the box then stays on top as well.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w != box && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint) &&
        !qobject_cast<TBusyWindow *>(w)) {
      box->setWindowFlag(Qt::WindowStaysOnTopHint);
      break;
    }
  CentreOnScreen(box);
  return box;
}

int RunMessageBox(TMessageBox *box) {
  box->exec();
  QAbstractButton *clicked = box->clickedButton();
  const int fallback =
      box->buttons().size() == 1 ? int(mrOk) : (box->buttons().size() == 3 ? int(mrCancel) : int(mrNo));
  const int r = clicked ? clicked->property("mr").toInt() : fallback;
  delete box;
  return r;
}

TBusyWindow::TBusyWindow() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmBusy"));
  setFont(BaseFormFont());
  setFixedSize(355, 59);
  setAutoFillBackground(true);
  auto *lay = new QHBoxLayout(this);
  lay->setContentsMargins(8, 6, 8, 6);
  m_animation = new QProgressBar(this);
  m_animation->setRange(0, 0);  // endless animation
  m_animation->setTextVisible(false);
  m_animation->setFixedWidth(60);
  m_label = new QLabel(this);
  m_label->setWordWrap(true);
  lay->addWidget(m_animation);
  lay->addWidget(m_label, 1);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("TBusyWindow { border: 1px solid #808080; background: palette(window); }"));
}

void TBusyWindow::setText(const QString &text) { m_label->setText(text); }
QString TBusyWindow::text() const { return m_label->text(); }

GuiMessageService::~GuiMessageService() { delete m_busy; }

template <class F>
auto GuiMessageService::withBusyHidden(F run) {
  const bool busy = m_busy && m_busy->isVisible();
  if (busy) {
    m_busy->hide();
    QApplication::restoreOverrideCursor();
    m_paused = true;
  }
  const auto result = run();
  // The work goes on after the answer: the busy window comes back unless it ended meanwhile.
  if (busy) {
    m_paused = false;
    if (m_busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      m_busy->show();
    }
  }
  return result;
}

void GuiMessageService::showInfo(const QString &text) {
  withBusyHidden([&] { return RunMessageBox(CreateMessageBox(0, text)); });
}
int GuiMessageService::askYesNo(const QString &text) {
  return withBusyHidden([&] { return RunMessageBox(CreateMessageBox(1, text)); });
}
int GuiMessageService::askYesNoCancel(const QString &text) {
  return withBusyHidden([&] { return RunMessageBox(CreateMessageBox(2, text)); });
}

bool GuiMessageService::inputText(const QString &title, const QString &prompt, const QString &def,
                                  QChar passwordChar, QString &text) {
  return withBusyHidden([&] {
    TInputBox box(title, prompt, def, passwordChar);
    if (box.exec() == QDialog::Accepted) {
      text = box.text();
      return true;
    }
    text = def;
    return false;
  });
}

void GuiMessageService::beginBusy(const QString &text) {
  if (!m_busy) {
    m_busy = new TBusyWindow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CentreOnScreen(m_busy);
    m_busy->show();
  }
  m_busy->setText(text);
  ++m_depth;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GuiMessageService::endBusy() {
  if (m_depth == 0) return;
  if (--m_depth == 0) {
    delete m_busy;
    m_busy = nullptr;
    if (!m_paused) QApplication::restoreOverrideCursor();
  }
}

TInputBox::TInputBox(const QString &title, const QString &prompt, const QString &def, QChar passwordChar,
                     QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmInputBox"));
  setFont(BaseFormFont());
  setWindowTitle(title);
  auto *lay = new QVBoxLayout(this);
  auto *label = new QLabel(prompt, this);
  label->setWordWrap(true);
  m_edit = new QLineEdit(def.left(255), this);
  m_edit->setMaxLength(255);
  if (!passwordChar.isNull()) m_edit->setEchoMode(QLineEdit::Password);
  m_edit->selectAll();
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton(LangText(QStringLiteral("BCOK")), QDialogButtonBox::AcceptRole);
  buttons->addButton(LangText(QStringLiteral("BCCancel")), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  lay->addWidget(label);
  lay->addWidget(m_edit);
  lay->addWidget(buttons);
  setMinimumWidth(320);
  CentreOnScreen(this);
}

QString TInputBox::text() const { return m_edit->text(); }
