/*
 * Joins the editing model to a live edit window and to the address book. A handler that edits
 * chooses its window, reads the window's text and selection into editing_, changes the model and
 * writes it back with SetText; skipping the read would edit stale text. A handler answers 1 when
 * it has dealt with the event and 0 when the window should act by itself. Check, run by Tab,
 * Return, the separator and the formatter's validation, turns words into contacts. The optional
 * lookup_ completes typed names and spares Check a search when its current row already matches.
 */
#include "core/contacts/multicontactformatteddata.h"

#include "com/bstr.h"
#include "core/contacts/contactclipboard.h"
#include "core/contacts/contactlookupsource.h"
#include "core/contacts/newcontactresolver.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/fieldcoreconstants.h"
#include "hqm/messagebox.h"
#include "suite/vyAddressBook.h"
#include "vydm/events.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

bool ControlHeld() {
  return GetKeyState(static_cast<int>(VK_CONTROL)) < 0 || (QApplication::keyboardModifiers() & Qt::ControlModifier);
}

QLineEdit* LineOf(CEdit* window) { return window ? qobject_cast<QLineEdit*>(window->GetSafeHwnd()) : nullptr; }

// The window's own copy or cut, a line's or a multi-line view's.
void CopyAsUsual(CEdit* window, bool cut) {
  if (QLineEdit* line = LineOf(window)) {
    cut ? line->cut() : line->copy();
  } else if (auto* view = window ? qobject_cast<QPlainTextEdit*>(window->GetSafeHwnd()) : nullptr) {
    cut ? view->cut() : view->copy();
  }
}

// A query that fails counts as an unknown contact. Paste hands this test to the model along with
// the pasted contacts.
bool IsKnownContact(const QString& id) {
  bool valid = false;
  return SUCCEEDED(qzAddressBookInterface::Instance()->IsValidContact(id, valid)) && valid;
}

}  // namespace

// Works on another window for the length of a call.
class qzMultiContactFormattedData::WindowScope {
 public:
  WindowScope(qzMultiContactFormattedData& data, CEdit* window) : data_(data), stored_(data.window_) {
    // A null window keeps the one in force, so a call nested in another goes on with the outer
    // call's window.
    if (window) data_.window_ = window;
  }
  ~WindowScope() { data_.window_ = stored_; }
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;

 private:
  qzMultiContactFormattedData& data_;
  CEdit* stored_;
};

qzMultiContactFormattedData::qzMultiContactFormattedData(int maximumLength, qzContactComboDataSet& dataSet,
                                                         CEdit* window)
    : editing_(maximumLength), dataSet_(dataSet), window_(window) {}

qzMultiContactFormattedData::~qzMultiContactFormattedData() = default;

long qzMultiContactFormattedData::CreateLookupSource() {
  CComPtr<IUnknown> contacts = dataSet_.ContactSet();
  // Without a contact set lookup_ stays null and the answer is still S_OK. The other methods
  // therefore test lookup_ before they use it.
  if (contacts) lookup_ = std::make_unique<qzContactLookupSource>(contacts);
  return S_OK;
}

bool qzMultiContactFormattedData::IsReadOnly() const { return readOnly_ || (window_ && window_->IsReadOnly()); }

// Takes over what the window did on its own (its own cut, undo, typing):
// the changed stretch replaces the model's, so contacts outside it stay.
void qzMultiContactFormattedData::ReadWindow() {
  if (!window_) return;
  const QString shown = window_->GetWindowText();
  const QString kept = editing_.Text().Text();
  if (shown != kept) {
    // The common beginning and end are measured and only the middle is replaced. With "Ann Bob"
    // kept and "Ann Rob" shown, the prefix is 4 and the suffix 2, so range {4, 5} becomes "R".
    const qsizetype shorter = std::min(shown.size(), kept.size());
    qsizetype prefix = 0;
    while (prefix < shorter && shown[prefix] == kept[prefix]) ++prefix;
    // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix is 2, which leaves
    // no suffix, and one "a" goes in at 2.
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && shown[shown.size() - 1 - suffix] == kept[kept.size() - 1 - suffix]) ++suffix;
    editing_.Text().Replace({int(prefix), int(kept.size() - suffix)}, shown.mid(prefix, shown.size() - suffix - prefix));
  }
  int start = 0, end = 0;
  window_->GetSel(start, end);
  // The ends are put in order first, because the model would collapse a reversed range.
  editing_.SetSelection({std::min(start, end), std::max(start, end)});
}

