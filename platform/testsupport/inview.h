// Whether what a person must see lies where it is seen: a grid's cell or
// editor whole inside the grid's viewport, a grid's rows filling it, a
// drop-down whole on the screen and beside the field it dropped from
// (GoogleTest assertions that name the rectangles when they fail); and a
// grid's view scrolled away and clicked where it shows a cell in part, as a
// person does.
#pragma once

#include "testsupport/useractions.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vytest {

// A rectangle as a failure names it: "(x,y widthxheight)".
inline std::string RectText(const QRect& rect) {
  return "(" + std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
         std::to_string(rect.height()) + ")";
}

// `inner` lies whole inside `outer` (both in one coordinate system).
inline ::testing::AssertionResult LiesInside(const QRect& inner, const QRect& outer) {
  if (inner.isValid() && outer.contains(inner)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << RectText(inner) << " is not inside " << RectText(outer);
}

// The rows of a view fill its rows area down to `row`, which shows whole
// at the area's foot: less than a row's room is left empty above the first
// row and below `row`.
inline ::testing::AssertionResult FillsViewDownTo(const QTableView* view, int row) {
  const int height = view->viewport()->height();
  const int top = view->rowViewportPosition(row);
  const int room = view->rowHeight(row);
  const int first = view->rowViewportPosition(0);  // above the area when scrolled away
  if (row >= 0 && top >= 0 && top + room <= height && height - (top + room) < room && first < room) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "row " << row << " of " << view->model()->rowCount() << " at " << top
                                       << " (the first row at " << first << ", rows " << room
                                       << " high) does not end the rows filling an area " << height << " high";
}

// A drop-down (in screen pixels) touches the field's top or bottom edge and
// overlaps it from side to side.
inline ::testing::AssertionResult LiesBeside(const QRect& dropDown, const QRect& field) {
  constexpr int kSlack = 3;  // a frame's width
  const bool below = std::abs(dropDown.top() - (field.bottom() + 1)) <= kSlack;
  const bool above = std::abs(dropDown.bottom() + 1 - field.top()) <= kSlack;
  const bool across = dropDown.left() <= field.right() && dropDown.right() >= field.left();
  if ((below || above) && across) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the drop-down " << RectText(dropDown) << " is not beside the field "
                                       << RectText(field);
}

// Scrolls a view back to its left end by hand, with its scroll bar's left
// arrow.
inline void ScrollToLeftByHand(QAbstractScrollArea* view) {
  QScrollBar* bar = view->horizontalScrollBar();
  for (int click = 0; click < 100 && bar->value() > 0; ++click) {
    user::Click(bar, QPoint(bar->height() / 2, bar->height() / 2));
  }
  ASSERT_EQ(bar->value(), 0) << "the view scrolled back to its start";
}

// The first column of a row that a view shows only in part (-1: none).
inline int HalfShownColumn(const QTableView* view, int row) {
  const QRect port = view->viewport()->rect();
  for (int column = 0; column < view->model()->columnCount(); ++column) {
    const QRect cell = view->visualRect(view->model()->index(row, column));
    if (!view->isColumnHidden(column) && cell.intersects(port) && !port.contains(cell)) return column;
  }
  return -1;
}

}  // namespace vytest
