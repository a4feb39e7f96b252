/*
 * Keeps a text and a sorted list of segments over it in step, so that names already tied to an id
 * survive typing, deleting and pasting around them. Edits within the text go through Remove and
 * Insert, which drop the segments they cut into and move the later ones with Shift. New segments
 * come from AddSegment, which reads the text, so the characters must be in place first. The range
 * queries change nothing, and the positions they give hold until the next edit in front of them.
 */
#include "core/contacts/multicontacttext.h"

#include "core/contacts/xmldocuments.h"

#include <algorithm>

namespace {

constexpr QChar kSpace = u' ';

}  // namespace

void qzMultiContactText::Clear() {
  text_.clear();
  segments_.clear();
}

QString qzMultiContactText::NamesOf(const QString& xml) {
  qzMultiContactText stored;
  stored.FromContactsXML(xml);
  return stored.Text();
}

void qzMultiContactText::FromContactsXML(const QString& xml) {
  Clear();
  CContactsXML contacts;
  if (xml.isEmpty() || !contacts.LoadXML(xml)) return;
  QString id, name;
  for (int i = 0; contacts.GetContact(i, &id, &name); ++i) AppendContact(id, name);
}

bool qzMultiContactText::ToContactsXML(QString* xml) const {
  CContactsXML contacts;
  contacts.LoadXML({});
  for (const auto& segment : segments_) contacts.AddContact(segment.id, segment.Name());
  const std::optional<QString> written = contacts.GetXML();
  if (written) *xml = *written;
  return written.has_value();
}

void qzMultiContactText::AppendContact(const QString& id, const QString& name) {
  // With an empty text, "Ann" gives "Ann; " of length 5 and the segment [0, 4).
  const int begin = Length();
  text_ += name + kContactSeparator + kSpace;
  AddSegment({begin, Length() - 1}, id);
}

// Goes in before the first segment that begins at or after the range's end, which keeps the text
// order that WordAt and SelectionXML rely on. The range must not overlap a segment already there.
void qzMultiContactText::AddSegment(qzTextRange range, const QString& id) {
  qzContactSegment segment{range, id, text_.mid(range.begin, range.Length())};
  const auto after = std::find_if(segments_.begin(), segments_.end(),
                                  [&](const qzContactSegment& s) { return s.range.begin >= range.end; });
  segments_.insert(after, std::move(segment));
}

// The end is exclusive: for a segment [0, 4) position 3 finds it, and position 4, the space after
// it, gives null.
const qzContactSegment* qzMultiContactText::SegmentAt(int position) const {
  for (const auto& segment : segments_) {
    if (segment.range.begin <= position && position < segment.range.end) return &segment;
  }
  return nullptr;
}

// An empty range strictly inside a segment counts as touching it; one at either edge does not.
bool qzMultiContactText::Touches(qzTextRange range) const {
  return std::any_of(segments_.begin(), segments_.end(), [&](const qzContactSegment& s) {
    return s.range.begin < range.end && range.begin < s.range.end;
  });
}

// One pass is enough: segments do not overlap, so growing to the edges of one cannot reach into
// another.
qzTextRange qzMultiContactText::WidenToSegments(qzTextRange range) const {
  for (const auto& segment : segments_) {
    const bool touches = segment.range.begin < range.end && range.begin < segment.range.end;
    if (!touches) continue;
    range.begin = std::min(range.begin, segment.range.begin);
    range.end = std::max(range.end, segment.range.end);
  }
  return range;
}

// A segment that begins exactly at `from` moves as well. One that begins earlier stays whole, so
// segments cut by an edit have to be dropped before this runs.
void qzMultiContactText::Shift(int from, int by) {
  for (auto& segment : segments_) {
    if (segment.range.begin >= from) {
      segment.range.begin += by;
      segment.range.end += by;
    }
  }
}

// Removing [0, 5) from "Ann; Bob; " drops the segment [0, 4) and moves [5, 9) to [0, 4).
void qzMultiContactText::Remove(qzTextRange range) {
  range.begin = std::clamp(range.begin, 0, Length());
  range.end = std::clamp(range.end, range.begin, Length());
  if (range.IsEmpty()) return;
  std::erase_if(segments_, [&](const qzContactSegment& s) {
    return s.range.begin < range.end && range.begin < s.range.end;
  });
  text_.remove(range.begin, range.Length());
  Shift(range.end, -range.Length());
}

void qzMultiContactText::Insert(int position, const QString& text) {
  position = std::clamp(position, 0, Length());
  if (text.isEmpty()) return;
  // Both comparisons are strict, so text put in at a segment's edge leaves it whole: at its begin
  // the segment moves right, at its end it stays.
  std::erase_if(segments_,
                [&](const qzContactSegment& s) { return s.range.begin < position && position < s.range.end; });
  Shift(position, static_cast<int>(text.size()));
  text_.insert(position, text);
}

void qzMultiContactText::Replace(qzTextRange range, const QString& text) {
  Remove(range);
  Insert(range.begin, text);
}

// In "Ann; " a caret at 5 gives [4, 5), the space, and a caret at 4 gives [0, 4), the whole name.
// A caret at 0 or outside the text gives an empty range, which Remove ignores.
qzTextRange qzMultiContactText::BackspaceRange(int caret) const {
  if (caret <= 0 || caret > Length()) return {caret, caret};
  if (const auto* segment = SegmentAt(caret - 1)) return segment->range;
  return {caret - 1, caret};
}

