// The items of a List column as rows of one text column ("ITM"), with an
// automatic new row: an empty row at the end that becomes an item when typed
// into.  The list page's grid shows it and its edit line types into the
// focus row.
#pragma once

#include "vydm/stringmem.h"

#include <vector>

class ListItemsDataSource : public vydmStringMemDataSource {
 public:
  static constexpr int kMaxItems = 100;

  ListItemsDataSource();

  // Items: the rows, less the automatic new row.
  int ItemCount() const;
  bool HasAutomaticNewRow() const { return m_bAutoNewRow; }
  // Switches the empty row at the end on or off.
  void SetAutomaticNewRow(bool on);
  bool IsAutomaticNewRow(int row) const;
  bool KeepsEmptyRowAtEnd() const override { return m_bAutoNewRow; }
  bool CanDeleteRow(int row) const;

  void SetItems(const std::vector<QString>& items);
  // The automatic new row was typed into and is an item now: a new empty
  // row follows it, unless the list is full.
  void TakeAutomaticRow();
  // The source's window always holds every item.
  void SetWindowSize(int) override {}
  QString RowText(int row) const;
  void SetRowText(int row, const QString& text);
  void InsertEmptyRow(int row);
  void RemoveRowAt(int row);
  void SwapRows(int first, int second);
  // Whether another row than `row` holds exactly this text.
  bool HasOtherRowWithText(int row, const QString& text) const;
  // The text typed into the focus row and not yet taken.
  bool HasPendingEdit() const;
  void DropPendingEdit();

 private:
  void Changed();
  bool m_bAutoNewRow = true;
};

// Makes the source for the list page's grid.
class ListItemsDataSourceCreator {
 public:
  static ListItemsDataSource* Create() { return new ListItemsDataSource; }
};
