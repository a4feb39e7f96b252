// The drop-down of a control of the window library (a look-up combo, a
// calendar, a list box, a text of several lines) as the drop-down table
// (dropdownkeys.h) takes it, in a form and in a grid cell, so that every
// window's test runs the same checks over its own fields and cells.
#pragma once

#include "testsupport/dropdownkeys.h"

#include <QString>

class CWnd;
class vydmGridWnd;

namespace vytest::user {

// A field of a form, reached with a click on its edit.
DropDownField FormDropDown(CWnd* control, const QString& name);
// The cell of a column (the source's column id) on the grid's focus row
// (its first row when none), reached with a click on the cell, the view
// scrolled to it by hand first.  What the cell holds is what its editor
// shows (an editor may store what it shows only as the cell is left).
DropDownField CellDropDown(vydmGridWnd* grid, const QString& columnId);

}  // namespace vytest::user
