// A telephone number typed as its 7 or 10 digits, with or without the marks
// "()-. " between them, shown as a person reads it ("555-0142",
// "(555) 555-0142") and kept as its digits, as the phone value keeps it.
// Only digits and those marks are typed, and no more than 10 digits.
#pragma once

#include "vydm/vywin.h"

class vyPhoneEditFormatter : public vyEditFormatter {
 public:
  // The shown form of a phone number; any other text as it is.
  QString Format(const QString& text) const override;
  // The digits of a phone number; any other text as it is.
  QString Unformat(const QString& text) const override;
  bool IsValid(const QString& text) const override;
  bool Accepts(const QString& text) const override;
  QString Refusal(const QString& text) const override;
};
