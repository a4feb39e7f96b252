// Keys a person types while the program is busy and shows no window to type
// in yet: they go through the X server to whichever window it gives the
// keyboard at that moment, and wait in the program's queue until it is
// free again.  Unlike the user actions (useractions.h) they wait for
// nothing and are handed to no window of the program's choosing: where
// they land is the program's own doing, as a person's typed ahead is.
#pragma once

#include <QString>
#include <QtGlobal>
#include <Qt>

class QWidget;
class QWindow;

namespace vytest::user {

// Sends `text` (printable ASCII, '\t' for Tab and '\n' for Return), key by
// key, through the X server to the window that has the keyboard now, each
// key pressed with `modifiers` (Alt, Control, Shift) held: "n" with Alt is
// Alt+N.  The keys carry no time of their own (the server's "current
// time"), as if all were pressed at one moment: so are those of every call.
// False where there is no X server or a key or modifier has none on its
// keyboard; nothing is then sent.
[[nodiscard]] bool TypeAhead(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The same, the keys stamped as pressed at `pressedAt` on the server's
// clock (ServerTimeNow): a key the server sent long before the program
// reads it, as a key held and handed on comes to a window.
[[nodiscard]] bool TypeAheadPressedAt(const QString& text, quint32 pressedAt);
// The X server's time now; 0 where there is no X server.
[[nodiscard]] quint32 ServerTimeNow();

// At `box`, a window that answers Return and has the keyboard: a Return
// pressed at `pressedAt` (ServerTimeNow before the box was asked for),
// then an "x", which answers nothing, typed now.  Waits until the program
// read the "x" or `box` is gone; whether `box` is still up, as it is when
// the Return pressed before it showed was no answer to it.  False too where
// there is no X server.
[[nodiscard]] bool StillUpAfterAReturnPressedAt(const QWidget* box, quint32 pressedAt);

// What a person sees the window system do meanwhile, and does there: the
// program handles none of its events while these wait, and comes to all of
// it later, in the order it happened.  Each waits at most the user actions'
// patience (readiness.h); false where there is no X server or it did not
// happen in that time.
//
// Waits until the X server gives the keyboard to `window`, a window of the
// program's on the screen (the requests the program made so far, a window
// shown, are sent first).
[[nodiscard]] bool WaitAtTheServerForKeyboardOn(const QWindow* window);
// Asks the window manager to give `window` the keyboard, as a person's
// click on it does, and waits until the X server gave it.
[[nodiscard]] bool GoAtTheServerTo(const QWindow* window);

}  // namespace vytest::user
