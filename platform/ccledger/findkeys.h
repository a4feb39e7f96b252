// The keys of ccLedger's windows that find a row (beside scrolldialog.h's
// Enter-moves-like-Tab of its other dialogs).
#pragma once

#include "mfc/afxframe.h"

// Whether a message is a key-down of Enter that a window which finds a row
// takes as its OK: one on any control but a push button (which Enter
// presses), so that Enter takes the row chosen at once.
bool IsReturnThatChooses(const MSG* message);
