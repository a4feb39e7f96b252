// Small window helpers shared by the library's dialogs.
#pragma once

class CWnd;

// Restores the first minimised window from the window up through its
// parents; nothing changes when none is minimised.
void RestoreIfMinimized(CWnd* window);
// Gives every static text of the parent that has no help id, and whose next
// sibling is a control with an id (not a static text), the help id
// (major << 16) | that control's id.
void SetStaticTextHelp(CWnd* parent, unsigned int major);
