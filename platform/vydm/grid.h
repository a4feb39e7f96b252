// Grids of the data manager: a table of a data source's window of rows, the
// focus row current.  The grid moves the source, not a copy of its rows:
// arrow keys move the focus row, Page Up and Page Down a window, Ctrl+Home
// and Ctrl+End to the first and the last rows, in the grid and in a cell
// being edited alike; a click makes a row the focus row.  The source's
// window is as tall as the grid, whenever the grid's rows area changes size:
// its rows fill the view, wherever the source read them.
//
// A column added with a control is edited in place: the active cell (a
// column of the focus row) shows the column's control over it, and the
// control writes into the focus row.  Leaving the active cell fires the
// control's vydmCTL_EVT_VALIDATE call-backs (the control's own and the
// source's call-back manager's for its id): an answer other than 0 keeps the
// cell.  Leaving a changed row writes it first (ValidateRow); a row that
// cannot be written keeps the focus.  Below the rows a line stands for a new
// row while the source makes new rows: moving onto it starts one, and so
// does a click below the rows, which leaves the row first as any move does.
// After any write the line shows again under the rows.  Tab and Shift+Tab
// move between the cells of a row, then on to the next row.
//
// With GRID_ALLOW_HIDESHOW_COLS_UI a column heading's menu lists the columns
// with a tick each, for the person to hide and show them; the choice is kept
// under the grid's registry key and the grid opens with it again.
#pragma once

#include "mfc/afxwin.h"
#include "vydm/datasource.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class CMenu;
class QMouseEvent;
class QTableView;
class vyEditFormatter;
class vydmGridModel;
class vydmGridViewEvents;
class vydmGridViewShelf;

// Where and how big a control is, in pixels of its parent.
struct vydmControlAttribs {
  vydmControlAttribs(int x = 0, int y = 0, int width = 0, int height = 0, DWORD style = WS_CHILD | WS_VISIBLE)
      : rect(x, y, width, height), style(style) {}
  QRect PixelRect(const CWnd* = nullptr) const { return rect; }
  QRect rect;
  DWORD style;
};

constexpr DWORD RECSELECT_GRID_STYLE = 0x1;
constexpr DWORD GRID_SHRINKTOFIT = 0x2;
constexpr DWORD GRID_DELETE_DATABUFFER = 0x4;
constexpr DWORD GRID_DISTWHITESPACE = 0x8;
constexpr DWORD GRID_RECSELECT_NOSELOK = 0x10;
constexpr DWORD GRID_DISALLOW_FREEZE_COLS_UI = 0x20;
// Delete on a selected row deletes it (through the source's DeleteRow).
constexpr DWORD GRID_ALLOWROWDELETE = 0x40;
constexpr DWORD GRID_ALLOW_HIDESHOW_COLS_UI = 0x80;
// Any number of rows may be selected (Ctrl and Shift with a click).
constexpr DWORD GRID_MULTIROWSELECT = 0x100;
constexpr DWORD STD_GRID_STYLE = RECSELECT_GRID_STYLE;
constexpr DWORD ROWS_SELECT = 0x1;
// Row styles: each row has a heading at its left; a click on it selects the
// whole row (no cell active) for Delete to take.
constexpr DWORD ROWS_HDR = 0x2;
constexpr DWORD STD_GRIDROW_STYLE = 0;
// Column styles: the grid shows column headings with COLS_HDR (part of the
// standard style); columns may be resized with COLS_RESIZE.
constexpr DWORD COLS_HDR = 0x1;
constexpr DWORD COLS_RESIZE = 0x2;
constexpr DWORD STD_GRIDCOL_STYLE = COLS_HDR;

// The parts of a grid that a point can be over (vydmGridWnd::RegionFromPt).
constexpr int vydmGRID_REGION_NONE = 0;         // below the rows, or outside the grid
constexpr int vydmGRID_REGION_CELL = 1;         // a cell of a row
constexpr int vydmGRID_REGION_COLHEADING = 5;   // a column's heading
constexpr int vydmGRID_REGION_ROWHEADING = 7;   // a row's heading at its left
// The commands of a column heading's context menu in a grid that sorts.
constexpr UINT vydmGRID_CMD_SORTASCENDING = 304;
constexpr UINT vydmGRID_CMD_SORTDESCENDING = 305;
// The command of the heading menu's item that hides or shows a column: this
// plus the column's place in the grid.
constexpr UINT vydmGRID_CMD_SHOWCOLUMN = 0x7000;