void qzMultiContactFormattedData::SetText() {
  if (!window_) return;
  const QString& text = editing_.Text().Text();
  const bool wasModified = window_->GetModify();
  const bool changed = window_->GetWindowText() != text;
  // An equal text is not written again, which would needlessly disturb the window's own editing
  // state.
  if (changed) window_->SetWindowText(text);
  // Set explicitly, because writing the text can reset the flag. A change made earlier by the user
  // must stay marked.
  window_->SetModify(wasModified || changed);
  // The selection comes last, since writing the text moves it.
  window_->SetSel(editing_.Selection().begin, editing_.Selection().end);
}

int qzMultiContactFormattedData::OnKeyDown(vydmEvent* event) {
  auto* key = dynamic_cast<vydmEvtKey*>(event);
  // An event that is not a key event is left unhandled.
  return key ? OnKeyDown(static_cast<UINT>(key->key), key->repeat, key->flags) : 0;
}

int qzMultiContactFormattedData::OnKeyDown(UINT key, UINT, UINT, CEdit* window) {
  const WindowScope scope(*this, window);
  ReadWindow();
  const bool control = ControlHeld();
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      const auto arrow = key == VK_LEFT ? qzMultiContactEditing::Arrow::Left : qzMultiContactEditing::Arrow::Right;
      // With no contact beside the caret, the window moves it by one as usual.
      if (!editing_.OnArrow(arrow, control)) return 0;
      SetText();
      return 1;
    }
    case VK_DELETE:
      // A read-only field does not claim the key and leaves it to the caller to refuse.
      if (IsReadOnly()) return 0;
      // After a deletion the lookup follows the word that is now at the caret.
      if (editing_.Erase(true)) PositionLookup();
      SetText();
      // Claimed even when nothing was erased, so that the window does not delete a character on
      // its own.
      return 1;
    case VK_TAB:
      // A resolved text lets the focus move on; a word that is no contact
      // keeps it, selected.
      return Check(nullptr) ? 0 : 1;
    default: break;
  }
  // Without Ctrl, C, X and V are ordinary letters and arrive later through OnChar.
  if (!control) return 0;
  switch (key) {
    case 'C': Copy(); return 1;
    case 'X':
      if (IsReadOnly()) return 0;
      Cut();
      return 1;
    case 'V':
      if (IsReadOnly()) return 0;
      Paste();
      return 1;
    default: return 0;  // Ctrl+Z: the window's own undo
  }
}

int qzMultiContactFormattedData::OnChar(vydmEvent* event) {
  auto* key = dynamic_cast<vydmEvtKey*>(event);
  return key ? OnChar(static_cast<UINT>(key->key), key->repeat, key->flags) : 0;
}

int qzMultiContactFormattedData::OnChar(UINT character, UINT, UINT, CEdit* window) {
  const WindowScope scope(*this, window);
  // While the mouse button is down the selection is still being made, so a character is not
  // applied to it.
  if (editing_.MouseDown() || character == kEscapeCharacter) return 0;
  ReadWindow();
  // The separator and Return finish a word: they start the check and are not typed themselves,
  // even when the check fails.
  if (character == kContactSeparator.unicode() || character == kReturnCharacter) {
    if (character == kContactSeparator.unicode() && IsReadOnly()) return 1;
    (void)Check(nullptr);
    return 1;
  }
  if (IsReadOnly()) return 0;
  if (character == kBackspaceCharacter) {
    if (editing_.Erase(false)) PositionLookup();
    SetText();
    return 1;
  }
  // The remaining control characters and 0x7F, which some systems send for Delete, are not text.
  if (character < 0x20 || character == 0x7F) return 0;
  // A character dropped by a full field is still claimed below, or the window would type it after
  // all.
  if (editing_.Type(QChar(static_cast<char16_t>(character)))) Complete();
  SetText();
  return 1;
}

