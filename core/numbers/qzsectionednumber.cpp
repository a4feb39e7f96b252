/*
 * Splits a number into runs of letters, digits and separators, and builds from them a sort key or
 * the next number. The methods peel runs off a local copy of text_, and each _Extract call
 * shortens that copy, so their order matters. SortKey upper-cases the padded key from
 * UncompressedSortKey and shortens its padding. IncrementLast and IncrementFirst store their
 * result through Accept; when they fail they return an empty string and leave text_ as it was.
 */
#include "core/numbers/qzsectionednumber.h"

#include "core/numbers/digitcounter.h"

namespace {

// Sorts below digits and letters, so shorter sections come first, and just above the space that
// marks a leading separator.
const QChar kPad = u'!';

// The one character that stands for a separator in a sort key: separators
// that people use alike sort alike.
QChar SeparatorKey(QChar c) {
  struct Group {
    const char16_t* members;
    char16_t key;
  };
  static const Group groups[] = {
      {u"-~_", u'-'}, {u"\"',.^`|", u'.'}, {u"\\/", u'/'}, {u":;", u':'}, {u"([<{", u'['}, {u")]>}", u']'},
  };
  for (const Group& group : groups)
    if (QStringView(group.members).contains(c)) return QChar(group.key);
  return c;
}

// The length of the run of characters of one class at the start (or end).
qsizetype LeadingRun(const CString& text) {
  if (text.isEmpty()) return 0;
  const auto kind = qzSectionedNumber::ClassOf(text.front());
  qsizetype length = 1;
  while (length < text.size() && qzSectionedNumber::ClassOf(text[length]) == kind) ++length;
  return length;
}

qsizetype TrailingRun(const CString& text) {
  if (text.isEmpty()) return 0;
  const auto kind = qzSectionedNumber::ClassOf(text.back());
  qsizetype length = 1;
  while (length < text.size() && qzSectionedNumber::ClassOf(text[text.size() - 1 - length]) == kind) ++length;
  return length;
}

bool IsSeparatorSection(const CString& section) {
  return !section.isEmpty() && qzSectionedNumber::ClassOf(section.front()) == qzSectionedNumber::Separator;
}

bool IsLetterSection(const CString& section) {
  return !section.isEmpty() && qzSectionedNumber::ClassOf(section.front()) == qzSectionedNumber::Letter;
}

// The next letter group of one or two letters ("Z" gives "AA", "AZ" gives
// "BA"); empty when a two-letter group runs over ("ZZ").
CString NextLetters(CString letters) {
  // Works from the right: a Z wraps to A and carries on, any other letter steps up and ends the
  // carry.
  bool carry = true;
  for (qsizetype i = letters.size() - 1; i >= 0 && carry; --i) {
    const QChar c = letters[i];
    if (c == u'z') {
      letters[i] = u'a';
    } else if (c == u'Z') {
      letters[i] = u'A';
    } else {
      letters[i] = QChar(static_cast<char16_t>(c.unicode() + 1));
      carry = false;
    }
  }
  if (!carry) return letters;
  // The carry ran out of the group. One letter has wrapped to "A" and gets a second in front, in
  // the same case; two letters have no successor.
  if (letters.size() > 1) return CString();
  return (letters.front().isUpper() ? QStringLiteral("A") : QStringLiteral("a")) + letters;
}

}  // namespace

qzSectionedNumber::CharClass qzSectionedNumber::ClassOf(QChar c) {
  // Letters are tested first, so the wider test below leaves only number characters for Digit.
  if (c.isLetter()) return Letter;
  if (c.isLetterOrNumber()) return Digit;
  return Separator;
}

const CString& qzSectionedNumber::operator=(const CString& text) {
  text_ = text;
  return text_;
}

CString qzSectionedNumber::GetFirstSection(const CString& text) const { return text.left(LeadingRun(text)); }

CString qzSectionedNumber::_GetLastSection(const CString& text) const { return text.right(TrailingRun(text)); }

CString qzSectionedNumber::_ExtractSection(CString& text) const {
  const CString section = GetFirstSection(text);
  text.remove(0, section.size());
  return section;
}

CString qzSectionedNumber::_ExtractSectionFromEnd(CString& text) const {
  const CString section = _GetLastSection(text);
  text.chop(section.size());
  return section;
}

CString qzSectionedNumber::_ExtractSeparator(CString& text) const {
  // Without a separator the text stays whole and the pad fills the place, so each section in a key
  // is followed by exactly one character. A run such as "--" shrinks to the key of its first
  // character.
  if (!IsSeparatorSection(GetFirstSection(text))) return CString(kPad);
  return CString(SeparatorKey(_ExtractSection(text).front()));
}

CString qzSectionedNumber::_PadString(const CString& text, int length, bool numeric) const {
  if (text.size() >= length) return text;
  const CString pad(length - text.size(), kPad);
  // Digits are padded on the left so that they sort by value: at width 3, "!!9" comes before
  // "!10".
  return numeric ? pad + text : text + pad;
}

