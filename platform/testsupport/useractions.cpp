#include "useractions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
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
  if (QWindow* window = WindowUnder(widget, at)) QTest::mouseClick(window, button, Qt::NoModifier, at);
}

void DoubleClick(QWidget* widget, QPoint at) {
  QWindow* window = WindowUnder(widget, at);
  if (!window) return;
  // As the window system reports it: press, release, a second press that is
  // the double click, release.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

QWidget* FocusWidget() { return QApplication::focusWidget(); }

void OnNextModal(std::function<void(QWidget* modal)> act, int timeoutMs) {
  const QPointer<QWidget> before = QApplication::activeModalWidget();
  auto* poll = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    const bool shown = modal && modal != before.data() && modal->isVisible();
    const bool focused = shown && modal->windowHandle() == QGuiApplication::focusWindow();
    // Offscreen, no window system hands the new window the focus.
    if (shown && !focused && QGuiApplication::platformName() == QLatin1String("offscreen")) modal->activateWindow();
    if (focused) {
      poll->stop();
      poll->deleteLater();
      act(modal);
      return;
    }
    if ((*waited += poll->interval()) >= timeoutMs) {
      poll->stop();
      poll->deleteLater();
      ADD_FAILURE() << "no modal window opened within " << timeoutMs << " ms";
    }
  });
  poll->start(10);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

}  // namespace vytest::user
