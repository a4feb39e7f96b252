// How a detail compares its doubles (money, quantities, rates): a value
// closer to zero than the tolerance counts as zero, and a new value this
// close to the old one counts as unchanged.
#pragma once

namespace changeevents {

inline constexpr double kAmountTolerance = 0.00001;

inline bool IsZeroAmount(double x) { return x > -kAmountTolerance && x < kAmountTolerance; }
inline bool AmountChanged(double old, double value) {
  return !(old > value - kAmountTolerance && old < value + kAmountTolerance);
}

}  // namespace changeevents
