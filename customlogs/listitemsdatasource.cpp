/*
 * Keeps a list of texts as grid rows, with an optional empty row at the end that is not counted as
 * an item. Whether a row is that automatic one follows from its position and a flag, not from a
 * mark on the row, so code that adds or removes rows must keep it last. Text being typed is held
 * apart from the rows as a new value of the focus row until SetRowText stores it or
 * DropPendingEdit discards it. Changes to the rows end in a notice to the listeners.
 */
#include "customlogs/listitemsdatasource.h"

namespace {
const int kItemColumn = 0;
}

ListItemsDataSource::ListItemsDataSource()
    : vydmStringMemDataSource(0, {QStringLiteral("ITM")}, {QString()}, QStringLiteral("ITM")) {
  // The call names the base because this class's own SetWindowSize does nothing.
  vydmStringMemDataSource::SetWindowSize(kMaxItems);
  SetAutoNewRow(false);  // the base's own new-row machinery is not used
  // The flag starts out true, so its empty row has to be there from the start.
  AppendRow({QString()});
}

int ListItemsDataSource::ItemCount() const { return NumRows() - (m_bAutoNewRow ? 1 : 0); }

void ListItemsDataSource::SetAutomaticNewRow(bool on) {
  if (on == m_bAutoNewRow) return;
  m_bAutoNewRow = on;
  if (on) {
    Rows().push_back(Row{{QString()}, 0});
  } else if (!Rows().empty() && Rows().back().values.value(kItemColumn).isEmpty()) {
    // The focus leaves the last row before that row is removed; if it was the only row, the focus
    // becomes -1, which is no row.
    if (FocusRow() == NumRows() - 1) SetFocus(NumRows() - 2, 0, false);
    Rows().pop_back();
  }
  Changed();
}

bool ListItemsDataSource::IsAutomaticNewRow(int row) const { return m_bAutoNewRow && row == NumRows() - 1; }

bool ListItemsDataSource::CanDeleteRow(int row) const { return row >= 0 && row < NumRows() && !IsAutomaticNewRow(row); }

void ListItemsDataSource::SetItems(const std::vector<QString>& items) {
  // The focus is given up first, since its number would refer to a row of the old list. The caller
  // sets a new one.
  SetFocus(-1, 0, false);
  Rows().clear();
  for (const QString& item : items) Rows().push_back(Row{{item}, 0});
  if (m_bAutoNewRow) Rows().push_back(Row{{QString()}, 0});
  Changed();
}

void ListItemsDataSource::TakeAutomaticRow() {
  if (!m_bAutoNewRow) return;
  // The typed row is already counted: 99 items and the automatic row make 100 rows, so no row is
  // added, the flag goes off and the typed row is item 100.
  if (NumRows() >= kMaxItems) {
    m_bAutoNewRow = false;
  } else {
    Rows().push_back(Row{{QString()}, 0});
  }
  Changed();
}

QString ListItemsDataSource::RowText(int row) const { return RowValue(row, kItemColumn); }

void ListItemsDataSource::SetRowText(int row, const QString& text) {
  if (row < 0 || row >= NumRows()) return;
  Rows()[static_cast<size_t>(row)].values[kItemColumn] = text;
  // The stored text replaces what was being typed, which would otherwise still count as a pending
  // edit.
  if (row == FocusRow()) ClearNewValues();
  Changed();
}

void ListItemsDataSource::InsertEmptyRow(int row) {
  // A row number outside the list is brought to its nearest end. The focus is left to the caller.
  row = std::clamp(row, 0, NumRows());
  Rows().insert(Rows().begin() + row, Row{{QString()}, 0});
  Changed();
}

void ListItemsDataSource::RemoveRowAt(int row) {
  if (row < 0 || row >= NumRows()) return;
  const int focus = FocusRow();
  // What was typed into the row goes with it, never into the row that
  // takes its place.
  if (row == focus) ClearNewValues();
  Rows().erase(Rows().begin() + row);
  // The focus stays on its row: one place up when a row above it went.
  const int kept = row < focus ? focus - 1 : focus;
  // With the focus on row 3, removing row 1 moves it to 2; removing row 3 itself leaves it on 3,
  // now the following row, or on the new last row. An emptied list gives -1.
  SetFocus(std::min(kept, NumRows() - 1), 0, false);
  Changed();
}

void ListItemsDataSource::SwapRows(int first, int second) {
  if (first < 0 || second < 0 || first >= NumRows() || second >= NumRows()) return;
  // Only the values change places, and the focus number stays, so a caller who wants to follow the
  // moved item must move the focus.
  std::swap(Rows()[static_cast<size_t>(first)].values, Rows()[static_cast<size_t>(second)].values);
  Changed();
}

bool ListItemsDataSource::HasOtherRowWithText(int row, const QString& text) const {
  for (int other = 0; other < NumRows(); ++other) {
    // The comparison is exact, so texts that differ in case are different items.
    if (other != row && RowText(other) == text) return true;
  }
  return false;
}

bool ListItemsDataSource::HasPendingEdit() const {
  // Typing the stored text back in leaves nothing pending.
  return HasFocusRow() && NewValueAsString(kItemColumn) != ColValue(kItemColumn);
}

void ListItemsDataSource::DropPendingEdit() {
  ClearNewValues();
  Notify(vydmDataSourceListener::Change::Values);
}

void ListItemsDataSource::Changed() { Notify(vydmDataSourceListener::Change::Rows); }
