// A box (a window that asks or tells something and is answered by a key:
// a message box, or a window taken for one, as those shown with vyBoxFrame
// are, mfc/msgbox.h) is answered only by keys pressed once it is on the
// screen.  A key pressed before, at another window, can still reach it:
// read by a busy program once the box has the keyboard (Qt gives a key to
// the window that has the keyboard as the key is read), or sent on later
// by the hold of keys typed ahead (mfc/keysahead.h).  So on an X server
// every box, whatever opened it, notes when the server made it visible and
// the server's time at which the program asked for it, and a key the
// server sent before it was visible, or pressed before it was asked for,
// goes to no window while the box is up: neither to the box nor to a
// window it blocks.  A key the server sends to the box once it shows
// answers it as ever, however late the program reads it.  Elsewhere (no
// X server) nothing changes.
#pragma once

class QWidget;

// Takes `window` for a box; called before it shows.
void vyTakeAsBox(QWidget* window);
// Whether `window` is a box: a message box, or a window taken for one.
[[nodiscard]] bool vyIsBox(const QWidget* window);