struct vydmGridAttribs {
  vydmGridAttribs(DWORD grid = RECSELECT_GRID_STYLE, DWORD column = STD_GRIDCOL_STYLE, DWORD row = COLS_HDR)
      : gridStyle(grid), columnStyle(column), rowStyle(row) {}
  DWORD gridStyle;
  DWORD columnStyle;
  DWORD rowStyle;
};

// A column of a grid: its heading and widths (in characters), and the source
// column it shows.
struct vydmGridColAttribs {
  vydmGridColAttribs(const QString& label = {}, int minimumWidth = 0, int width = 10, int sourceColumn = -1,
                     DWORD style = STD_GRIDCOL_STYLE)
      : label(label), minimumWidth(minimumWidth), width(width), sourceColumn(sourceColumn), style(style) {}
  // A column of a control's exchange: the control, cursor and background are
  // kept for the callers' sake (the cell shows the control).
  vydmGridColAttribs(const QString& label, int minimumWidth, int width, UINT cursor, DWORD style, unsigned brush)
      : vydmGridColAttribs(label, minimumWidth, width, -1, style) {
    (void)cursor;
    (void)brush;
  }
  void SetLive(bool on) { live = on; }
  // Off: the heading's menu does not list the column (the person can
  // neither hide nor show it).
  void SetHideColumnUIEnabled(bool enabled) { hideColumnUI = enabled; }
  QString label;
  // Shows the column's values (not owned; none: as stored).
  const vyEditFormatter* formatter = nullptr;
  int minimumWidth;
  int width;
  int sourceColumn;
  DWORD style;
  bool live = true;
  bool hideColumnUI = true;
  // The picture in the column's heading (0: none).
  UINT headerBitmap = 0;
  // Pixels the column is wider than its width in characters: the room its
  // editor's buttons take beside its field (vydmGridCellControl::ButtonsWidth).
  int editorButtons = 0;
};

// The rows selected in a grid, in the order of the grid: the walk puts
// each on the source's focus in turn; `reached` tells whether the row could
// be put there (a row that left the source's window cannot).
class vydmSelectionList {
 public:
  bool IsEmpty() const { return rows_.empty(); }
  int Count() const { return static_cast<int>(rows_.size()); }
  // False when there is no (further) row.
  bool GotoFirst(bool& reached);
  bool GotoNext(bool& reached);

 private:
  friend class vydmGridWnd;
  bool Goto(bool& reached);

  vydmDataSource* source_ = nullptr;
  std::vector<int> rows_;
  size_t next_ = 0;
};

// What a grid asks of a column's control besides its window: controls
// that do not listen to the source are told to show the focus row again,
// and a control may say how its cells show a stored value, and keep the
// active cell when what it holds cannot be stored.
class vydmGridCellControl {
 public:
  virtual ~vydmGridCellControl() = default;
  // The source column the control writes (-1: none).
  virtual int CellColumn() const = 0;
  virtual void ReadCell() {}
  virtual QString CellText(const QString& value) const { return value; }
  // The active cell is being left: false keeps it.
  virtual bool LeaveCell() { return true; }
  // A drop-down list that takes no typing: Down in its cell opens the list
  // instead of moving to the next row.
  virtual bool IsClosedList() const { return false; }
  // Shows the control's window over the active cell, or hides it (`cell`
  // null).  A control with windows of its own beside its field (a find
  // button) places and hides those with it.
  virtual void ShowInCell(QWidget* window, const QRect* cell);
  // The pixels its buttons take in a cell beside its field (a column that
  // shows its values whole in the field is that much wider).  By default
  // the buttons in the control's window; a control with windows of its own
  // beside its field adds theirs.
  virtual int ButtonsWidth(const QWidget* window) const;
};

class vydmGridWnd : public CWnd, public vydmDataSourceListener {
 public:
  // With GRID_DELETE_DATABUFFER the grid owns the source.  A pop-up grid
  // (WS_POPUP: a drop-down list) with a parent takes the spare view of the
  // parent's window when there is one, and leaves its view there when it
  // goes (vydmGridViewShelf).
  vydmGridWnd(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const vydmGridAttribs& gridAttribs,
              vydmDataSource* source);
  ~vydmGridWnd() override;

