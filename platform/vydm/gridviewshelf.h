// A window's spare table view for the drop-down lists made under it.
//
// A view with its two headings is the costliest part of a drop-down list,
// and forms (and grids whose cells edit through combos) make and drop lookup
// fields all the time, while only one list is down at a time.  So the view
// of a pop-up list that went is kept here, and the next pop-up list made
// under the same window takes it.  The grid gives a view back only as it set
// it up, emptied and cut off from itself (vydmGridWnd::ShelveView).
//
// The shelf is a child of the top-level window and keeps one view at most:
// the spare dies with its window.  Nothing is kept for the whole program.
#pragma once

#include <QObject>

class QTableView;
class QWidget;

class vydmGridViewShelf : public QObject {
 public:
  ~vydmGridViewShelf() override;

  // The shelf of the top-level window a widget belongs to, made the first
  // time it is asked for (null without a widget).
  static vydmGridViewShelf* Of(QWidget* widget);

  // Keeps a view, hidden and out of every window, in place of the one kept
  // before (which goes).
  void Keep(QTableView* view);
  // The kept view, which the caller now owns; null when none is kept.
  QTableView* Take();
  bool HasSpare() const { return spare_ != nullptr; }

 private:
  explicit vydmGridViewShelf(QWidget* window);

  QTableView* spare_ = nullptr;  // owned; out of every window, so deleted here
};
