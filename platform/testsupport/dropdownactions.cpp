/*
 * Picks an entry by driving the field that has the keyboard focus: open its list, wait until it
 * shows, click the entry, wait until it closes. Look-up fields are opened through their arrow
 * button and their table is found in the active popup; list boxes are opened by key and use their
 * own view. Failures are non-fatal, so the returned bool is what tells the caller to stop.
 */
#include "testsupport/dropdownactions.h"

#include "testsupport/useractions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vytest::user {

namespace {

// The table of the drop-down open now (null: none).
QTableView* DroppedTable() {
  QWidget* popup = QApplication::activePopupWidget();
  auto* table = popup ? popup->findChild<QTableView*>() : nullptr;
  return table && table->isVisible() ? table : nullptr;
}

}  // namespace

bool PickFromDropDown(const QString& text) {
  QWidget* field = FocusWidget();
  // The arrow is not part of the field but is found under the same parent window.
  auto* arrow = field && field->parentWidget() ? field->parentWidget()->findChild<QToolButton*>() : nullptr;
  if (!arrow) {
    ADD_FAILURE() << "the focus is in no field with a list arrow";
    return false;
  }
  Click(arrow);
  if (!WaitFor([] { return DroppedTable() != nullptr; })) {
    ADD_FAILURE() << "the list did not drop down";
    return false;
  }
  QTableView* list = DroppedTable();
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QModelIndex index = list->model()->index(row, 0);
    if (index.data().toString() != text) continue;
    Click(list->viewport(), list->visualRect(index).center());
    // Success means that the table closed; the field's new text is not compared here.
    return WaitFor([] { return DroppedTable() == nullptr; });
  }
  ADD_FAILURE() << "the list has no " << text.toStdString();
  return false;
}

bool PickFromListBox(const QString& text) {
  auto* box = qobject_cast<QComboBox*>(FocusWidget());
  // No list box and no such choice both end as -1, so one test covers them.
  const int row = box ? box->findText(text) : -1;
  if (row < 0) {
    ADD_FAILURE() << "the focus is in no list box offering " << text.toStdString();
    return false;
  }
  Key(Qt::Key_Down, Qt::AltModifier);
  if (!WaitFor([box] { return box->view()->isVisible(); })) {
    ADD_FAILURE() << "the list did not open";
    return false;
  }
  Click(box->view()->viewport(), box->view()->visualRect(box->model()->index(row, 0)).center());
  // Waits for the text as well as the closing, since a list can close without taking the choice.
  return WaitFor([box, text] { return !box->view()->isVisible() && box->currentText() == text; });
}

}  // namespace vytest::user
