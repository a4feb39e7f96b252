// A sizer whose band is a share of its parent's space: `size` per cent of
// the width left (left and right gravity) or of the height left (top and
// bottom), worked out each time the tree is laid out.
#pragma once

#include "hqm/sizer.h"

class CPercentSizer : public ccSizer {
 public:
  CPercentSizer(CWnd* dialog, GRAV_TYPE gravity, int percent, ccSizer* parent, SCROLL_SUPPORT scroll = NO_SCROLL)
      : ccSizer(dialog, gravity, percent, parent, scroll), percent_(percent) {}

  void SetSize(int percent) override { percent_ = percent; }
  int GetSize() const override { return pixels_; }
  QRect CalculateRectangle(QRect& remaining) override {
    const bool across = Gravity() == GRAV_LEFT || Gravity() == GRAV_RIGHT;
    pixels_ = (across ? remaining.width() : remaining.height()) * percent_ / 100;
    return ccSizer::CalculateRectangle(remaining);
  }

 private:
  int percent_;
  int pixels_ = 0;
};
