#include "mfc/keysahead.h"

#include <QApplication>
#include <QKeyEvent>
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

class Hold : public QObject {
 public:
  Hold() {
    setObjectName(QStringLiteral("vyKeysAheadHold"));
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { HandOverOnceThere(); });
    giveUp_.setSingleShot(true);
    giveUp_.setInterval(kMostWaitMs);
    connect(&giveUp_, &QTimer::timeout, this, [this] { HandOver(); });
  }

  void StepOver() {
    // Looked at once the call that ran the step is done: the window it
    // opened is shown by then.
    QTimer::singleShot(0, this, [this] {
      stepOver_ = true;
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
    if (event->type() == QEvent::Show && !coming_ && watched->isWidgetType() &&
        TakesTheKeyboard(static_cast<QWidget*>(watched)))
      coming_ = static_cast<QWidget*>(watched);
    // The keys the window system brings to a window, before the window
    // hands them to its focus widget; those handed over are not.
    if (!IsKey(event) || !event->spontaneous() || !watched->isWindowType()) return false;
    held_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
    return true;
  }

 private:
  void HandOverOnceThere() {
    if (!stepOver_) return;
    if (!coming_ || !coming_->isVisible()) {
      HandOver();
      return;
    }
    const QWindow* focus = QGuiApplication::focusWindow();
    // Once the window's activation is through: its keys' widget is set then.
    if (focus && focus == coming_->windowHandle()) QTimer::singleShot(0, this, [this] { HandOver(); });
  }

  // Ends the hold: the keys go, in their order, to the window that has the
  // keyboard.
  void HandOver() {
    if (handedOver_) return;
    handedOver_ = true;
    qApp->removeEventFilter(this);
    giveUp_.stop();
    const std::vector<std::unique_ptr<QKeyEvent>> held = std::move(held_);
    deleteLater();
    for (const std::unique_ptr<QKeyEvent>& key : held) {
      QWindow* window = QGuiApplication::focusWindow();
      if (!window) break;
      std::unique_ptr<QKeyEvent> again(static_cast<QKeyEvent*>(key->clone()));
      QCoreApplication::sendEvent(window, again.get());
    }
  }

  QPointer<QWidget> coming_;
  bool stepOver_ = false;
  bool handedOver_ = false;
  QTimer giveUp_;
  std::vector<std::unique_ptr<QKeyEvent>> held_;
};

QPointer<Hold>& Current() {
  static QPointer<Hold> hold;
  return hold;
}

}  // namespace

void vyKeysAhead::Begin() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // A hold still waiting for its window goes on: the keys are meant for it.
  if (Current()) return;
  Current() = new Hold;
  Current()->setParent(QCoreApplication::instance());
}

void vyKeysAhead::StepOver() {
  if (Hold* hold = Current()) hold->StepOver();
}
