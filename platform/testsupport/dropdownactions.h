// Picking from the drop-down list of the field being edited as a user
// does: the list dropped from the arrow beside the field and its row (or
// choice) clicked.  For look-up fields that drop a table of rows, and for
// list boxes.
#pragma once

#include <QString>

namespace vytest::user {

// Drops the table of the look-up field that has the keyboard focus from the
// arrow beside it and clicks its row whose first column reads `text`;
// false, and a failure naming what was missing, when there is no arrow,
// no table drops down or no row reads so.
[[nodiscard]] bool PickFromDropDown(const QString& text);
// Opens the list of the list box that has the keyboard focus (Alt+Down)
// and clicks its choice `text`; false, and a failure, when it has none.
[[nodiscard]] bool PickFromListBox(const QString& text);

}  // namespace vytest::user
