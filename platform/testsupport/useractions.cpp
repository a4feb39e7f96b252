#include "useractions.h"

#include "eventwait.h"
#include "readiness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace vytest::user {
namespace {

// The point `at` of `widget` (its centre by default) in the coordinates of
// its top-level window.
QPoint InTopLevel(QWidget* widget, QPoint at) {
  if (at == QPoint(-1, -1)) at = widget->rect().center();
  return widget->mapTo(widget->window(), at);
}

Qt::Key KeyFor(QChar c) {
  if (c.isLetter() && c.unicode() < 128) return Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'));
  if (c.unicode() < 128) return QTest::asciiToKey(char(c.unicode()));
  return Qt::Key_unknown;
}

// Notes what an action left once it is over, however it returns.
struct ActionNote {
  ~ActionNote() { ready::NoteAfterAction(); }
};

// The size the window system last gave a window, as it tells the window.
class SizeGiven : public QObject {
 public:
  explicit SizeGiven(QWindow* window) : window_(window) { window_->installEventFilter(this); }
  ~SizeGiven() override {
    if (window_) window_->removeEventFilter(this);
  }
  SizeGiven(const SizeGiven&) = delete;
  SizeGiven& operator=(const SizeGiven&) = delete;

  QSize Last() const { return last_; }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize && event->spontaneous()) {
      last_ = static_cast<QResizeEvent*>(event)->size();
    }
    return false;
  }

  QPointer<QWindow> window_;
  QSize last_;
};

}  // namespace

bool Resize(QWidget* widget, QSize size) {
  const ActionNote note;
  QWidget* top = widget->window();
  QWindow* window = top->windowHandle();
  if (top->size() == size) return true;
  if (!window || !top->isVisible()) {
    top->resize(size);  // the window system takes the size as the window shows
    return true;
  }
  const SizeGiven given(window);
  top->resize(size);
  if (WaitFor([&given, size] { return given.Last() == size; })) return true;
  ADD_FAILURE() << "the window system did not give " << Describe(top) << " the size " << size.width() << "x"
                << size.height() << " (last given: " << given.Last().width() << "x" << given.Last().height() << ")";
  return false;
}

bool ShowActive(QWidget* widget) {
  const ActionNote note;
  QWidget* top = widget->window();
  top->show();
  top->raise();
  top->activateWindow();
  // Active in the program's view; the window manager may still move the
  // keyboard for what it has not yet read, and a pop-up opened at once
  // would close as the window loses it.
  return QTest::qWaitForWindowActive(top, Patience::Milliseconds()) &&
         ready::FocusSettledOn(top->windowHandle(), "ShowActive");
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  const ActionNote note;
  if (QWindow* window = ready::ForKey("Key")) QTest::keyClick(window, key, modifiers);
}

void Type(const QString& text) {
  const ActionNote note;
  for (const QChar c : text) {
    QWindow* window = ready::ForKey("Type");
    if (!window) return;
    const Qt::KeyboardModifiers modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::sendKeyEvent(QTest::Press, window, KeyFor(c), QString(c), modifiers);
    // The press may have moved the focus (a Tab typed, a pop-up closed).
    if (QWindow* now = QGuiApplication::focusWindow(); now && now->isVisible()) window = now;
    QTest::sendKeyEvent(QTest::Release, window, KeyFor(c), QString(c), modifiers);
  }
}

void Click(QWidget* widget, QPoint at, Qt::MouseButton button) {
  const ActionNote note;
  QWindow* window = ready::ForPointer(widget, "Click");
  if (!window) return;
  at = InTopLevel(widget, at);
  if (!ready::ActivateForPress(window, "Click")) return;
  // The release follows the press at once.  A press that opens a menu which
  // runs a loop of its own (a context menu) returns only when the menu
  // closes: the release then reaches the open menu, as a user's does.
  const QPointer<QWindow> target = window;
  auto released = std::make_shared<bool>(false);
  const auto release = [=] {
    if (*released || !target) return;
    *released = true;
    QTest::mouseRelease(target, button, Qt::NoModifier, at);
  };
  QTimer::singleShot(0, target, release);
  QTest::mousePress(window, button, Qt::NoModifier, at);
  release();
}

void DoubleClick(QWidget* widget, QPoint at) {
  const ActionNote note;
  QWindow* window = ready::ForPointer(widget, "DoubleClick");
  if (!window) return;
  at = InTopLevel(widget, at);
  if (!ready::ActivateForPress(window, "DoubleClick")) return;
  // As the window system reports it: press, release, a second press that is
  // the double click, release.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

void Wheel(QWidget* widget, int notches, QPoint at) {
  const ActionNote note;
  QWindow* window = ready::ForPointer(widget, "Wheel");
  if (!window) return;
  at = InTopLevel(widget, at);
  // As the window system hands a wheel turn to the window under the pointer.
  constexpr int kNotch = 120;
  QWheelEvent turn(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, notches * kNotch), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window, &turn);
}

QWidget* FocusWidget() { return QApplication::focusWidget(); }

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  return HandleEventsUntil(done, timeoutMs < 0 ? Patience::Milliseconds() : timeoutMs);
}

}  // namespace vytest::user
