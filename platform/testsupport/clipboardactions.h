// Pasting as a user does, for the tests of what an editor takes from the
// clipboard: every way to paste, after a copy with nothing selected, from a
// clipboard that holds nothing.
#pragma once

#include <QString>

class QWidget;

namespace vytest::user {

// What an editor shows: a line's, a text box's, a spin box's or a combo's
// text; "(no editor)" for any other window.
QString EditorText(const QWidget* editor);

// Empties the clipboard and the window system's selection, then, in
// `editor` (which has the keyboard focus and nothing selected), copies with
// Ctrl+C, which copies nothing, and pastes every way a user can: Ctrl+V,
// Shift+Insert and a click of the middle button.
void PasteFromAnEmptyClipboard(QWidget* editor);

}  // namespace vytest::user
