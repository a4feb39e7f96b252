// Choosing a row in a find window as a user does: the beginning of what is
// looked for typed into its field, which narrows its list, and the row
// taken by Return, by a click on it and OK, or by a double click on it.
#pragma once

#include <QString>

class QWidget;

namespace vytest::user {

enum class FindChoice { Return, OK, DoubleClick };

// How a row is taken, for the trace of a case ("Return", "OK", "a double
// click").
const char* FindChoiceName(FindChoice how);

// In the find window `find`, whose field has the keys, types `typed`,
// waits until its list's first row reads `row` in its first column and
// takes that row `how`; then waits for the window to close.  False, and a
// failure naming what was missing, when the list shows no such row (the
// window is then cancelled) or the window stays open.
[[nodiscard]] bool ChooseInFindWindow(QWidget* find, const QString& typed, const QString& row, FindChoice how);

}  // namespace vytest::user
