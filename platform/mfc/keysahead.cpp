#include "mfc/keysahead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace {

// How long the keys wait for a window that was shown but never gets the
// keyboard (a window manager that keeps it elsewhere): then they go where
// the keyboard is.
constexpr int kMostWaitMs = 3000;

bool IsKey(const QEvent* event) { return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease; }

// A window that the window manager gives the keyboard as it comes.
bool TakesTheKeyboard(const QWidget* window) {
  return window->isWindow() && window->windowType() != Qt::ToolTip && window->windowType() != Qt::Popup &&
         !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
         !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

// Return and the keypad's Enter are one key to a person.
bool SameKey(int key, Qt::Key other) {
  const auto plain = [](int any) { return any == Qt::Key_Enter ? int(Qt::Key_Return) : any; };
  return plain(key) == plain(other);
}

// What the window system brings that a person did after the keys held: a
// key, one a shortcut may take, or the keyboard going to another window.
// The keys held go before it.
bool ComesAfterTheKeys(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::FocusAboutToChange:
      return true;
    default:
      return false;
  }
}

// A window that asks or tells something, answered by a key.
bool Asks(const QWidget* window) { return qobject_cast<const QMessageBox*>(window) != nullptr; }

class Hold : public QObject {
 public:
  explicit Hold(Qt::Key startedBy) : typedIn_(QGuiApplication::focusWindow()), startedBy_(startedBy) {
    setObjectName(QStringLiteral("vyKeysAheadHold"));
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { HandOverOnceThere(); });
    giveUp_.setSingleShot(true);
    giveUp_.setInterval(kMostWaitMs);
    connect(&giveUp_, &QTimer::timeout, this, [this] { HandOver(); });
  }

  bool Ended() const { return ended_; }

  void Deeper() {
    ++depth_;
    giveUp_.stop();
  }

  void StepOver() {
    if (depth_ == 0 || --depth_ > 0) return;
    // Looked at once the call that ran the step is done: the window it
    // opened is shown by then.
    QTimer::singleShot(0, this, [this] {
      if (depth_ > 0) return;  // another step began meanwhile
      if (!coming_ || !coming_->isVisible()) {
        HandOver();
        return;
      }
      giveUp_.start();
      HandOverOnceThere();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !coming_ && watched->isWidgetType()) Coming(static_cast<QWidget*>(watched));
    // The keys the window system brings to a window, before the window
    // hands them to its focus widget; those handed over are not.
    if (ended_ || !event->spontaneous() || !watched->isWindowType()) return false;
    if (arrived_ && ComesAfterTheKeys(event)) {
      // The window has had the keyboard, and the program, late, comes to
      // what the person did after: the keys held go first, while the
      // window still has the keyboard, and this goes on behind them.
      HandOver();
      return false;
    }
    if (!IsKey(event)) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (startedBy_ != Qt::Key_unknown && SameKey(key->key(), startedBy_)) return true;  // the choice made again
    if (key->type() == QEvent::KeyPress) startedBy_ = Qt::Key_unknown;
    held_.emplace_back(static_cast<QKeyEvent*>(key->clone()));
    return true;
  }

 private:
  void Coming(QWidget* window) {
    if (!TakesTheKeyboard(window)) return;
    if (Asks(window)) {
      End();  // what was typed before it showed is no answer to it
      return;
    }
    coming_ = window;
    // A modal window is what the step waits on: the keys are its own.
    if (coming_->isModal()) giveUp_.start();
  }

  // Whether the keys may go: the step is over, or waits on its modal window.
  bool MayGo() const { return depth_ == 0 || (coming_ && coming_->isModal()); }

  void HandOverOnceThere() {
    if (!MayGo()) return;
    if (!coming_ || !coming_->isVisible()) {
      HandOver();
      return;
    }
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus && focus == coming_->windowHandle()) {
      // Once the window's activation is through: its keys' widget is set then.
      arrived_ = true;
      QTimer::singleShot(0, this, [this] { HandOver(); });
    } else if (focus && focus != typedIn_) {
      HandOver();  // the person went to another window: the keys go there
    }
  }

  // Ends the hold: the keys go, in their order, to the window that has the
  // keyboard.
  void HandOver() {
    if (ended_) return;
    const std::vector<std::unique_ptr<QKeyEvent>> held = std::move(held_);
    End();
    for (const std::unique_ptr<QKeyEvent>& key : held) {
      QWindow* window = QGuiApplication::focusWindow();
      if (!window) break;
      std::unique_ptr<QKeyEvent> again(static_cast<QKeyEvent*>(key->clone()));
      QCoreApplication::sendEvent(window, again.get());
    }
  }

  // No key is held from now on; those held and not handed over are dropped.
  void End() {
    ended_ = true;
    held_.clear();
    qApp->removeEventFilter(this);
    giveUp_.stop();
    deleteLater();
  }

  QPointer<QWindow> typedIn_;  // where the keyboard was as the hold began
  Qt::Key startedBy_;          // until another key is pressed
  QPointer<QWidget> coming_;
  bool arrived_ = false;  // the window has had the keyboard; the keys go next
  int depth_ = 1;
  bool ended_ = false;
  QTimer giveUp_;
  std::vector<std::unique_ptr<QKeyEvent>> held_;
};

QPointer<Hold>& Current() {
  static QPointer<Hold> hold;
  return hold;
}

Hold* Going() {
  Hold* hold = Current();
  return hold && !hold->Ended() ? hold : nullptr;
}

}  // namespace

void vyKeysAhead::Begin(Qt::Key startedBy) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // A hold still waiting for its window goes on: the keys are meant for it.
  if (Hold* hold = Going()) {
    hold->Deeper();
    return;
  }
  Current() = new Hold(startedBy);
  Current()->setParent(QCoreApplication::instance());
}

void vyKeysAhead::StepOver() {
  if (Hold* hold = Going()) hold->StepOver();
}
