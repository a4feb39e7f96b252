/*
 * Both operators count through _Increment, which passes pure digits to qzNextDigits and empties
 * the counter for any other text; once empty, it stays empty.
 */
#include "core/numbers/numberincrementer.h"

#include "core/numbers/digitcounter.h"
#include "core/numbers/qzsectionednumber.h"

#include <algorithm>

CNumberIncrementer& CNumberIncrementer::operator++() {
  _Increment();
  return *this;
}

CNumberIncrementer CNumberIncrementer::operator++(int) {
  CNumberIncrementer old(*this);
  _Increment();
  return old;
}

void CNumberIncrementer::_Increment() {
  const bool digitsOnly =
      !counter_.isEmpty() && std::all_of(counter_.cbegin(), counter_.cend(), qzSectionedNumber::_IsCharNumeric);
  counter_ = digitsOnly ? qzNextDigits(counter_) : CString();
}