// The name of a listed contact that begins with the word just typed takes
// its place, the part not typed selected.
void qzMultiContactFormattedData::Complete() {
  const int caret = editing_.Caret();
  const qzTextRange word = editing_.Text().WordAt(caret);
  // Completion is for a word being typed at its end. With the caret inside a word, only the lookup
  // moves.
  if (!lookup_ || word.IsEmpty() || word.end != caret) return PositionLookup();
  const auto found = lookup_->Complete(editing_.Text().Text().mid(word.begin, word.Length()));
  // A name shorter than the word would put the end of the selection before the caret.
  if (!found || found->name.size() < word.Length()) return;
  editing_.Text().Replace(word, found->name);
  // With "An" typed at the start and "Anna Lee" found, {2, 8} is selected. The next character
  // typed replaces that rest, so the user can type on regardless of the suggestion.
  editing_.SetSelection({caret, word.begin + static_cast<int>(found->name.size())});
}

void qzMultiContactFormattedData::PositionLookup() {
  const qzTextRange word = editing_.Text().WordAt(editing_.Caret());
  if (lookup_ && !word.IsEmpty()) lookup_->PositionOn(editing_.Text().Text().mid(word.begin, word.Length()));
}

int qzMultiContactFormattedData::OnLButtonDown(vydmEvent*) { return OnLButtonDown(); }

int qzMultiContactFormattedData::OnLButtonDown() {
  // Until the button is released, OnChar, Cut and Paste do nothing. The answer 0 lets the window
  // place its caret.
  editing_.OnMouseDown();
  return 0;
}

int qzMultiContactFormattedData::OnLButtonUp(vydmEvent*) { return OnLButtonUp(); }

int qzMultiContactFormattedData::OnLButtonUp(CEdit* window) {
  const WindowScope scope(*this, window);
  // The window's final selection has to be read before the model widens it to whole contacts. Only
  // the selection goes back, as the text is unchanged.
  ReadWindow();
  editing_.OnMouseUp();
  if (window_) window_->SetSel(editing_.Selection().begin, editing_.Selection().end);
  return 0;
}

bool qzMultiContactFormattedData::Check(CString* message) {
  CWnd* ownerWindow = window_ ? window_->GetParent() : nullptr;
  const auto find = [&](const QString& word) -> std::optional<qzMultiContactEditing::Found> {
    // A current lookup row with the same name, ignoring case, settles the word without the
    // resolver. The empty name in the result keeps the word as it was typed.
    if (lookup_ && lookup_->Current() && lookup_->Current()->name.compare(word, Qt::CaseInsensitive) == 0)
      return qzMultiContactEditing::Found{lookup_->Current()->id, {}};
    NewContactResolver resolver(ownerWindow);
    resolver.SetText(word);
    // Every outcome but kResolved makes this the failing word, which ends the check.
    if (resolver.Resolve() != NewContactResolver::kResolved) return std::nullopt;
    return qzMultiContactEditing::Found{resolver.ContactId(),
                                        qzAddressBookInterface::Instance()->GetName(resolver.ContactId())};
  };
  const qzMultiContactEditing::CheckResult result = editing_.Check(find);
  if (window_ && window_->GetWindowText() != editing_.Text().Text()) window_->SetModify(TRUE);
  // This also shows the model's selection, so a failing word or the overflow appears selected in
  // the window.
  SetText();
  // Only an overlong text has a message; a word that is no contact is shown just by its selection.
  // A caller that passes a string gets the message there, and no box opens.
  if (!result.message.isEmpty()) {
    if (message) {
      *message = result.message;
    } else {
      (void)hqmMessageBox(result.message, QStringLiteral("Corvell"), hqmStyleOK);
    }
  }
  return result.valid;
}

