// CNumberIncrementer: a text counter that counts only pure digit strings.
#pragma once

#include "mfc/afxstr.h"

class CNumberIncrementer {
 public:
  CNumberIncrementer() : counter_(QStringLiteral("0")) {}
  explicit CNumberIncrementer(const CString& counter) : counter_(counter) {}
  CNumberIncrementer(const CNumberIncrementer&) = default;
  CNumberIncrementer(CNumberIncrementer&&) noexcept = default;
  CNumberIncrementer& operator=(const CNumberIncrementer&) = default;
  CNumberIncrementer& operator=(CNumberIncrementer&&) noexcept = default;

  // Counts on and answers the counter ("0099" becomes "0100").  A counter
  // that is empty or holds anything but digits (a sign, a decimal point, a
  // letter) becomes empty.
  CNumberIncrementer& operator++();
  // Counts on and answers the counter as it was.
  CNumberIncrementer operator++(int);

  const CString& Value() const { return counter_; }
  operator const CString&() const { return counter_; }  // NOLINT: the counter is its text

 private:
  void _Increment();

  CString counter_;
};
