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

// Starts following which window is active, once per application; each
// window of the framework does so as it is made.
void vyFollowActivations();
