#include "testsupport/dropdownkeys.h"

#include "testsupport/readiness.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vytest::user {

namespace {

struct Press {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  void operator()() const { Key(key, modifiers); }
};

const Press kAltDown{"Alt+Down", Qt::Key_Down, Qt::AltModifier};
const Press kAltUp{"Alt+Up", Qt::Key_Up, Qt::AltModifier};
const Press kF4{"F4", Qt::Key_F4, Qt::NoModifier};
const Press kDown{"Down", Qt::Key_Down, Qt::NoModifier};
const Press kEscape{"Escape", Qt::Key_Escape, Qt::NoModifier};
const Press kReturn{"Return", Qt::Key_Return, Qt::NoModifier};

// Opens the field's drop-down with a key; false (a failure) when it stays
// closed.
bool OpenWith(const DropDownField& field, const Press& press) {
  press();
  if (WaitFor(field.open)) return true;
  ADD_FAILURE() << press.name << " does not open the drop-down of " << field.name.toStdString();
  return false;
}

// Closes the open drop-down with a key: the value is as it was and the keys
// are in the field again.
bool CloseWith(const DropDownField& field, const Press& press, const QString& before, const char* after) {
  press();
  if (!WaitFor([&field] { return !field.open(); })) {
    ADD_FAILURE() << press.name << " (after " << after << ") does not close the drop-down of "
                  << field.name.toStdString();
    return false;
  }
  EXPECT_EQ(field.value(), before) << press.name << " after " << after << " changed the field";
  EXPECT_TRUE(WaitFor(field.focused)) << "after " << press.name << " the keys are not in the field but in "
                                      << Describe(FocusWidget());
  return true;
}

// The row a list opens on: the field's value's, or its first when the
// field is empty or holds a text the list does not.
QString OpeningRow(const QStringList& rows, const QString& value) {
  if (!value.isEmpty() && rows.contains(value)) return value;
  return rows.isEmpty() ? QString() : rows.first();
}

// A list the field opened is on its opening row; what it is on (nothing
// for a field that is no list).
QString ExpectOnOpeningRow(const DropDownField& field, const QString& value, const char* opened) {
  if (!field.rows || !field.onRow) return {};
  const QString expected = OpeningRow(field.rows(), value);
  EXPECT_TRUE(WaitFor([&] { return field.onRow() == expected; }))
      << opened << " opened the list on \"" << field.onRow().toStdString() << "\", not on \""
      << expected.toStdString() << "\" (the field holds \"" << value.toStdString() << "\")";
  return field.onRow();
}

// The row one key away from `from` in the list (the list's end stays).
QString RowBeside(const QStringList& rows, const QString& from, Qt::Key move) {
  const qsizetype at = rows.indexOf(from);
  if (at < 0) return from;
  const qsizetype next = std::clamp<qsizetype>(at + (move == Qt::Key_Up ? -1 : 1), 0, rows.size() - 1);
  return rows[next];
}

}  // namespace

namespace {

void CheckKeys(const DropDownField& field) {
  field.reach();
  if (!WaitFor(field.focused)) {
    ADD_FAILURE() << "the keys do not reach " << field.name.toStdString();
    return;
  }
  const QString before = field.value();
  std::vector<Press> opening{kAltDown, kF4};
  if (field.kind == DropDownField::ClosedList) opening.push_back(kDown);
  for (const Press& press : opening) {
    if (!OpenWith(field, press)) return;
    (void)ExpectOnOpeningRow(field, before, press.name);
    if (!CloseWith(field, kEscape, before, press.name)) return;
  }
  for (const Press& press : {kF4, kAltUp, kAltDown}) {
    if (!OpenWith(field, kAltDown) || !CloseWith(field, press, before, kAltDown.name)) return;
  }
  if (field.kind == DropDownField::Box) return;

  // Moving in the list and leaving it with Escape changes nothing; Return
  // takes what the keys reached.
  const Press move{field.move == Qt::Key_Up ? "Up" : "Down", field.move, Qt::NoModifier};
  if (!OpenWith(field, kAltDown)) return;
  move();
  if (!CloseWith(field, kEscape, before, move.name)) return;
  if (!OpenWith(field, kF4)) return;
  const QString opened = ExpectOnOpeningRow(field, before, kF4.name);
  const QStringList rows = field.rows ? field.rows() : QStringList();
  move();
  const QString reached = field.onRow ? field.onRow() : QString();
  kReturn();
  EXPECT_TRUE(WaitFor([&field] { return !field.open(); })) << "Return does not close the drop-down";
  EXPECT_NE(field.value(), before) << "Return after " << move.name << " took nothing";
  if (field.kind == DropDownField::Calendar && field.onRow) {
    EXPECT_EQ(field.value(), reached) << "Return took another day than the one " << move.name << " reached";
  }
  if (field.rows) {
    const QString row = RowBeside(rows, opened, field.move);
    const QString value = field.value();
    EXPECT_TRUE(field.addsTheRow ? value.contains(row) : value == row)
        << move.name << " from \"" << opened.toStdString() << "\" and Return took \"" << value.toStdString()
        << "\", not \"" << row.toStdString() << "\"";
  }
  if (!field.inGridCell) return;
  // The cell keeps the keys: Escape now takes back its edit.
  ASSERT_TRUE(WaitFor(field.focused)) << "after the choice the keys are not in the cell";
  kEscape();
  EXPECT_EQ(field.value(), before) << "a second Escape did not take back the cell's edit";
}

}  // namespace

void ExpectDropDownKeys(const DropDownField& field) {
  SCOPED_TRACE(field.name.toStdString());
  CheckKeys(field);
  // A drop-down a failure left open takes no click meant for the next field.
  if (field.open()) kEscape();
}

}  // namespace vytest::user