qzTextRange qzMultiContactText::DeleteRange(int caret) const {
  if (caret < 0 || caret >= Length()) return {caret, caret};
  if (const auto* segment = SegmentAt(caret)) return segment->range;
  return {caret, caret + 1};
}

qzTextRange qzMultiContactText::WordAt(int caret) const {
  // A caret inside a segment has no word. One directly before a segment passes, and its word is
  // the text in front of that segment.
  if (SegmentAt(caret) && SegmentAt(caret)->range.begin < caret) return {caret, caret};
  // In "Ann; bob" with the caret at 6 the bounds become 4 and 8, and trimming the space leaves [5,
  // 8).
  int begin = 0;
  int end = Length();
  for (const auto& segment : segments_) {
    if (segment.range.end <= caret) begin = segment.range.end;
    if (segment.range.begin >= caret) {
      end = segment.range.begin;
      break;
    }
  }
  while (begin < end && text_[begin] == kSpace) ++begin;
  while (end > begin && text_[end - 1] == kSpace) --end;
  return {begin, end};
}

qzTextRange qzMultiContactText::NextWord(int from) const {
  int position = std::max(from, 0);
  while (position < Length()) {
    if (const auto* segment = SegmentAt(position)) {
      position = segment->range.end;
    } else if (text_[position] == kSpace) {
      ++position;
    } else {
      break;
    }
  }
  if (position >= Length()) return {Length(), Length()};
  // WordAt can begin earlier than `position` when the search starts in mid-word; the answer then
  // holds just the rest of that word.
  const qzTextRange word = WordAt(position);
  return {position, word.end};
}

int qzMultiContactText::ResolveWord(qzTextRange word, const QString& id, const QString& name) {
  if (!name.isEmpty() && name != text_.mid(word.begin, word.Length())) {
    Replace(word, name);
    word.end = word.begin + static_cast<int>(name.size());
  }
  // A replacing name overwrites a typed ";" too, so it is put back here. For "ann;" and the name
  // "Ann Lee" the word ends at 7, then at 8, and the text becomes "Ann Lee; ".
  if (word.IsEmpty() || text_[word.end - 1] != kContactSeparator) {
    Insert(word.end, QString(kContactSeparator));
    ++word.end;
  }
  if (word.end >= Length() || text_[word.end] != kSpace) Insert(word.end, QString(kSpace));
  // Comes last because AddSegment copies the text of the range, which must already end in its ";".
  AddSegment(word, id);
  return word.end;
}

void qzMultiContactText::NormaliseSpacing() {
  for (size_t i = 0; i < segments_.size(); ++i) {
    // Read afresh for each segment, since the edits below shift the ones behind it.
    const int end = segments_[i].range.end;
    if (end >= Length() || text_[end] != kSpace) {
      Insert(end, QString(kSpace));
      continue;
    }
    int spaces = end + 1;
    while (spaces < Length() && text_[spaces] == kSpace) ++spaces;
    Remove({end + 1, spaces});
  }
}

qzTextRange qzMultiContactText::OverflowRange(int maximumLength) const {
  if (Length() <= maximumLength) return {Length(), Length()};
  int begin = std::max(maximumLength, 0);
  // A limit of 6 on "Ann; Bob; " falls inside [5, 9), so the range becomes [5, 10) and no half
  // name is left.
  if (const auto* segment = SegmentAt(begin); segment && segment->range.begin < begin) begin = segment->range.begin;
  return {begin, Length()};
}

QString qzMultiContactText::SelectionXML(qzTextRange selection) const {
  CContactsXML contacts;
  contacts.LoadXML({});
  const auto addUnresolved = [&](int begin, int end) {
    const QString stretch = text_.mid(begin, end - begin).trimmed();
    if (!stretch.isEmpty()) contacts.AddContact(UnresolvedId(), stretch);
  };
  int position = selection.begin;
  for (const auto& segment : segments_) {
    if (segment.range.end <= selection.begin || segment.range.begin >= selection.end) continue;
    // A partly selected segment is copied whole. std::max makes the stretch empty when the segment
    // begins before the selection, and after the loop when the last one ends beyond it.
    addUnresolved(position, std::max(position, segment.range.begin));
    contacts.AddContact(segment.id, segment.text);
    position = segment.range.end;
  }
  addUnresolved(position, std::max(position, selection.end));
  return contacts.GetXML().value_or(QString());
}

int qzMultiContactText::PasteContacts(qzTextRange selection, const QString& xml, int room,
                                      const std::function<bool(const QString&)>& isKnownId) {
  CContactsXML contacts;
  QString id, name;
  if (!contacts.LoadXML(xml) || !contacts.GetContact(0, &id, &name) || name.size() >= room) return -1;
  Remove(selection);
  int position = selection.begin;
  for (int i = 0; contacts.GetContact(i, &id, &name); ++i) {
    const bool resolved = id != UnresolvedId() && isKnownId(id);
    if (resolved && !name.endsWith(kContactSeparator)) name += kContactSeparator;
    if (name.size() >= room) break;
    // Counts the name and its space: with a room of 10, "Ann;" uses 5, and "Bob;" still fits in
    // the 5 left.
    room -= static_cast<int>(name.size()) + 1;
    Insert(position, name + kSpace);
    // Has to follow Insert, which would otherwise shift the new segment off its own name.
    if (resolved) AddSegment({position, position + static_cast<int>(name.size())}, id);
    position += static_cast<int>(name.size()) + 1;
  }
  return position;
}