  vydmDataSource* DataSource() const { return source_; }
  // Adds a column; without columns the grid shows every column of the source
  // under the source's headings.  The control (may be null) becomes the
  // cell editor of the column, and its exchange's column is the column the
  // cells show.  The grid owns the control, unless it is one that a lookup
  // keeps (its ConstructDBCombo), which must then outlive the grid.
  void AddColumn(CWnd* control, const vydmGridColAttribs& attribs, bool gridOwnsControl = true);
  CWnd* ColumnControl(int column) const;
  QTableView* ImplWindow() const;
  int NumColumns() const;
  QString ColumnLabel(int column) const;
  // Shows a bitmap (by resource id) in a column's heading, beside its label.
  void SetColHeaderBmp(int column, UINT bitmap);
  UINT ColHeaderBmp(int column) const;
  // The id of the source column a grid column shows ("" for none).
  QString ColumnDataLabel(int column) const;
  // A column's width on screen, in pixels.
  int ColumnPixelWidth(int column) const;
  // The text the grid shows in a cell of its visible rows.
  QString CellText(int row, int column) const;
  int VisibleRows() const;
  // Rows the grid shows: the window's rows and the new-row line.
  int DisplayRows() const;
  bool ShowsNewRowLine() const;

  // ---- editing
  // The column ids (the source's) of the columns shown, in order.
  QStringList GetLiveColumnLabels() const;
  // Makes a column of the focus row (by its id, or its heading) the active
  // cell; false when the grid has no focus row or such column, or when the
  // active cell may not be left.
  bool SetActiveCell(const QString& column, int = 0);
  int ActiveColumn() const { return active_; }
  QString ActiveColumnId() const;
  // Brings the focus row's active cell (the row's current cell when none is
  // active) into the view, with its editor; the one way the grid scrolls its
  // view to a cell.  A view not shown yet has no width to scroll by and
  // opens at its left edge.
  void ScrollActiveCellIntoView();
  // Leaves the active cell (its checks run); false when it must stay.
  bool LeaveActiveCell();
  // Escape in the active cell: its value goes back to what it held when the
  // cell became active on its row (and the row to unchanged when that edit
  // was its only change), and its control shows it; false when the cell
  // held no change of its value.
  bool UndoCellEdit();
  // The active cell's own checks and the column's call-backs, as when the
  // focus leaves the grid (the grid answers vyWM_VERIFY with them); false
  // when the cell must keep the focus.
  bool VerifyActiveCell();
  // Makes a row of the window (or the new-row line after them) the focus
  // row, writing a changed row first; false when the focus had to stay.
  bool MoveToRow(int row);
  // The next or previous cell of the row, else the first or last of the next
  // or previous row.
  bool MoveToNextCell(bool backwards = false);
  // Page Down and Page Up: the window a page further down or up, the focus
  // keeping its place in it; Ctrl+End and Ctrl+Home: the last rows (with a
  // new row after them, where the source makes new rows) or the first.
  // The focus row is left as any move leaves it (written first when
  // changed); false when the focus had to stay or did not move.
  bool MoveByPage(bool down);
  bool MoveToEnd(bool last);
  // Deletes the focus row, asking the source's call-back (GRID_ALLOWROWDELETE).
  bool DeleteFocusRow();
  void SetAllowRowDelete(bool allow) { allowRowDelete_ = allow; }
  bool AllowsRowDelete() const { return allowRowDelete_; }
  // The width the grid was made with (a drop-down opens at least so wide).
  int PreferredWidth() const { return preferredWidth_; }
  // Widens each shown column to what its rows on view hold (never narrower
  // than the column's own width); the width the columns then take side by
  // side beside a vertical scroll bar (a drop-down opens so wide, so that
  // no column is cut).
  int FitColumnsToRows();

  // A click on a column's heading sorts by the column: the call-back gets
  // the source column and the order (ascending first, then the other way
  // on each click of the same heading).  No call-back: headings do nothing.
  using SortCallback = std::function<void(int sourceColumn, bool ascending)>;
  void SetSortCallback(SortCallback callback) { onSort_ = std::move(callback); }
  // Clicks the heading of a grid column as the user would.
  void ClickHeading(int column);
  // The columns shown, by their source column ids, in this order; the
  // other columns are hidden (unless the person chose to show them).
  void SetColsLive(const QStringList& columnIds);
  // Where the suite keeps the grid's layout, below the application's
  // registry path: the columns the person hid or showed come back from
  // there at once, and for each column added later.
  void SetRegistryKey(const QString& key);
  const QString& RegistryKey() const { return registryKey_; }

