// The table view of a grid.  Its rows are the window of the grid's source,
// which holds only as many rows as the view shows: where rows lie outside
// the window, the vertical scroll bar shows whether the window stands at
// the start, in the middle or at the end of them, and the bar and the mouse
// wheel move the window (through the grid's hooks), never the view.  A
// source that holds all its rows in the window is scrolled by the view
// itself, as any table.
//
// A drag past the view's edge does not scroll it: the grid brings the cell
// it makes current into view itself (vydmGridWnd::ScrollActiveCellIntoView).
//
// The view can also tell what a shelved view must not carry to another
// grid: an open editor, or anyone else listening to its clicks.
#pragma once

#include <QTableView>

#include <functional>

class vydmGridView : public QTableView {
 public:
  enum class RowsPlace { All, Start, Middle, End };

  vydmGridView();

  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
  bool IsListenedTo() const;

  void ShowRowsPlace(RowsPlace place);
  RowsPlace ShownRowsPlace() const { return place_; }
  // What moves the source's window: rows down (up when negative), and to
  // the start or the end.  Unset: the bar and the wheel move nothing.
  void SetRowScrolling(std::function<void(int rows)> scrollBy, std::function<void(bool end)> scrollToEnd);

 protected:
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  bool ScrollsWindow() const { return place_ != RowsPlace::All; }
  void ApplyRowsPlace();
  void FollowBar();
  void OnBarAction(int action);
  int PageRows() const;

  RowsPlace place_ = RowsPlace::All;
  std::function<void(int)> scrollBy_;
  std::function<void(bool)> scrollToEnd_;
  int wheelTurn_ = 0;
};
