// The window that a new dialog, message box or pop-up belongs to when its
// caller names none: the window the person is working in.  Owned by it, the
// new window opens over it, takes its icon, and when it closes the window
// manager gives the keyboard back to it.
//
// Qt's active window is not enough: under a window manager it is none for a
// moment after a box closes (until the manager has given the keyboard to
// the next window), so a dialog opened right after one closed would have no
// owner, or be given to the desktop.  The window last active that is still
// shown stands in meanwhile, as the thread's active window does on the
// system the suite was made for.
#pragma once

class QWidget;

// The active window (the modal one while a modal window blocks it), else
// the window that was active last and is still shown; null when no window
// of the program is shown or there are no windows.
QWidget* vyDialogOwner();

// Whether the top-level window `window` has been made active since it was
// last shown.  One not yet active waits for the window manager, which gives
// it the keyboard as it maps it.
bool vyActiveSinceShown(const QWidget* window);

// Asks the window manager to give the shown top-level window `window` the
// keyboard, as a focus put in it or a window brought forward does, where
// that takes nothing from where the person went: only a window that has been
// active since it was shown, while no other shown window of the program has
// the keyboard.  A window just shown gets the keyboard from the window
// manager as it maps it; a request of the program's too goes out only once
// the program read that the window is on the screen, which on a busy machine
// is after the person typed in it and went on to another window, and would
// take the keyboard back from there.
void vyAskForTheKeyboard(QWidget* window);

// Starts following which window is active, once per application; each
// window of the framework does so as it is made.
void vyFollowActivations();
