// The keyboard of an open pop-up (a field's drop-down, a menu).  On X a
// pop-up takes the keyboard with a grab, and the server tells the window
// that had it that it lost it and the pop-up that it has it, both at once.
// This Qt (6.4) takes the first for the program losing the keyboard unless
// it reads the second within a moment; a busy program may read it later,
// and then deactivates itself and closes every pop-up, the one just opened
// with it: the key that opened the drop-down seems to go nowhere.
// Installed on the application once, where the program starts, the guard
// passes over the word of a grab that took the keyboard while one of the
// program's own pop-ups is open: that grab is the pop-up's (another
// program's grab fails while it holds), and the keyboard stays with the
// program.  Elsewhere than on X it does nothing.
#pragma once

// Installs the guard on the application (once; later calls do nothing).
void vyInstallPopupGrabGuard();
