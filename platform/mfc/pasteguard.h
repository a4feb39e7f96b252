// The guard of every editor's paste.  This Qt (6.4, as Debian ships it)
// crashes when a text edit pastes from a clipboard that holds no format at
// all, as the X clipboard does that nobody owns (before any copy, or after a
// copy with nothing selected, which copies nothing): the edit reads the
// first of none.  Installed on the application once, where the program
// starts, the guard lets a paste reach an editor (line, plain and rich text
// edits, and the edits inside spin boxes, date editors, combos and grids,
// whoever made them) only when the clipboard holds text: a paste key
// (Ctrl+V, Shift+Insert, ...), the middle button's paste of the X selection
// and the Paste of an editor's own context menu then do nothing.
#pragma once

class QWidget;

// Installs the guard on the application (once; later calls do nothing).
void vyInstallPasteGuard();

// Whether a paste in `widget` would insert into an editor: an editor that
// is not read-only, its viewport, or a spin box or an editable combo that
// hands its keys to its edit.  A read-only editor pastes nothing; its keys
// pass, so that it may say it is read-only.
bool vyTakesPaste(const QWidget* widget);
