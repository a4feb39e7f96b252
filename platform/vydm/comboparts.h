// The window of a combo: an edit with a drop-down button at its right and
// a popup under it (owned by the window), the edit taking the focus.
#pragma once

#include <QRect>
#include <QSize>

class QLineEdit;
class QToolButton;
class QWidget;

struct vydmComboParts {
  QWidget* window = nullptr;
  QLineEdit* edit = nullptr;
  QToolButton* button = nullptr;
  QWidget* popup = nullptr;
};
vydmComboParts vydmMakeComboParts(const QRect& rect);

// Where a field's drop-down of `size` opens, in screen pixels: beside the
// part of the field that shows (a field of a scrolled grid may show in
// part), under it from its left edge; above it where the screen has no room
// below, and ending at its right edge where the screen has none at the
// right; whole on the field's screen.
QRect vydmDropDownRect(const QWidget* field, QSize size);
