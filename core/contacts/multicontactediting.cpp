/*
 * Keeps a contact field's text, selection and caret in step without touching a window. Each edit
 * changes text_ first and then goes through SetSelection, which fits the range to the new length
 * and puts the caret at its end.
 */
#include "core/contacts/multicontactediting.h"

#include <algorithm>

void qzMultiContactEditing::SetSelection(qzTextRange selection) {
  selection.begin = std::clamp(selection.begin, 0, text_.Length());
  // The end is clamped against the fitted begin, so a reversed range is not swapped but collapses:
  // {7, 3} becomes {7, 7}.
  selection.end = std::clamp(selection.end, selection.begin, text_.Length());
  selection_ = selection;
  caret_ = selection.end;
}

void qzMultiContactEditing::Collapse(int caret) { SetSelection({caret, caret}); }

bool qzMultiContactEditing::OnArrow(Arrow arrow, bool control) {
  const bool left = arrow == Arrow::Left;
  if (HasSelection()) {
    Collapse(left ? selection_.begin : selection_.end);
    return true;
  }
  // Ctrl with an arrow and no selection is claimed, yet the caret stays where it is.
  if (control) return true;
  const int probe = left ? std::max(caret_ - 1, 0) : caret_ + 1;
  const qzContactSegment* segment = text_.SegmentAt(probe);
  if (!segment) return false;
  SetSelection(segment->range);
  return true;
}

bool qzMultiContactEditing::Erase(bool forward) {
  const qzTextRange removed =
      HasSelection() ? selection_ : (forward ? text_.DeleteRange(caret_) : text_.BackspaceRange(caret_));
  if (removed.IsEmpty()) return false;
  text_.Remove(removed);
  Collapse(removed.begin);
  return true;
}

bool qzMultiContactEditing::Type(QChar character) {
  // A full field still takes a character over a selection, which makes room for it.
  if (text_.Length() >= maximumLength_ && !HasSelection()) return false;
  const int at = selection_.begin;
  text_.Replace(selection_, QString(character));
  Collapse(at + 1);
  return true;
}

bool qzMultiContactEditing::PasteText(const QString& text) {
  // The selected text gives up its room: with a maximum of 100, a length of 95 and 10 selected, 15
  // characters fit. A longer paste is refused whole.
  const int room = maximumLength_ - text_.Length() + selection_.Length();
  if (text.size() > room) return false;
  const int at = selection_.begin;
  text_.Replace(selection_, text);
  Collapse(at + static_cast<int>(text.size()));
  return true;
}

void qzMultiContactEditing::OnMouseUp() {
  mouseDown_ = false;
  if (text_.Touches(selection_)) SetSelection(text_.WidenToSegments(selection_));
}

qzMultiContactEditing::CheckResult qzMultiContactEditing::Check(const ContactFinder& find) {
  for (qzTextRange word = text_.NextWord(0); !word.IsEmpty(); word = text_.NextWord(word.end)) {
    const std::optional<Found> found = find(text_.Text().mid(word.begin, word.Length()));
    if (!found) {
      SetSelection(word);
      return {false, word, {}};
    }
    // The name put in may differ in length from the word, so the search continues from its new
    // end.
    word.end = text_.ResolveWord(word, found->id, found->name);
  }
  // Spacing can change the length, so it comes before the length test.
  text_.NormaliseSpacing();
  if (const qzTextRange overflow = text_.OverflowRange(maximumLength_); !overflow.IsEmpty()) {
    SetSelection(overflow);
    return {false, overflow,
            QStringLiteral("Too many characters. A maximum of %1 characters is allowed.").arg(maximumLength_)};
  }
  Collapse(text_.Length());
  return {};
}
