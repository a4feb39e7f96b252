#include "useractions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace vytest::user {
namespace {

// The top-level window that a click on `widget` at `at` lands in, and the
// point in that window's coordinates.
QWindow* WindowUnder(QWidget* widget, QPoint& at) {
  if (at == QPoint(-1, -1)) at = widget->rect().center();
  QWidget* top = widget->window();
  at = widget->mapTo(top, at);
  if (!top->windowHandle()) {
    ADD_FAILURE() << "the widget has no window on screen";
    return nullptr;
  }
  return top->windowHandle();
}

QWindow* KeyboardWindow() {
  QWindow* window = QGuiApplication::focusWindow();
  if (!window) ADD_FAILURE() << "no window has the keyboard focus";
  return window;
}

Qt::Key KeyFor(QChar c) {
  if (c.isLetter() && c.unicode() < 128) return Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'));
  if (c.unicode() < 128) return QTest::asciiToKey(char(c.unicode()));
  return Qt::Key_unknown;
}

}  // namespace

bool ShowActive(QWidget* widget) {
  QWidget* top = widget->window();
  top->show();
  top->raise();
  top->activateWindow();
  return QTest::qWaitForWindowActive(top);
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  if (QWindow* window = KeyboardWindow()) QTest::keyClick(window, key, modifiers);
}

void Type(const QString& text) {
  for (const QChar c : text) {
    QWindow* window = KeyboardWindow();
    if (!window) return;
    const Qt::KeyboardModifiers modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::sendKeyEvent(QTest::Press, window, KeyFor(c), QString(c), modifiers);
    // The press may have moved the focus (a Tab typed, a pop-up closed).
    if (QWindow* now = QGuiApplication::focusWindow()) window = now;
    QTest::sendKeyEvent(QTest::Release, window, KeyFor(c), QString(c), modifiers);
  }
}

void Click(QWidget* widget, QPoint at, Qt::MouseButton button) {
  QWindow* window = WindowUnder(widget, at);
  if (!window) return;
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
  QWindow* window = WindowUnder(widget, at);
  if (!window) return;
  // As the window system reports it: press, release, a second press that is
  // the double click, release.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

void Wheel(QWidget* widget, int notches, QPoint at) {
  QWindow* window = WindowUnder(widget, at);
  if (!window) return;
  // As the window system hands a wheel turn to the window under the pointer.
  constexpr int kNotch = 120;
  QWheelEvent turn(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, notches * kNotch), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window, &turn);
}

QWidget* FocusWidget() { return QApplication::focusWidget(); }

namespace {

// Polls for a window that `found` names, other than `before` (the one up
// when armed), and runs `act` on it once; fails the test after `timeoutMs`.
void OnNextWindow(QWidget* up, const std::function<QWidget*()>& found, std::function<void(QWidget*)> act,
                  int timeoutMs, const char* what) {
  const QPointer<QWidget> before = up;
  auto* poll = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [=] {
    QWidget* window = found();
    if (window && window != before.data()) {
      poll->stop();
      poll->deleteLater();
      act(window);
      return;
    }
    if ((*waited += poll->interval()) >= timeoutMs) {
      poll->stop();
      poll->deleteLater();
      ADD_FAILURE() << "no " << what << " opened within " << timeoutMs << " ms";
    }
  });
  poll->start(10);
}

}  // namespace

void OnNextModal(std::function<void(QWidget* modal)> act, int timeoutMs) {
  const QPointer<QWidget> before = QApplication::activeModalWidget();
  const auto active = [before]() -> QWidget* {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == before.data() || !modal->isVisible()) return nullptr;
    const bool focused = modal->windowHandle() == QGuiApplication::focusWindow();
    // Offscreen, no window system hands the new window the focus.
    if (!focused && QGuiApplication::platformName() == QLatin1String("offscreen")) modal->activateWindow();
    return focused ? modal : nullptr;
  };
  OnNextWindow(before.data(), active, std::move(act), timeoutMs, "modal window");
}

void OnNextPopup(std::function<void(QWidget* popup)> act, int timeoutMs) {
  const auto shown = []() -> QWidget* {
    QWidget* popup = QApplication::activePopupWidget();
    return popup && popup->isVisible() ? popup : nullptr;
  };
  OnNextWindow(QApplication::activePopupWidget(), shown, std::move(act), timeoutMs, "pop-up");
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

}  // namespace vytest::user
