// Whether what a person must see lies where it is seen: a grid's cell or
// editor whole inside the grid's viewport, a drop-down whole on the screen
// and beside the field it dropped from.  GoogleTest assertions that name
// the rectangles when they fail.
#pragma once

#include <gtest/gtest.h>

#include <QRect>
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

}  // namespace vytest