  // ---- columns the person hides and shows (GRID_ALLOW_HIDESHOW_COLS_UI)
  bool IsColumnShown(int column) const;
  // Hides or shows a column as its item of the heading's menu does, and
  // keeps the choice under the registry key.  False when the menu offers no
  // such change: a column it does not list, the last column shown, or a
  // column whose active cell may not be left.
  bool ShowColumn(int column, bool shown);
  // Whether the heading's menu lists the column, and may hide it now.
  bool ColumnInMenu(int column) const;
  bool CanHideColumn(int column) const;

  // ---- the context menu
  // A right click (or the menu key) opens the grid's menu for its point:
  // over a column's heading in a grid that sorts, "Sort Ascending" and
  // "Sort Descending" (the grid's own commands).  The menu call-back gets the
  // menu and the point (in the grid window's coordinates) first and may add
  // items and grey some; a menu left empty is not shown.  A chosen sort is
  // done by the grid, every other command goes to the command call-back.
  using ContextMenuCallback = std::function<void(CMenu& menu, const QPoint& point)>;
  using ContextMenuCommandCallback = std::function<void(UINT command)>;
  void SetContextMenuCallback(ContextMenuCallback callback) { onContextMenu_ = std::move(callback); }
  void SetContextMenuCommandCallback(ContextMenuCommandCallback callback) { onMenuCommand_ = std::move(callback); }
  // What a right click at a point of the grid window does.
  void ShowContextMenu(const QPoint& point);
  // The part of the grid under a point of the grid window (vydmGRID_REGION_...).
  int RegionFromPt(const QPoint& point) const;
  // The row of the source's window (-1: none) and the grid column (-1:
  // none) under a point of the grid window.
  int RowFromPt(const QPoint& point) const;
  int ColumnFromPt(const QPoint& point) const;
  // The grid column that shows a source column (by its id; -1: none).
  int GridColFromLabel(const QString& columnId) const { return ColumnFor(columnId); }
  // Sorts by a grid column one way, as its heading's menu does.
  void SortByColumn(int column, bool ascending);

  bool IsLockUpdate() const { return locked_; }
  void LockUpdate(bool lock);
  // Reads the rows again from the top of the source.
  void Refresh();
  // Moves the source's window as the scroll bar and the wheel do, writing a
  // changed row first: rows down (up when negative), or to an end.
  void ScrollRows(int rows);
  void ScrollToEnd(bool end);
  // The selected rows (with GRID_MULTIROWSELECT any number, else the focus
  // row's), and no selection at all (no row is current until one is chosen).
  void GetSelectedRows(vydmSelectionList& list) const;
  void ClearSelection();
  // The row of the source's window under a point of the grid's rows area
  // (the view's viewport); -1 on the heading or below the last row.
  int CalcRowFromPt(const QPoint& point) const;

  void OnDataSourceChanged(vydmDataSource* source, Change change) override;
  // The grid's keys (arrows, pages, Ctrl+Home, Ctrl+End).
  BOOL PreTranslateMessage(MSG* message) override;

