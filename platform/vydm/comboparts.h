// The window of a combo: an edit with a drop-down button at its right and
// a popup under it (owned by the window), the edit taking the focus.
#pragma once

#include <QRect>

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
