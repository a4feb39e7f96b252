// qzSectionedNumber: a document number ("RFI-009", "1.9", "CO-1A", "(12)")
// read as a run of sections -- letters, digits and separators -- with a
// sort key that orders numbers as people expect ("RFI-2" before "RFI-10")
// and the next number by its first or its last section.
//
// The maximum length is that of the column that stores the number: a next
// number that does not fit is refused, and the sort key pads every section
// to it.
#pragma once

#include "mfc/afxstr.h"

class qzSectionedNumber {
 public:
  // The class of a character.
  enum CharClass : int { Letter = 0, Digit = 1, Separator = 2 };

  explicit qzSectionedNumber(const CString& text = CString(), int maximumLength = 0)
      : text_(text), maximumLength_(maximumLength) {}
  qzSectionedNumber(const qzSectionedNumber&) = default;
  qzSectionedNumber& operator=(const qzSectionedNumber&) = default;
  // Replaces the text and keeps the maximum length.
  const CString& operator=(const CString& text);

  const CString& Text() const { return text_; }
  int MaximumLength() const { return maximumLength_; }

  // The key that orders numbers: every section padded to its place, upper
  // case, runs of the pad character "!" compressed to two characters.
  CString SortKey() const;
  CString UncompressedSortKey() const;

  // The next number by the last section ("1.9" gives "1.10", "(9)" gives
  // "(10)") or by the first ("RFI 7" gives "RFI 8", "1.5" gives "2", "A.5"
  // gives "B.5").  It becomes the text when it fits the maximum length;
  // empty, and the text kept, when there is no next number or it does not fit.
  CString IncrementLast();
  CString IncrementFirst();

  // The longest start of the text whose characters share the class of its
  // first character; empty for an empty text.
  CString GetFirstSection(const CString& text) const;

  static CharClass ClassOf(QChar c);
  static bool _IsCharNumeric(QChar c) { return ClassOf(c) == Digit; }

 private:
  CString _GetLastSection(const CString& text) const;
  CString _ExtractSection(CString& text) const;
  CString _ExtractSectionFromEnd(CString& text) const;
  CString _ExtractSeparator(CString& text) const;
  CString _PadString(const CString& text, int length, bool numeric) const;
  CString _GetCompressedString(int run) const;
  bool _SeparatorPair(const CString& opening, const CString& closing) const;
  CString _GetIncrementedString(const CString& section) const;
  // Keeps a next number that fits as the text; answers it, or empty.
  CString Accept(const CString& next);

  CString text_;
  int maximumLength_;
};