CString qzSectionedNumber::_GetCompressedString(int run) const {
  // Longer runs get smaller characters: a run of 1 gives 126, a run of 3 gives 124. The run must
  // lie between 1 and 126.
  return CString(kPad) + QChar(static_cast<char16_t>(127 - run));
}

bool qzSectionedNumber::_SeparatorPair(const CString& opening, const CString& closing) const {
  return (opening == u"(" && closing == u")") || (opening == u"[" && closing == u"]");
}

CString qzSectionedNumber::UncompressedSortKey() const {
  CString rest = text_;
  CString key;
  if (IsSeparatorSection(GetFirstSection(rest))) {
    _ExtractSection(rest);
    key = QStringLiteral(" ");
  }
  for (int i = 0; i < maximumLength_; ++i) {
    // In a text within the maximum length, section i has at least i characters before it, so the
    // width can shrink by one each time. With a maximum of 3, "A-5" gives "!A!-!5!!!".
    const int width = maximumLength_ - i;
    CString section = _ExtractSection(rest);
    const CString separator = _ExtractSeparator(rest);
    // A single letter sorts before a group of letters: "B" before "AA".
    if (section.size() == 1 && ClassOf(section.front()) == Letter && width > 1) section.prepend(kPad);
    const bool numeric = !section.isEmpty() && _IsCharNumeric(section.front());
    key += _PadString(section, width, numeric);
    key += separator;
  }
  return key;
}

CString qzSectionedNumber::SortKey() const {
  // Runs longer than 126 are written as several runs, so that the second
  // character stays between 1 and 126 and longer runs still sort first.
  constexpr int kLongestRun = 126;
  const CString uncompressed = UncompressedSortKey().toUpper();
  CString key;
  key.reserve(uncompressed.size());
  for (qsizetype i = 0; i < uncompressed.size();) {
    if (uncompressed[i] != kPad) {
      key += uncompressed[i++];
      continue;
    }
    int run = 0;
    while (i < uncompressed.size() && uncompressed[i] == kPad) ++run, ++i;
    // A run of 300 is written as 126, 126 and 48.
    for (; run > kLongestRun; run -= kLongestRun) key += _GetCompressedString(kLongestRun);
    key += _GetCompressedString(run);
  }
  return key;
}

CString qzSectionedNumber::_GetIncrementedString(const CString& section) const {
  if (section.isEmpty()) return CString();
  if (_IsCharNumeric(section.front())) return qzNextDigits(section);
  // Three or more letters count as a word, which has no successor.
  if (section.size() > 2) return CString();
  return NextLetters(section);
}

CString qzSectionedNumber::Accept(const CString& next) {
  // With a maximum length of 2, "99" can't become "100": the result is empty and text_ keeps "99".
  if (next.isEmpty() || next.size() > maximumLength_) return CString();
  text_ = next;
  return text_;
}

CString qzSectionedNumber::IncrementLast() {
  CString rest = text_;
  if (rest.isEmpty()) return CString();
  // Outer separators are set aside and put back: "(A-9)" leaves "A-9", whose last run counts on to
  // give "(A-10)". A text of separators alone leaves nothing to count.
  const CString prefix = IsSeparatorSection(GetFirstSection(rest)) ? _ExtractSection(rest) : CString();
  const CString suffix = IsSeparatorSection(_GetLastSection(rest)) ? _ExtractSectionFromEnd(rest) : CString();
  const CString last = _ExtractSectionFromEnd(rest);
  if (last.isEmpty()) return CString();
  const CString next = _GetIncrementedString(last);
  if (next.isEmpty()) return CString();
  return Accept(prefix + rest + next + suffix);
}

CString qzSectionedNumber::IncrementFirst() {
  CString rest = text_;
  if (rest.isEmpty()) return CString();
  const CString first = GetFirstSection(rest);
  // A leading word is kept and the section after it counts: "ABC-1.5" gives "ABC-2".
  const CString word = first.size() >= 3 && IsLetterSection(first) ? _ExtractSection(rest) : CString();
  const CString opening = IsSeparatorSection(GetFirstSection(rest)) ? _ExtractSection(rest) : CString();
  const CString closing = IsSeparatorSection(_GetLastSection(rest)) ? _ExtractSectionFromEnd(rest) : CString();
  const CString section = _ExtractSection(rest);
  if (section.isEmpty()) return CString();
  CString next = _GetIncrementedString(section);
  if (next.isEmpty()) return CString();
  // "A.5" gives "B.5", but "1.5" gives "2".
  if (IsLetterSection(next)) next += rest;
  // Matching brackets are kept, so "(1)" gives "(2)". Otherwise the closing separator is dropped,
  // and the opening one stays only to join a word to its number.
  if (_SeparatorPair(opening, closing))
    next = opening + next + closing;
  else if (!word.isEmpty())
    next.prepend(opening);
  return Accept(word + next);
}
