// Acting on windows as a user does: keys go to the window that has the
// keyboard focus and clicks to the window under the pointer, both through
// the window system's event path, so that focus, shortcuts, default buttons,
// modal blocking and pop-ups behave as they do at a desktop.  A test that
// calls a widget's members instead cannot see a key that lands in the wrong
// widget or a pop-up that never closes.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

class QWidget;
class QWindow;

namespace vytest::user {

// Shows the window of `widget`, asks for it to be activated and waits until
// the window system made it the active window; false when it never did.
[[nodiscard]] bool ShowActive(QWidget* widget);

// Presses and releases `key` in the window that has the keyboard focus.
// Fails the test (and sends nothing) when no window has it.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text` key by key into the window that has the keyboard focus.
void Type(const QString& text);

// A left click (or a double click) at `at` in `widget`'s own coordinates;
// the default is the widget's centre.  The click goes to the top-level
// window as the pointer would, so a pop-up open elsewhere sees it as a
// click outside it.
void Click(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
void DoubleClick(QWidget* widget, QPoint at = QPoint(-1, -1));
// Turns the mouse wheel over `widget` at `at` by whole notches: positive
// away from the user (the view scrolls up), negative towards.
void Wheel(QWidget* widget, int notches, QPoint at = QPoint(-1, -1));

// The widget that has the keyboard focus now (nullptr when none).
QWidget* FocusWidget();

// Runs `act` on the next modal window that opens (a dialog or message box
// shown with exec() during what the test does next), once it is active.
// Fails the test when none opens within `timeoutMs` of being armed.
void OnNextModal(std::function<void(QWidget* modal)> act, int timeoutMs = 5000);

// Runs `act` on the next pop-up that opens (a context menu shown with
// exec() during what the test does next), once it is shown.  Fails the
// test when none opens within `timeoutMs` of being armed.
void OnNextPopup(std::function<void(QWidget* popup)> act, int timeoutMs = 5000);

// Lets the event loop run until `done` or `timeoutMs` pass; `done`'s answer.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000);

}  // namespace vytest::user
