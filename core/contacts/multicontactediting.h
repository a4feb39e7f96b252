// qzMultiContactEditing: what the keys, typed characters, the mouse and the
// check of a multi-contact field do to its text and selection.  Arrows step
// over a resolved contact by selecting it whole, Backspace and Delete take
// a contact whole, a full field drops what is typed, a mouse selection
// grows to whole contacts; the check turns every unresolved word into a
// contact, or selects the first word that is none, and refuses a text
// longer than the field.
#pragma once

#include "core/contacts/multicontacttext.h"

#include <functional>
#include <optional>

class qzMultiContactEditing {
 public:
  enum class Arrow { Left, Right };
  // A contact found for a word: its id and name (an empty name keeps the
  // word as it was typed).
  struct Found {
    QString id;
    QString name;
  };
  using ContactFinder = std::function<std::optional<Found>(const QString& word)>;
  struct CheckResult {
    bool valid = true;
    qzTextRange failed;   // selected when not valid
    QString message;      // empty for a word that is no contact
  };

  explicit qzMultiContactEditing(int maximumLength) : maximumLength_(maximumLength) {}

  qzMultiContactText& Text() { return text_; }
  const qzMultiContactText& Text() const { return text_; }
  int MaximumLength() const { return maximumLength_; }
  qzTextRange Selection() const { return selection_; }
  void SetSelection(qzTextRange selection);
  bool HasSelection() const { return !selection_.IsEmpty(); }
  int Caret() const { return caret_; }

  // Left or Right; true when handled here (false: the caret moves as usual).
  bool OnArrow(Arrow arrow, bool control);
  // Backspace (backward) or Delete (forward); true when the text changed.
  bool Erase(bool forward);
  // A typed character replaces the selection or goes in at the caret; false
  // (dropped) when the field is full.
  bool Type(QChar character);
  // Paste of plain text over the selection, when it fits.
  bool PasteText(const QString& text);

  void OnMouseDown() { mouseDown_ = true; }
  void OnMouseUp();
  bool MouseDown() const { return mouseDown_; }

  // Resolves every unresolved word in order through `find`, spaces the
  // contacts and checks the length.  On success the caret goes to the end.
  CheckResult Check(const ContactFinder& find);

 private:
  void Collapse(int caret);

  qzMultiContactText text_;
  int maximumLength_;
  qzTextRange selection_;
  int caret_ = 0;
  bool mouseDown_ = false;
};
