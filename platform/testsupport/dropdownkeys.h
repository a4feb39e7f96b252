// The keys of a field's drop-down as a person uses them, checked the same
// way in every field that has one, in a form and in a grid cell: Alt+Down,
// F4 (and Down in a list that takes no typing) open it; Escape, F4 and
// Alt+Up close it with the field's value as it was and the keys still in
// the field; a list opens on the field's value (or its first row); in a
// list or a calendar Down moves and Return takes what it reached.  Each
// step is a user action (useractions.h); a failure names the field and the
// key.
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>

namespace vytest::user {

struct DropDownField {
  enum Kind {
    List,        // a list that takes typing as well: Down moves and Return takes the row
    ClosedList,  // a list that takes no typing: Down opens it as well
    Calendar,    // a calendar: Down moves a week on, Return takes the day
    Box,         // a box of several lines: it edits the value itself
  };
  QString name;
  Kind kind = List;
  // Puts the keyboard focus in the field (a click on it or its cell); it
  // must leave the field's drop-down closed.
  std::function<void()> reach;
  // Whether the keyboard focus is in the field (its drop-down closed).
  std::function<bool()> focused;
  std::function<bool()> open;
  // What the field holds.
  std::function<QString()> value;
  // A grid cell: after a choice the cell keeps the keys, and a second
  // Escape takes back the cell's edit.
  bool inGridCell = false;
  // The key that moves from the field's value to another choice in the
  // open drop-down (Up where the value is the list's last).
  Qt::Key move = Qt::Key_Down;
  // A list's rows as its open drop-down shows them, in order, and the row
  // it is on (highlighted; "" when on none); none for a calendar or a box.
  std::function<QStringList()> rows = {};
  // The row the open list is on, or the day the open calendar is on as the
  // field shows a day; none for a box.
  std::function<QString()> onRow = {};
  // A list whose Return adds the row taken to what the field holds (a
  // field of several contacts), rather than putting it in its place.
  bool addsTheRow = false;
};

// Runs the checks above on a field whose drop-down offers another choice
// than the one the field holds (after it, or before it with `move` Up).  A
// list (whose rows are known) opens on the field's value, or on its first
// row when the field is empty or holds a text the list does not; `move`
// goes one row from there and Return takes that row.  Leaves the field
// holding what it held, except a form's list, which keeps the choice taken.
void ExpectDropDownKeys(const DropDownField& field);

}  // namespace vytest::user
