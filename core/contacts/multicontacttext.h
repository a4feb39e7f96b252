// qzMultiContactText: the text of a multi-contact field and the resolved
// contacts it shows.  Every resolved contact stands in the text as its name
// followed by ";" and one space; a segment covers the name and its ";" (not
// the space) and keeps the contact's id.  Text outside the segments is
// unresolved: typed and not yet resolved, or pasted.  Every edit keeps the
// segments on the characters they stand for: segments after an edit move,
// segments an edit cuts into are dropped (their text is no name any more).
#pragma once

#include <QString>
#include <functional>
#include <vector>

// What follows a resolved contact's name in the text; typed, it resolves
// the words before it.
inline constexpr QChar kContactSeparator = u';';

// A stretch of the text, [begin, end).
struct qzTextRange {
  int begin = 0;
  int end = 0;

  bool IsEmpty() const { return end <= begin; }
  int Length() const { return end - begin; }
  bool operator==(const qzTextRange&) const = default;
};

struct qzContactSegment {
  qzTextRange range;  // the name and its ";"
  QString id;
  QString text;  // the name and its ";"

  // The name as stored: the segment text without its ";".
  QString Name() const { return text.left(text.size() - 1); }
};

class qzMultiContactText {
 public:
  // The id that marks a copied stretch of unresolved text.
  static QString UnresolvedId() { return QStringLiteral("#unresolved#"); }

  const QString& Text() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  const std::vector<qzContactSegment>& Segments() const { return segments_; }

  // Everything goes; the text and segments of a stored contacts XML value
  // come instead.  Text that is no contacts XML gives no contacts.
  void FromContactsXML(const QString& xml);
  // The text shown for a stored contacts XML value: each name followed by "; ".
  static QString NamesOf(const QString& xml);
  // The stored value: a contact per segment ("Name" without the ";");
  // unresolved text is not stored.  False when a name holds a character
  // that XML cannot carry (nothing is written then).
  bool ToContactsXML(QString* xml) const;
  void Clear();
  // The name, ";" and one space at the end, with its segment.
  void AppendContact(const QString& id, const QString& name);

  // The segment a character belongs to; null for unresolved text.
  const qzContactSegment* SegmentAt(int position) const;
  // Whether the range shares a character with a segment.
  bool Touches(qzTextRange range) const;
  // The range grown to hold every segment it touches whole.
  qzTextRange WidenToSegments(qzTextRange range) const;

  void Remove(qzTextRange range);
  void Insert(int position, const QString& text);
  void Replace(qzTextRange range, const QString& text);
  // What Backspace or Delete at a caret removes: the character before (or
  // after) it, or the whole segment that character belongs to.
  qzTextRange BackspaceRange(int caret) const;
  qzTextRange DeleteRange(int caret) const;

  // The unresolved word around a caret: the text between the segment before
  // and the segment after it, without surrounding spaces.
  qzTextRange WordAt(int caret) const;
  // The first unresolved word at or after a position; empty at the end.
  qzTextRange NextWord(int from) const;
  // Makes a word a resolved contact: the name (when not empty) replaces it,
  // ";" ends it, a space follows it.  Answers where the segment ends.
  int ResolveWord(qzTextRange word, const QString& id, const QString& name);
  // Exactly one space after every segment.
  void NormaliseSpacing();
  // The range that holds the text beyond a maximum length, grown over a
  // segment that the limit cuts; empty when the text fits.
  qzTextRange OverflowRange(int maximumLength) const;

  // The clipboard form of a selection: each segment in it as a contact
  // (its text, ";" included, as the name), each unresolved stretch as a
  // contact of the unresolved id.
  QString SelectionXML(qzTextRange selection) const;
  // Pastes contacts from clipboard XML over a selection: when the first
  // name fits in the room, the selection goes and each name with a space
  // after it is inserted while it fits in the room left (each uses its
  // length and one more).  A contact whose id `isKnownId` accepts becomes a
  // segment; any other is unresolved text.  Answers the position after the
  // last one pasted, or -1 (nothing changed) when the first did not fit.
  int PasteContacts(qzTextRange selection, const QString& xml, int room,
                    const std::function<bool(const QString&)>& isKnownId);

 private:
  void Shift(int from, int by);
  void AddSegment(qzTextRange range, const QString& id);

  QString text_;
  std::vector<qzContactSegment> segments_;  // in text order
};
