// Keys a person types while the program is busy and shows no window to type
// in yet: they go through the X server to whichever window it gives the
// keyboard at that moment, and wait in the program's queue until it is
// free again.  Unlike the user actions (useractions.h) they wait for
// nothing and are handed to no window of the program's choosing: where
// they land is the program's own doing, as a person's typed ahead is.
#pragma once

#include <QString>
#include <Qt>

namespace vytest::user {

// Sends `text` (printable ASCII, '\t' for Tab and '\n' for Return), key by
// key, through the X server to the window that has the keyboard now, each
// key pressed with `modifiers` (Alt, Control, Shift) held: "n" with Alt is
// Alt+N.  The keys carry no time of their own (the server's "current
// time"), as if all were pressed at one moment: so are those of every call.
// False where there is no X server or a key or modifier has none on its
// keyboard; nothing is then sent.
[[nodiscard]] bool TypeAhead(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace vytest::user
