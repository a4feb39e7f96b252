/*
 * Turns a control into the set of closures that the drop-down checks run on. PartsOf finds the
 * control's class and picks how to ask whether it is open, what it holds, which rows it offers and
 * which row it is on. FormDropDown and CellDropDown then add how the control is reached and
 * whether it sits in a grid. The closures keep plain pointers and read the live control at each
 * call, so the control or grid must outlive the DropDownField made from it.
 */
#include "testsupport/controldropdowns.h"

#include "testsupport/useractions.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/customlist.h"
#include "vydm/dropdownlist.h"
#include "vydm/gridcontrols.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QScrollBar>
#include <QTableView>

namespace vytest::user {

namespace {

// What the table needs of a control besides how it is reached.
struct Parts {
  DropDownField::Kind kind = DropDownField::List;
  std::function<bool()> open;
  std::function<QString()> value;
  QWidget* edit = nullptr;  // clicked to reach it in a form
  // Left empty for a control without a list of rows, and the checks on rows are then skipped.
  std::function<QStringList()> rows = {};
  std::function<QString()> onRow = {};
  // True when taking a row adds it to the field's text, so that the field need only contain the
  // row rather than equal it.
  bool addsTheRow = false;
};

Parts ListBoxParts(QComboBox* box, bool closed) {
  const auto rows = [box] {
    QStringList texts;
    for (int row = 0; row < box->count(); ++row) texts << box->itemText(row);
    return texts;
  };
  // The row the open list shows as chosen: its current row, selected.
  const auto onRow = [box] {
    const QModelIndex current = box->view()->currentIndex();
    // A current row that is not selected does not count, as the user would see nothing
    // highlighted.
    const bool shown = current.isValid() && box->view()->selectionModel()->isSelected(current);
    return shown ? current.data().toString() : QString();
  };
  // A ClosedList is also expected to open with a plain Down key. An editable box is clicked on its
  // line edit; one that is not editable has none, so the box itself is clicked.
  return {closed ? DropDownField::ClosedList : DropDownField::List, [box] { return box->view()->isVisible(); },
          [box] { return box->currentText(); }, box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box,
          rows, onRow};
}

// A box of several lines whose keys open a list of choices instead, each
// taken added to what its line holds.
Parts ChoiceListParts(vydmMultiLineEditCombo* text) {
  QAbstractItemView* list = text->ChoiceList();
  const auto rows = [list] {
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row) texts << list->model()->index(row, 0).data().toString();
    return texts;
  };
  const auto onRow = [list] {
    const QModelIndex current = list->currentIndex();
    return current.isValid() && list->selectionModel()->isSelected(current) ? current.data().toString() : QString();
  };
  // The value is the whole line, which may hold several choices, hence the final true for
  // addsTheRow.
  return {DropDownField::List, [list] { return list->isVisible(); }, [text] { return text->Edit()->text(); },
          text->Edit(),       rows,                                 onRow,
          true};
}

// A look-up's list: its rows' texts in its display column, and its focus row.
Parts LookUpParts(vydmDBComboBox* combo) {
  // Does not check DropDown() for null, so both callers below do so before they use it.
  const auto displayed = [combo](int row) {
    vydmDataSource* list = combo->DropDown()->DataSource();
    return list->RowValue(row, list->IndexForColumn(combo->ImplControl()->DisplayColumn()));
  };
  const auto rows = [combo, displayed] {
    QStringList texts;
    // Without a drop-down the loop ends at once and the list of rows is empty.
    for (int row = 0; combo->DropDown() && row < combo->DropDown()->DataSource()->NumRows(); ++row)
      texts << displayed(row);
    return texts;
  };
  const auto onRow = [combo, displayed] {
    vydmDataSource* list = combo->DropDown() ? combo->DropDown()->DataSource() : nullptr;
    return list && list->HasFocusRow() ? displayed(list->FocusRow()) : QString();
  };
  return {combo->IsClosedList() ? DropDownField::ClosedList : DropDownField::List,
          [combo] { return combo->IsDroppedDown(); }, [combo] { return combo->CtrlValue(); }, combo->Edit(), rows,
          onRow};
}

Parts PartsOf(CWnd* control) {
  if (auto* combo = dynamic_cast<vydmDBComboBox*>(control)) return LookUpParts(combo);
  if (auto* date = dynamic_cast<vydmCalendarCombo*>(control)) {
    // The day the open calendar is on, as the field shows a day.
    const auto onDay = [date] {
      // The selected date goes through vyDate so that its text can be compared with the field's
      // own; a closed calendar gives empty text.
      return date->IsDroppedDown() ? vyDate::FromQDate(date->Calendar()->selectedDate()).Format() : QString();
    };
    return {DropDownField::Calendar, [date] { return date->IsDroppedDown(); }, [date] { return date->Text(); },
            date->Edit(),           {},                                     onDay};
  }
  if (auto* text = dynamic_cast<vydmMultiLineEditCombo*>(control)) {
    // Only a box with a choice list has rows to check. Without one it is a Box, for which the
    // checks end after opening and closing.
    if (text->ChoiceList()) return ChoiceListParts(text);
    return {DropDownField::Box, [text] { return text->IsDroppedDown(); }, [text] { return text->Text(); },
            text->Edit()};
  }
  if (auto* list = dynamic_cast<vydmCustomListDropdownCtrl*>(control)) {
    return ListBoxParts(list->ImplWindow(), list->IsClosedList());
  }
  if (auto* list = dynamic_cast<vydmDropDownList*>(control)) {
    Parts parts = ListBoxParts(list->ImplWindow(), !list->AllowsTyping());
    // Replaces the combo box's current text with the text the control itself reports.
    parts.value = [list] { return list->Text(); };
    return parts;
  }
  ADD_FAILURE() << "no control of a drop-down";
  return {DropDownField::List, [] { return false; }, [] { return QString(); }, nullptr};
}

bool HoldsFocus(CWnd* control) {
  QWidget* window = control ? control->GetSafeHwnd() : nullptr;
  QWidget* focus = FocusWidget();
  // The focus is often on a child, such as the line edit inside a combo, so a descendant of the
  // control's window counts too.
  return window && focus && window->isVisible() && (focus == window || window->isAncestorOf(focus));
}

// Scrolls the view across with its scroll bar's arrows, as a person does,
// until the cell shows whole.
void ScrollByHandTo(QTableView* view, const QModelIndex& cell) {
  QScrollBar* bar = view->horizontalScrollBar();
  // Half the bar's height is taken as the distance of an arrow's middle from the bar's end.
  const int arrow = bar->height() / 2;
  for (int click = 0; click < 100; ++click) {
    const QRect shown = view->visualRect(cell);
    // The rectangle is in viewport coordinates. With a viewport 300 wide, a cell from 280 to 359
    // fails the right-hand test, so the right arrow is clicked; on a bar 300 by 16 that is at
    // (292, 8).
    if (shown.left() >= 0 && shown.right() < view->viewport()->width()) return;
    Click(bar, QPoint(shown.left() < 0 ? arrow : bar->width() - arrow, arrow));
  }
  // The limit of 100 clicks turns a cell that never shows whole into a failure instead of an
  // endless loop.
  ADD_FAILURE() << "the cell does not come into view";
}

}  // namespace

