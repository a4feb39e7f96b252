// The keys of a field's drop-down, the same in every field of the program
// that has one (a list, a calendar, a box of several lines): Alt+Down,
// Alt+Up and F4 open it and close it again, and Down opens the list of a
// field that takes no typing (a closed list), where it would otherwise
// change the value unseen.  In the open drop-down its own keys move and
// choose (Up, Down, Return); Escape, F4, Alt+Up and Alt+Down close it and
// leave the field's value as it was.  Return in an open list, a look-up's
// or a plain one's, takes the item it is on and then is the field's Return:
// the window does with it what it does with Return in that field (a form
// that reads Return as Tab moves on to the next field).
#pragma once

#include "mfc/datafailure.h"

#include <QObject>

#include <functional>
#include <memory>

class QComboBox;
class QKeyEvent;
class QWidget;

enum class vydmDropKey {
  None,
  Toggle,  // opens a closed drop-down, closes an open one
  Open,    // opens a closed list (Down)
};
// What a key pressed in a field (not in its open drop-down) does to the
// drop-down.
vydmDropKey vydmDropDownKey(const QKeyEvent& key, bool closedList);
// Whether a key pressed in an open drop-down closes it without taking
// anything from it.
bool vydmClosesDropDown(const QKeyEvent& key);
// Whether a key pressed in an open list takes the item it is on (Return).
bool vydmTakesFromList(const QKeyEvent& key);
// After Return took an item from a field's open list: the field gets the
// Return, as if pressed in it, so that the field's window does with it what
// it does with every Return there.  A grid's cell keeps the keys: its grid
// moves on by keys of its own.
void vydmPassOnReturn(QWidget* field);

// Opens and closes a field's drop-down on the keys above: installed on the
// window that takes the field's keys (its edit, or the list box itself).
class vydmDropDownOpener : public vyGuardedEventFilter {
 public:
  struct Field {
    std::function<bool()> isOpen;
    std::function<void(bool open)> drop;
    // Whether the field takes no typing (Down then opens its list); none:
    // a field that takes typing.
    std::function<bool()> closedList;
  };
  explicit vydmDropDownOpener(Field field) : field_(std::move(field)) {}

 protected:
  bool Filter(QObject* watched, QEvent* event) override;

 private:
  Field field_;
};

// Gives a list box (a QComboBox, whose own keys open its list on Alt+Down
// and F4 but change its value on Alt+Up, and on Down in a closed list) the
// keys above, in the box and in its open list.  The box does not own the
// watch: keep it as long as the box.
std::unique_ptr<QObject> vydmWatchListBoxKeys(QComboBox* box, std::function<bool()> closedList);
