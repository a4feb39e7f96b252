// What a user action waits for before it acts, so that a test's key or
// click lands where a person's would however busy the machine is.
//
// On a real X server the keyboard focus moves when the server says so, and
// Qt learns of it later, from the events the server sends.  After a pop-up
// closes, a window opens or a message box ends, Qt may for a while hold no
// focus window, or the old (now hidden) one, while the server already gives
// the keyboard to another.  A person's keys queue in the server and reach
// the window it names; a test's keys are handed to Qt's window at once.  So
// before each key the helpers ask the server where the keyboard is (a round
// trip, which also brings in every event it sent before) and wait until Qt
// agrees and that window is shown, active and not blocked by a modal one.
// A window that opens is on the screen before the window manager gives it
// the keyboard, and meanwhile the window that had the keyboard keeps it in
// the server's view and Qt's alike: so a key or a click also waits until
// each window shown has had the keyboard once.
// Offscreen, where no server decides, Qt's own view is the truth.
#pragma once

#include <string>

class QWidget;
class QWindow;

namespace vytest::user {

// A window as a failure names it: its title, class and object name
// ("\"Invalid Date\" (QMessageBox hqmMessageBox)"), or "no window".
std::string Describe(const QWidget* widget);
std::string Describe(const QWindow* window);

// How long a user action waits for the window it acts on before it fails
// the test (10 s unless set).  The helpers' own tests shorten it to see a
// failure quickly.
class Patience {
 public:
  explicit Patience(int milliseconds);
  ~Patience();
  Patience(const Patience&) = delete;
  Patience& operator=(const Patience&) = delete;
  static int Milliseconds();

 private:
  int previous_;
};

// Ends the watches for a modal window or pop-up (OnNextModal, OnNextPopup)
// that the running test armed and no window answered; each fails the test.
// Called as each test ends, so that no watch acts on what a test that has
// ended left behind.
void EndWatchesOfTheTest();

// Whether a watch for a modal window or pop-up is armed, or acting on the
// window it found: a window up meanwhile is one the test means to answer.
bool AWatchIsArmedOrActing();
// While it lives, a watch of the test's own counts as armed: one that
// answers the boxes that come as they come (plantedsaves.h).
class ArmedWatch {
 public:
  ArmedWatch();
  ~ArmedWatch();
  ArmedWatch(const ArmedWatch&) = delete;
  ArmedWatch& operator=(const ArmedWatch&) = delete;
};

namespace ready {

// The window that takes the next key, once it is ready: the open pop-up,
// else the window with the keyboard focus, which must be shown, active,
// the one the window system gives the keyboard, and not blocked by a modal
// window (the active modal window, or a window inside it, must have it).
// A window that the previous action opened is waited for until it is
// shown.  Null, and a failure of the test that says which window was
// expected and which had the focus, when none is ready in time.
QWindow* ForKey(const char* action);

// The top-level window of `widget` once the widget is shown, its window is
// on the screen and not blocked by a modal window; null, and a failure of
// the test naming the windows, when it is not in time.
QWindow* ForPointer(QWidget* widget, const char* action);

// Makes `window`, about to be pressed on, the active one, as a desktop
// does before the press reaches it, and waits until the program knows it
// is (and, on an X server, the server gives it the keyboard); nothing
// while a pop-up takes the pointer or for a window that takes no focus.
// False, and a failure naming the windows, when it is not in time.
bool ActivateForPress(QWindow* window, const char* action);

// Waits until `window`, which has the keyboard focus in the program's view,
// has it to stay: the X server gives it the keyboard, and the window
// manager has handled all it was asked before and left it there (see
// FocusSettling in readiness.cpp).  Quick while the focus has not moved
// since it was last found settled.  False, and a failure naming the
// windows, when it is not in time.
bool FocusSettledOn(QWindow* window, const char* action);

// Follows from now on the windows shown, so that an action waits for one
// that the window manager is yet to give the keyboard (on an X server a
// window comes on the screen before it gets the keyboard, and the window
// that had it keeps it meanwhile).  Called once, as the test program starts.
void WatchWindowsShown();

// Notes the windows shown and the focus after an action, so that the next
// one knows what the action opened or closed.
void NoteAfterAction();

}  // namespace ready
}  // namespace vytest::user