bool qzMultiContactFormattedData::Validate(CString& text, CString* message) {
  // The text goes in through the window so that ReadWindow merges it as a difference, and contacts
  // outside the changed stretch survive.
  if (window_ && text != window_->GetWindowText()) window_->SetWindowText(text);
  ReadWindow();
  const bool valid = Check(message);
  // The caller gets the text as the check left it, after a failure too.
  text = editing_.Text().Text();
  return valid;
}

QString qzMultiContactFormattedData::Refused() const {
  // Relies on a failed check leaving its range selected, so it has to be called before anything
  // moves the selection.
  const qzTextRange failed = editing_.Selection();
  return editing_.Text().Text().mid(failed.begin, failed.Length());
}

bool qzMultiContactFormattedData::ToContactsXML(CString& xml) { return editing_.Text().ToContactsXML(&xml); }

CString qzMultiContactFormattedData::FromContactsXML(const CString& xml) {
  editing_.Text().FromContactsXML(xml);
  // The old selection belonged to the previous text. The window is not updated here; the caller
  // receives the new text.
  editing_.SetSelection({0, 0});
  return editing_.Text().Text();
}

void qzMultiContactFormattedData::Copy(CEdit* window) {
  const WindowScope scope(*this, window);
  ReadWindow();
  // A selection without contacts is plain text, which the window copies itself.
  if (!editing_.Text().Touches(editing_.Selection())) {
    CopyAsUsual(window_, false);
    return;
  }
  // A contact is copied whole or not at all.
  editing_.SetSelection(editing_.Text().WidenToSegments(editing_.Selection()));
  if (window_) window_->SetSel(editing_.Selection().begin, editing_.Selection().end);
  const qzTextRange selection = editing_.Selection();
  // The contacts go out as XML together with their plain text. Paste looks for the XML first.
  qzContactClipboard::Put(editing_.Text().SelectionXML(selection),
                          editing_.Text().Text().mid(selection.begin, selection.Length()));
}

void qzMultiContactFormattedData::Cut(CEdit* window) {
  const WindowScope scope(*this, window);
  if (editing_.MouseDown()) return;
  ReadWindow();
  if (!editing_.Text().Touches(editing_.Selection())) {
    CopyAsUsual(window_, true);
    // The window made this cut itself, so the model has to catch up.
    ReadWindow();
    return;
  }
  // Copy widens the model's selection to whole contacts, so the erase that follows removes exactly
  // what was copied.
  Copy();
  (void)editing_.Erase(false);
  SetText();
}

void qzMultiContactFormattedData::Paste(CEdit* window) {
  const WindowScope scope(*this, window);
  if (editing_.MouseDown()) return;
  ReadWindow();
  const qzTextRange selection = editing_.Selection();
  const QString contacts = qzContactClipboard::ContactsXML();
  if (!contacts.isEmpty()) {
    const int room = editing_.MaximumLength() - editing_.Text().Length() + selection.Length();
    const int after = editing_.Text().PasteContacts(selection, contacts, room, IsKnownContact);
    // A negative answer means that the contacts were not pasted, and the selection stays as it
    // was.
    if (after >= 0) editing_.SetSelection({after, after});
  } else {
    (void)editing_.PasteText(qzContactClipboard::Text());
  }
  SetText();
  // The row found for earlier typing must not stand for a word that came from the clipboard.
  if (lookup_) lookup_->ClearCurrent();
}

std::vector<qzContactLookupSource::Row> qzMultiContactFormattedData::ListedContacts() const {
  return lookup_ ? lookup_->Rows() : std::vector<qzContactLookupSource::Row>();
}

