// The box of a field that offers a list of texts (vydmDropDownList,
// vydmCustomListDropdownCtrl).  Its list opens on the field's value, or on
// its first item when the field is empty or shows a text the list does not
// hold (a field's default, kept out of its list), with that item
// highlighted: Down goes on from there to the next item, and Return takes
// the item the keys reached.
#pragma once

#include <QComboBox>

class vydmListBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override;
  // The item the list opens on (0 for an empty list).
  int OpeningRow() const;
};
