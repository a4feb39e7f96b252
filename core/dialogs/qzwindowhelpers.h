// Small window helpers shared by the library's dialogs.
#pragma once

class CWnd;
class ccSizer;
class ccSizerFactory;

// The height of a separator line beside a label, in pixels.
inline constexpr int kSeparatorLineHeight = 2;

// Restores the first minimised window from the window up through its
// parents; nothing changes when none is minimised.
void RestoreIfMinimized(CWnd* window);
// Gives every static text of the parent that has no help id, and whose next
// sibling is a control with an id (not a static text), the help id
// (major << 16) | that control's id.
void SetStaticTextHelp(CWnd* parent, unsigned int major);
// A label band: a top spacer of 2, then the control centred vertically.
void LabelSizer(ccSizerFactory& factory, ccSizer* sizer, unsigned int controlId);
// A labelled separator line across the parent sizer: a short line on the
// left, the label as wide as its text, and a line over the rest.
void SeparatorSizer(CWnd* dialog, ccSizer* parent, unsigned int leftLine, unsigned int label, unsigned int rightLine);
// The layout of a pick list (dialog units): margins of 7, an optional band
// of `topBand` above, a column 60 wide on the right with OK, Cancel and
// Help (14 high, 4 apart), a gap of 4, and the list filling the rest.  The
// root sizer, laid out over the dialog's client area.
ccSizer* PickListSizer(CWnd* dialog, unsigned int listId, int topBand);