// Gives the index of the first row whose name begins with the word at the selection's start,
// ignoring case, or -1. For "an" in Bob, Anna, Andy it is 1.
int qzMultiContactFormattedData::ListedAtCaret(const std::vector<qzContactLookupSource::Row>& listed, CEdit* window) {
  const WindowScope scope(*this, window);
  ReadWindow();
  const qzTextRange range = editing_.Text().WordAt(editing_.Selection().begin);
  const QString word = editing_.Text().Text().mid(range.begin, range.Length());
  if (word.isEmpty()) return -1;
  const auto begun = std::find_if(listed.begin(), listed.end(), [&word](const qzContactLookupSource::Row& row) {
    return row.name.startsWith(word, Qt::CaseInsensitive);
  });
  return begun == listed.end() ? -1 : static_cast<int>(begun - listed.begin());
}

bool qzMultiContactFormattedData::TakeContact(const qzContactLookupSource::Row& contact, CEdit* window) {
  const WindowScope scope(*this, window);
  if (IsReadOnly()) return false;
  ReadWindow();
  // The new length is known only once the name is in, so a copy is kept to go back to. On refusal
  // the window has not been written yet.
  const qzMultiContactText before = editing_.Text();
  const int end = editing_.Text().ResolveWord(editing_.Text().WordAt(editing_.Selection().begin), contact.id,
                                              contact.name);
  if (editing_.Text().Length() > editing_.MaximumLength()) {
    editing_.Text() = before;
    return false;
  }
  editing_.SetSelection({end + 1, end + 1});  // past the space after it
  if (lookup_) lookup_->ClearCurrent();
  SetText();
  return true;
}

void qzMultiContactFormattedData::SelectContacts() {
  std::vector<CString> ids;
  for (const qzContactSegment& segment : editing_.Text().Segments()) ids.push_back(segment.id);
  CString contactList, distributionList;
  dataSet_.JobGroupIDs(contactList, distributionList);
  qzAddressBookInterface* book = qzAddressBookInterface::Instance();
  // The list goes in with the field's present contacts and is read afterwards as the choice. If
  // the selection does not succeed, the field stays as it is.
  if (!book->SelectContacts(ids, contactList, distributionList, window_ ? window_->GetParent() : nullptr)) return;
  // The text is rebuilt from the ids alone, so words that were never resolved disappear.
  editing_.Text().Clear();
  for (const CString& id : qzExpandDistributionLists(ids)) {
    CComPtr<IContact> contact;
    CComBSTR name;
    // A contact that cannot be loaded or gives no name is left out, and the rest are still added.
    // Both holders are declared inside the loop, so each pass starts with empty ones.
    if (FAILED(book->GetContact(id, contact, true)) || !contact || FAILED(contact->get_Name(&name))) continue;
    editing_.Text().AppendContact(id, name.ToQString());
  }
  editing_.SetSelection({editing_.Text().Length(), editing_.Text().Length()});
  SetText();
}

// This is more than a test: the validation can turn words into contacts and rewrite the window.
// The text it hands back goes into a local copy. Without data the answer is false.
bool qzMultiContactEditFormatter::IsValid(const QString& text) const {
  CString checked = text;
  return data_ && data_->Validate(checked);
}

QString qzMultiContactEditFormatter::Refusal(const QString& text) const {
  if (!data_) return vyEditFormatter::Refusal(text);
  CString checked = text;
  CString tooLong;
  // Passing the string keeps the message box from opening and tells the two failures apart: filled
  // for an overlong text, empty for an unknown word.
  if (data_->Validate(checked, &tooLong)) return {};
  if (!tooLong.isEmpty()) return fieldName_.isEmpty() ? tooLong : fieldName_ + QStringLiteral(": ") + tooLong;
  const QString where = fieldName_.isEmpty() ? QString() : QStringLiteral(" in ") + fieldName_;
  // Refused reads the selection that Validate has just left. Both values go into one arg call, so
  // a "%2" inside the user's word is not taken for a placeholder.
  return QStringLiteral("\"%1\"%2 is not a contact in the address book.").arg(data_->Refused().trimmed(), where);
}
