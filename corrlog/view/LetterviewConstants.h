// What several files of the correspondence-log window and the entry form
// share: the help of Letterview's messages and the style and colour of
// their bitmap buttons.
#pragma once

#include "win/windef.h"

// Messages are shown with help major 605 (the minor id is the message's).
inline constexpr int kMessageHelpMajor = 605;
// A bitmap button: a visible child and tab stop, drawn by its owner.
inline constexpr DWORD kBitmapButtonStyle = 0x5001000B;
// The colour of the buttons' bitmaps that is drawn transparent.
inline constexpr unsigned kTransparentMagenta = 0xFF00FF;