 private:
  friend class vydmGridModel;
  // The view: the shelf's spare, else a new one; set up as the attributes say.
  QTableView* MakeView(const vydmControlAttribs& attribs, const vydmGridAttribs& gridAttribs);
  void ConnectView(QTableView* view);
  // Gives the view to the shelf, cut off from this grid, when it is as the
  // grid set it up; otherwise it is deleted with the grid as before.
  void ShelveView();
  bool IsPlainView(const QTableView* view) const;
  int SourceColumn(int column) const;
  void FitWindowToHeight();
  // The rows area took a new size (the grid's, or its headings or a scroll
  // bar came or went): the view is filled once it has laid itself out.
  void OnRowsAreaResized();
  // The window holds the rows the view shows, read where they lie, and the
  // focus row is in view.
  void FillView();
  // A window holding more rows than the view shows (kept for its new or
  // changed focus row when the grid shrank) is scrolled by the view: the
  // focus row is brought into view, the rows before it above it.
  void KeepFocusRowInView();
  // Leaves the active cell and writes a changed focus row; false when the
  // focus must stay.
  bool LeaveFocusRow();
  // Leaves the focus row, then moves the source and shows where it went;
  // the move's answer (false when the row had to stay).
  bool LeaveRowAndMove(const std::function<bool()>& move);
  bool ColumnsOverflow() const;
  // The width a column is shown with: its width in characters, never
  // narrower than its heading.
  int ColumnWidth(const vydmGridColAttribs& attribs) const;
  // The scroll bar shows where the source's window stands among its rows.
  void ShowRowsPlace();
  // Makes the view's current cell the focus row's, brought into view when
  // it moved.
  void ShowFocusRow();
  void SelectOnlyFocusRow();
  // A click below the rows, under `column`: on to that column of the new row
  // (or of the empty row a source keeps at its end).
  void OnClickBelowRows(int column);
  // Whether a column has a control (the grid is edited in place).
  bool IsEdited() const;
  bool IsTabStop(int column) const;
  int ColumnFor(const QString& column) const;
  void PlaceEditor();
  bool HoldsFocus() const;
  void HideEditors();
  void ReadCells();
  void OnCellClicked(int row, int column);
  // A left click on the rows area: one pressed and released on a check-box
  // cell ticks it (a picture cell opens what it stands for), also the click
  // that makes the cell active, which the view takes before the box shows,
  // and one beside the box's small square, which the box leaves to the
  // view.  One pressed and released below the rows goes to the new row.
  void OnRowsClick(const QMouseEvent& click);
  void ClickActiveCheckBox();
  // A click on a row's heading: the row becomes the focus row, selected
  // whole, with no cell active.
  void OnRowHeadingPressed(int row);
  // Remembers what the active cell holds, as the start of its edit.
  void RememberCellStart();
  // A right click in a cell's editor opens the grid's menu (when it has
  // one) for the point under it; false leaves the editor its own menu.
  bool ShowCellContextMenu(QWidget* editor, const QPoint& point);
  void WatchKeys(QWidget* editor);
  // Lets the view's right clicks (on its rows and on its headings) open the
  // grid's context menu; undone when the view goes to the shelf.
  void ConnectContextMenu(QTableView* view);
  // The heading menu's items of the columns the person hides and shows.
  void AddColumnItems(CMenu& menu) const;
  void SetColumnShown(int column, bool shown);
  // The columns shown and hidden as the person last chose, under the
  // registry key (from column `first` on), and the choice kept there.
  void ApplyKeptColumns(int first = 0);
  void KeepShownColumns() const;
  QString KeptColumnsPath() const;
  friend class vydmGridKeys;
  friend class vydmGridViewEvents;

  vydmDataSource* source_;
  bool ownsSource_;
  std::vector<vydmGridColAttribs> columns_;
  std::vector<CWnd*> controls_;  // one per column; may be null
  std::vector<std::unique_ptr<CWnd>> ownedControls_;
  int active_ = -1;
  // The active cell's value when its edit began, on its row.
  struct CellStart {
    int column = -1;
    int row = -1;
    QString value;
    bool rowChanged = false;
  } cellStart_;
  // The cell (row, column) a left click on the rows area was pressed on, and
  // whether it was pressed below the rows.
  QPoint pressedCell_{-1, -1};
  bool pressedBelowRows_ = false;
  bool allowRowDelete_ = false;
  bool allowHideShow_ = false;
  bool moving_ = false;
  vydmGridModel* model_ = nullptr;
  // A pop-up grid's window's shelf; the widget the view was first put under.
  QPointer<vydmGridViewShelf> shelf_;
  QPointer<QWidget> madeUnder_;
  // The grid's ties to its view, undone when the view goes to the shelf.
  std::array<QMetaObject::Connection, 6> viewLinks_;
  vydmGridViewEvents* viewEvents_ = nullptr;
  bool locked_ = false;
  bool filling_ = false;
  bool fillQueued_ = false;
  int preferredWidth_ = 0;
  SortCallback onSort_;
  ContextMenuCallback onContextMenu_;
  ContextMenuCommandCallback onMenuCommand_;
  int sortedColumn_ = -1;
  bool sortedAscending_ = false;
  QString registryKey_;
};
