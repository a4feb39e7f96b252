// Acting on windows as a user does: keys go to the window that has the
// keyboard focus and clicks to the window under the pointer, both through
// the window system's event path, so that focus, shortcuts, default buttons,
// modal blocking and pop-ups behave as they do at a desktop.  A test that
// calls a widget's members instead cannot see a key that lands in the wrong
// widget or a pop-up that never closes.
//
// Every action first waits, however busy the machine, until what it acts on
// is ready (readiness.h): a key until the window that takes it is shown,
// active, the one the window system gives the keyboard and not blocked by a
// modal window, and until a window the previous action opened is shown; a
// click until its window is on the screen and takes input; both until each
// window shown has had the keyboard, which the window manager gives it only
// after it is on the screen.  An action that
// finds nothing ready fails the test and names the window it expected and
// the one that had the focus.  Tests therefore need no waits of their own
// before they act, only for what their actions bring about.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <Qt>

#include <functional>

class QAbstractButton;
class QWidget;
class QWindow;

namespace vytest::user {

// Shows the window of `widget`, asks for it to be activated and waits until
// the window system made it the active window and the window manager has
// left it the keyboard (ready::FocusSettledOn); false when it did not
// within the actions' patience.
[[nodiscard]] bool ShowActive(QWidget* widget);

// Sizes the top-level window of `widget` (its inside, without the window
// manager's frame) to `size`, as a person's drag of its edge does, and waits
// until the window system has it at that size: the program sizes its
// widgets at once, but the screen shows the window at its old size, and
// what the program paints meanwhile beyond it is lost, until the window
// manager granted the size.  False, and a failure naming the size the
// window system last gave, when it did not within the actions' patience.
[[nodiscard]] bool Resize(QWidget* widget, QSize size);

// Presses and releases `key` in the window that has the keyboard focus
// (the open pop-up takes it first).  Fails the test (and sends nothing)
// when no window is ready for it.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text` key by key into the window that has the keyboard focus.
void Type(const QString& text);

// A left click (or a double click) at `at` in `widget`'s own coordinates;
// the default is the widget's centre.  The click goes to the top-level
// window as the pointer would, so a pop-up open elsewhere sees it as a
// click outside it, and a window clicked becomes the active one, as the
// window system makes it.
void Click(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
void DoubleClick(QWidget* widget, QPoint at = QPoint(-1, -1));
// Turns the mouse wheel over `widget` at `at` by whole notches: positive
// away from the user (the view scrolls up), negative towards.
void Wheel(QWidget* widget, int notches, QPoint at = QPoint(-1, -1));

// The widget that has the keyboard focus now (nullptr when none).
QWidget* FocusWidget();

// The visible button inside `window` whose text, without its access-key
// mark ("&"), is `text`; null when there is none.
QAbstractButton* ButtonNamed(QWidget* window, const QString& text);
// Clicks that button as a user does.  Fails the test, naming the window and
// the buttons it shows, when it has no such button.
void ClickButton(QWidget* window, const QString& text);

// Runs `act` on the next modal window that opens (a dialog or message box
// shown with exec() during what the test does next), once it is active.
// Fails the test when none opens within `timeoutMs` of being armed (by
// default the patience of the user actions, as for OnNextModalThat and
// OnNextPopup).
void OnNextModal(std::function<void(QWidget* modal)> act, int timeoutMs = -1);
// Runs `act` on the first modal window that opens and that `is` accepts,
// once it is active; others are passed over, so that watches for windows
// that open one after another can be armed together.  Fails the test when
// none opens within `timeoutMs`.
void OnNextModalThat(std::function<bool(QWidget* modal)> is, std::function<void(QWidget* modal)> act,
                     int timeoutMs = -1);
// Runs `open` (a call that returns once the modal window it opens closed,
// as exec() and DoModal() do) and `act` on that window once it is active.
// False, and a failure, when `open` opened none; nothing acts after `open`
// returned.
bool RunModal(const std::function<void()>& open, std::function<void(QWidget* modal)> act, int timeoutMs = 15000);

// What a modal window showed when it was answered: its title and, for a
// message box, its text and informative text; `shown` counts the answers.
struct ModalSeen {
  int shown = 0;
  QString title;
  QString text;
  QString details;
};
// Answers the next modal window once it is active: with a click on its
// button `button`, or with the key `key`.  `seen` (when given) gets what it
// showed, and `screenshot` (when given) names a picture of it saved as
// vytest::SaveScreenshot saves one.
void AnswerNextModal(const QString& button, ModalSeen* seen = nullptr, const QString& screenshot = QString());
void AnswerNextModal(Qt::Key key, ModalSeen* seen = nullptr, const QString& screenshot = QString());

// Waits until no modal window is open; false, and a failure naming the one
// still open, when one is after `timeoutMs`.
[[nodiscard]] bool WaitForNoModal(int timeoutMs = 15000);

// Runs `act` on the next pop-up that opens (a context menu shown with
// exec() during what the test does next), once it is shown.  Fails the
// test when none opens within `timeoutMs` of being armed.
void OnNextPopup(std::function<void(QWidget* popup)> act, int timeoutMs = -1);

// The visible top-level window titled `title` once it is on the screen;
// null, and a failure naming the windows shown, when none is within
// `timeoutMs`.
QWidget* WaitForWindow(const QString& title, int timeoutMs = 15000);

// The width a window needs to show its whole title: the title bar's bold
// text beside its icon and three buttons.
int TitleBarWidthNeeded(const QWidget* window);

// Lets the event loop run until `done`, or until `timeoutMs` pass (by
// default the patience of the user actions, 10 s unless set); `done`'s
// answer.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = -1);

}  // namespace vytest::user
