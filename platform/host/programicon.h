// The program's icon: icon 1 of the host program, the application icon of
// every window it shows.
#pragma once

#include "mfc/icons.h"

// Registers the icon (once) and makes it the icon of every window of the
// program that has none of its own: the desktop, the task windows, the
// suite's dialogs and the boxes shown before the desktop opens.  The icon.
HICON UseProgramIcon();
