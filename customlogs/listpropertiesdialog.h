// The List page of the column designer: the column's items in a grid of one
// column, typed in place, moved with Up and Down, inserted and deleted from a
// pop-up menu; at most 100 items of at most 20 characters, no two alike.
#pragma once

#include "customlogs/propertiesdlg.h"

#include <memory>

class CMenu;
class ListItemsDataSource;
class vydmCallbackMgr;
class vydmEditLine;
class vydmGridWnd;

constexpr UINT kListUpButton = 1060;
constexpr UINT kListDownButton = 1061;
constexpr UINT kListItemsGrid = 103;
constexpr UINT kListItemEdit = 104;
constexpr int kLongestListItem = 20;

class ListPropertiesDialog : public PropertiesDlgBase {
 public:
  // Pop-up menu commands of a row.
  enum MenuCommand : UINT { kInsertItem = 1, kDeleteItem = 2, kWhatsThis = 3 };

  ListPropertiesDialog();
  ~ListPropertiesDialog() override;

  BOOL OnInitDialog() override;
  void Load(LogColumn& column) override;
  void Store(LogColumn& column) override;
  bool Validate() override;
  bool IsModified() override { return m_bModified; }
  bool CanCancel() override;
  BOOL PreTranslateMessage(MSG* message) override;

  // Takes the text typed into the current row; false when it was refused
  // (message 205), the focus staying in the grid.
  bool CommitPendingEdit();
  // Makes a row current (committing the pending edit first); false when the
  // edit was refused.
  bool SelectRow(int row);
  void MoveUp();
  void MoveDown();
  // The row's pop-up menu, at a point of the screen.
  void OnRowContextMenu(int row, const QPoint& screenPoint);

  ListItemsDataSource& Items() { return *m_pItems; }
  vydmGridWnd* Grid() const { return m_pGrid.get(); }
  vydmEditLine* EditLine() const { return m_pEditLine; }
  int CurrentRow() const { return m_nCurrentRow; }
  vyBmpButton& UpButton() { return *m_pUp; }
  vyBmpButton& DownButton() { return *m_pDown; }

 protected:
  void Layout() override;

 private:
  void UpdateButtons();
  // Tab or Enter in the grid that leaves it; true when the key was used.
  bool LeaveGrid(MSG* message);
  void RowGainedContent();
  // A row went (the menu's Delete Item, or Delete on a row selected by its
  // heading): the list is changed.
  void RowDeleted();
  void SwapWith(int other);
  // A right click on a row: its pending edit taken and the row made the
  // current one, the menu gets the row's commands; false (no menu) when the
  // edit was refused.
  bool PrepareRowMenu(int row, CMenu& menu);
  // A command of the row's menu, on the row it was opened for.
  void RunRowCommand(UINT command);

  std::unique_ptr<vyBmpButton> m_pUp;
  std::unique_ptr<vyBmpButton> m_pDown;
  ListItemsDataSource* m_pItems = nullptr;  // owned by the grid
  std::unique_ptr<vydmCallbackMgr> m_pCallbacks;  // the items' row call-backs
  std::unique_ptr<vydmGridWnd> m_pGrid;
  vydmEditLine* m_pEditLine = nullptr;  // the grid column's editor, owned by the grid
  bool m_bModified = false;
  int m_nCurrentRow = -1;
  int m_nMenuRow = -1;  // the row whose menu was opened last
};
