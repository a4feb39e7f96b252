// The grid's context menu: what lies under a point of the grid, the menu a
// right click opens there, and the sort a heading's menu asks for (and the
// columns it hides and shows).
#include "vydm/grid.h"

#include "mfc/afxcmn.h"
#include "mfc/datafailure.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

namespace {

// The ampersand marks the letter that picks the item from the keyboard: A here, D below.
const char* const kSortAscending = "Sort &Ascending";
const char* const kSortDescending = "Sort &Descending";

// The point is in the coordinates of the part's parent, as geometry() is; a hidden heading is
// never hit.
bool Over(const QWidget* part, const QPoint& point) {
  return part && part->isVisible() && part->geometry().contains(point);
}

}  // namespace

void vydmGridWnd::ConnectContextMenu(QTableView* view) {
  QHeaderView* heading = view->horizontalHeader();
  // Qt emits the signals connected below only under this policy, which the view and its heading
  // each need for themselves.
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  heading->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both tell the point in their viewport's coordinates.
  viewLinks_[4] = QObject::connect(view, &QWidget::customContextMenuRequested, view,
                                   vyGuarded(view, [this, view](const QPoint& at) {
                                     ShowContextMenu(view->viewport()->mapTo(view, at));
                                   }));
  viewLinks_[5] = QObject::connect(heading, &QWidget::customContextMenuRequested, view,
                                   vyGuarded(view, [this, view, heading](const QPoint& at) {
                                     ShowContextMenu(heading->viewport()->mapTo(view, at));
                                   }));
}

// False when no hook fills the menu or the editor is not inside this view; mapTo needs the view as
// an ancestor. True says only that the request was taken here, even if the menu stayed empty.
bool vydmGridWnd::ShowCellContextMenu(QWidget* editor, const QPoint& point) {
  QTableView* view = ImplWindow();
  if (!onContextMenu_ || !view || !view->isAncestorOf(editor)) return false;
  ShowContextMenu(editor->mapTo(view, point));
  return true;
}

// The point is in the view's coordinates. The column heading counts along its whole width, even
// right of the last column, while the row heading and the cells count only where there is a row.
int vydmGridWnd::RegionFromPt(const QPoint& point) const {
  const QTableView* view = ImplWindow();
  if (!view) return vydmGRID_REGION_NONE;
  if (Over(view->horizontalHeader(), point)) return vydmGRID_REGION_COLHEADING;
  if (Over(view->verticalHeader(), point)) {
    return RowFromPt(point) >= 0 ? vydmGRID_REGION_ROWHEADING : vydmGRID_REGION_NONE;
  }
  if (Over(view->viewport(), point) && RowFromPt(point) >= 0 && ColumnFromPt(point) >= 0) return vydmGRID_REGION_CELL;
  return vydmGRID_REGION_NONE;
}

int vydmGridWnd::RowFromPt(const QPoint& point) const {
  const QTableView* view = ImplWindow();
  if (!view || Over(view->horizontalHeader(), point)) return -1;
  const int row = CalcRowFromPt(view->viewport()->mapFrom(view, point));
  return row >= 0 && row < source_->NumRows() ? row : -1;
}

// Only x matters, so a point on the heading finds its column just as one on a cell does; -1 beyond
// the last column.
int vydmGridWnd::ColumnFromPt(const QPoint& point) const {
  const QTableView* view = ImplWindow();
  if (!view) return -1;
  const int x = view->viewport()->mapFrom(view, point).x();
  return view->columnAt(x);
}

void vydmGridWnd::ShowContextMenu(const QPoint& point) {
  QTableView* view = ImplWindow();
  if (!view) return;
  CMenu menu;
  menu.CreatePopupMenu();
  const bool heading = RegionFromPt(point) == vydmGRID_REGION_COLHEADING;
  if (onSort_ && heading && ColumnFromPt(point) >= 0) {
    menu.AppendMenu(MF_STRING, vydmGRID_CMD_SORTASCENDING, QString::fromLatin1(kSortAscending));
    menu.AppendMenu(MF_STRING, vydmGRID_CMD_SORTDESCENDING, QString::fromLatin1(kSortDescending));
  }
  // Offered on the empty part of the heading too, where the sort items are not.
  if (allowHideShow_ && heading) AddColumnItems(menu);
  // The hook comes after the grid's own items, so it sees them in the menu; a menu still empty
  // after it is not opened.
  if (onContextMenu_) onContextMenu_(menu, point);
  if (menu.Items().empty()) return;
  // Taken before the menu opens, so that the sort goes to the column clicked even if the grid
  // scrolls meanwhile.
  const int column = ColumnFromPt(point);
  const QPoint screen = view->mapToGlobal(point);
  const QPointer<QTableView> alive(view);
  const UINT command = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x(), screen.y(), this));
  // The grid goes with its window, which may have closed while the menu was up.
  if (command == 0 || !alive) return;
  // Subtracted as signed numbers: the id vydmGRID_CMD_SHOWCOLUMN + 2 gives column 2, and a lower
  // id a negative number instead of a huge one.
  const int shownColumn = static_cast<int>(command) - static_cast<int>(vydmGRID_CMD_SHOWCOLUMN);
  if (command == vydmGRID_CMD_SORTASCENDING || command == vydmGRID_CMD_SORTDESCENDING) {
    SortByColumn(column, command == vydmGRID_CMD_SORTASCENDING);
  } else if (ColumnInMenu(shownColumn)) {
    (void)ShowColumn(shownColumn, !IsColumnShown(shownColumn));
  } else if (onMenuCommand_) {
    // Any id that is neither a sort nor a listed column goes to the hook.
    onMenuCommand_(command);
  }
}

// Takes the grid's column and remembers it as such, but hands the hook the source's column. The
// sort is noted before the hook runs, so code called from there already finds the new state.
void vydmGridWnd::SortByColumn(int column, bool ascending) {
  if (!onSort_ || column < 0 || column >= NumColumns()) return;
  sortedColumn_ = column;
  sortedAscending_ = ascending;
  onSort_(SourceColumn(column), ascending);
}
