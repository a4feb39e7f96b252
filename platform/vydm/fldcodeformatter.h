// The edit formatter of a key field of the suite (job numbers, extras,
// contracts, contract items...): how the data folder formats keys of that
// kind decides what an edit shows and what it stores.
//
// The kind's key format (the control file's xk_* calls) gives the key's
// width, whether its letters are capitals, its punctuation and whether it is
// right-justified.  The punctuation is a mask: "#" stands for one character
// of the key, any other character is shown between them and never stored
// ("##-###" shows "AB123" as "AB-123").  A right-justified key is shown
// padded on the left to the mask's width.  A typed key longer than the width
// is refused.
#pragma once

#include "vycommon/controlfile.h"
#include "vydm/vywin.h"

class vyFldCodeEditFormatter : public vyEditFormatter {
 public:
  // The format is read once, from the process's data folder; the second
  // number is kept for the callers' sake.
  vyFldCodeEditFormatter(short kind, short mode);

  QString Format(const QString& stored) const override { return format_.Format(stored); }
  QString Unformat(const QString& shown) const override { return format_.Unformat(shown); }
  bool IsValid(const QString& shown) const override { return Unformat(shown).size() <= format_.width; }

  short Kind() const { return kind_; }
  short Width() const { return format_.width; }

 private:
  short kind_;
  xk_key_format format_;
};
