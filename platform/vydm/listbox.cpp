#include "vydm/listbox.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

int vydmListBox::OpeningRow() const {
  const QString value = currentText();
  // A list's blank choice is no value: an empty field opens on the first item.
  if (value.isEmpty()) return 0;
  if (currentIndex() >= 0 && itemText(currentIndex()) == value) return currentIndex();
  return std::max(0, findText(value));
}

void vydmListBox::showPopup() {
  QComboBox::showPopup();
  if (count() == 0) return;
  // The box's own opening leaves an empty field's list on no item (Down then
  // skips the first), or on a blank choice at its end.
  const QModelIndex item = model()->index(OpeningRow(), modelColumn(), rootModelIndex());
  view()->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
  view()->scrollTo(item);
}