DropDownField FormDropDown(CWnd* control, const QString& name) {
  const Parts parts = PartsOf(control);
  QWidget* edit = parts.edit;
  // The values follow the member order of DropDownField. The false marks a field outside a grid,
  // for which the checks end once Return has taken a row.
  return {name,        parts.kind, [edit] { Click(edit); }, [control] { return HoldsFocus(control); }, parts.open,
          parts.value, false,      Qt::Key_Down,           parts.rows,                                  parts.onRow,
          parts.addsTheRow};
}

DropDownField CellDropDown(vydmGridWnd* grid, const QString& columnId) {
  const int column = grid->GridColFromLabel(columnId);
  CWnd* control = grid->ColumnControl(column);
  const Parts parts = PartsOf(control);
  // The focus row is looked up when the cell is reached, not when the field is described, so the
  // grid may move in between.
  const auto reach = [grid, column, control] {
    // A click on the active cell's editor would act on it (a list box opens).
    if (grid->ActiveColumn() == column && HoldsFocus(control)) return;
    QTableView* view = grid->ImplWindow();
    const int row = grid->DataSource()->HasFocusRow() ? grid->DataSource()->FocusRow() : 0;
    const QModelIndex cell = view->model()->index(row, column);
    ScrollByHandTo(view, cell);
    // The cell's rectangle is asked for after the scrolling, which moves it.
    Click(view->viewport(), view->visualRect(cell).center());
  };
  return {grid->ColumnLabel(column), parts.kind, reach, [control] { return HoldsFocus(control); },
          parts.open,
          parts.value,
          true,
          Qt::Key_Down,
          parts.rows,
          parts.onRow,
          parts.addsTheRow};
}

}  // namespace vytest::user
