// A sizer whose band is a share of its parent's space: `size` per cent of
// the width left (left and right gravity) or of the height left (top and
// bottom), worked out each time the tree is laid out; never less than its
// minimum while the space left holds it and what the bands after it keep.
#pragma once

#include "hqm/sizer.h"

#include <algorithm>

class CPercentSizer : public ccSizer {
 public:
  CPercentSizer(CWnd* dialog, GRAV_TYPE gravity, int percent, ccSizer* parent, SCROLL_SUPPORT scroll = NO_SCROLL)
      : ccSizer(dialog, gravity, percent, parent, scroll), percent_(percent) {}

  void SetSize(int percent) override { percent_ = percent; }
  // The pixels the band takes at least (0: none), as long as `kept` pixels
  // of the space stay for the bands after it; never less than its share.
  void SetMinimumPixels(int pixels, int kept = 0) {
    minimum_ = pixels;
    kept_ = kept;
  }
  int GetSize() const override { return pixels_; }
  QRect CalculateRectangle(QRect& remaining) override {
    const bool across = Gravity() == GRAV_LEFT || Gravity() == GRAV_RIGHT;
    const int space = across ? remaining.width() : remaining.height();
    const int share = space * percent_ / 100;
    pixels_ = std::clamp(minimum_, share, std::max(share, space - kept_));
    return ccSizer::CalculateRectangle(remaining);
  }

 private:
  int percent_;
  int minimum_ = 0;
  int kept_ = 0;
  int pixels_ = 0;
};
