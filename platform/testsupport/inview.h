// Whether what a person must see lies where it is seen: a grid's cell or
// editor whole inside the grid's viewport, a grid's rows filling it and
// drawn on the screen there, a drop-down whole on the screen and beside the
// field it dropped from (GoogleTest assertions that name the rectangles when
// they fail, and keep what the screen showed); and a grid's view scrolled
// away and clicked where it shows a cell in part, as a person does.
#pragma once

#include "testsupport/testenv.h"
#include "testsupport/useractions.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <QScreen>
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
// at the area's foot: the first row starts at the area's top (or above it,
// scrolled away), and less than a row's room is left empty below `row`.
inline ::testing::AssertionResult FillsViewDownTo(const QTableView* view, int row) {
  const int height = view->viewport()->height();
  const int top = view->rowViewportPosition(row);
  const int room = view->rowHeight(row);
  const int first = view->rowViewportPosition(0);  // above the area when scrolled away
  if (row >= 0 && top >= 0 && top + room <= height && height - (top + room) < room && first <= 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "row " << row << " of " << view->model()->rowCount() << " at " << top
                                       << " (the first row at " << first << ", rows " << room
                                       << " high) does not end the rows filling an area " << height << " high";
}

// What the screen shows of a view's rows area, read as ShowsRowsDownTo
// reads it: the picture, and whether the rows down to a row show on it.
struct RowsOnScreen {
  QImage picture;
  ::testing::AssertionResult shown = ::testing::AssertionFailure();
};

inline RowsOnScreen ReadRowsOnScreen(QTableView* view, int row) {
  QWidget* area = view->viewport();
  QWidget* window = area->window();
  const QPoint at = area->mapTo(window, QPoint(0, 0));
  QScreen* screen = window->screen();
  if (!screen) return {QImage(), ::testing::AssertionFailure() << "the view's window is on no screen"};
  RowsOnScreen read{screen->grabWindow(window->winId(), at.x(), at.y(), area->width(), area->height()).toImage()};
  const QImage& picture = read.picture;
  const qreal ratio = picture.devicePixelRatio();
  const QRgb background = area->palette().color(area->backgroundRole()).rgb();
  const auto shows = [&](const QRect& band) {
    const QRect pixels(QPoint(qRound(band.left() * ratio), qRound(band.top() * ratio)), band.size() * ratio);
    const QRect inside = pixels & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
      for (int x = inside.left(); x <= inside.right(); ++x) {
        if (picture.pixel(x, y) != background) return true;
      }
    }
    return false;
  };
  std::string blank;
  int shown = 0;
  for (int at = 0; at <= row && at < view->model()->rowCount(); ++at) {
    const QRect band = QRect(0, view->rowViewportPosition(at), area->width(), view->rowHeight(at)) & area->rect();
    if (band.isEmpty()) continue;  // scrolled out of the area
    if (shows(band)) {
      ++shown;
    } else {
      blank += (blank.empty() ? "" : ", ") + std::to_string(at);
    }
  }
  if (blank.empty() && shown > 0) {
    read.shown = ::testing::AssertionSuccess();
  } else {
    read.shown = ::testing::AssertionFailure()
                 << "of the rows down to row " << row << " in an area " << area->height() << " high (the first row at "
                 << view->rowViewportPosition(0) << "), "
                 << (blank.empty() ? "none lies in the area" : "rows " + blank + " are blank") << " on the screen";
  }
  return read;
}

// A reading as a check's answer: a failure keeps the picture read
// (SaveFailurePicture) and names its file.
inline ::testing::AssertionResult RowsCheckOf(RowsOnScreen read) {
  if (read.shown) return read.shown;
  const QString kept = SaveFailurePicture(read.picture, QStringLiteral("rows"));
  return read.shown << "; the picture read: " << (kept.isEmpty() ? std::string("not kept") : kept.toStdString());
}

// The rows of a view that lie in its rows area, down to `row`, are on the
// screen: each shows something (its text, its grid lines, its highlight)
// in what the screen shows of the rows area, not the bare background.  A
// view whose rows are laid out where its painting does not look for them
// shows a person an empty grid, however right its rows and their places
// are.  (Offscreen, the screen is the window's own picture.)
inline ::testing::AssertionResult ShowsRowsDownTo(QTableView* view, int row) {
  return RowsCheckOf(ReadRowsOnScreen(view, row));
}

// ShowsRowsDownTo once the window has had the time to draw its rows: true
// once a reading showed them (a window that the window manager is still
// sizing shows in between what the program has not drawn yet, and what
// the screen showed once is what a person saw); else the last reading.
inline ::testing::AssertionResult DrawsRowsDownTo(QTableView* view, int row) {
  RowsOnScreen read;
  (void)user::WaitFor([&read, view, row] {
    read = ReadRowsOnScreen(view, row);
    return bool(read.shown);
  });
  return RowsCheckOf(read);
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
