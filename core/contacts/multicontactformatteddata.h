// qzMultiContactFormattedData: the model behind a multi-contact edit
// window.  It keeps the window's text and the contacts it shows
// (qzMultiContactEditing), handles the window's keys, typed characters,
// mouse and clipboard actions on them, completes typed names from the
// form's contacts, resolves the words left (NewContactResolver) and turns
// the text into the stored contacts XML and back.
// qzMultiContactEditFormatter lets the window check its text through it.
#pragma once

#include "core/contacts/contactlookupsource.h"
#include "core/contacts/multicontactediting.h"
#include "mfc/afxstr.h"
#include "vydm/vywin.h"

#include <memory>
#include <vector>

class CEdit;
class qzContactComboDataSet;
struct vydmEvent;

class qzMultiContactFormattedData {
 public:
  qzMultiContactFormattedData(int maximumLength, qzContactComboDataSet& dataSet, CEdit* window);
  virtual ~qzMultiContactFormattedData();
  qzMultiContactFormattedData(const qzMultiContactFormattedData&) = delete;
  qzMultiContactFormattedData& operator=(const qzMultiContactFormattedData&) = delete;

  // Makes the source that typed names are completed from; S_OK also when
  // the form has no contacts to offer.
  long CreateLookupSource();

  // Each answers 1 when it handled the input, 0 when the window's own
  // handling is to run.  A window given works on that window for the call.
  virtual int OnKeyDown(UINT key, UINT repeat, UINT flags, CEdit* window = nullptr);
  virtual int OnKeyDown(vydmEvent* event);
  virtual int OnChar(UINT character, UINT repeat, UINT flags, CEdit* window = nullptr);
  virtual int OnChar(vydmEvent* event);
  virtual int OnLButtonUp(CEdit* window = nullptr);
  virtual int OnLButtonUp(vydmEvent* event);
  virtual int OnLButtonDown();
  virtual int OnLButtonDown(vydmEvent* event);

  // The stored value of the window's contacts; false (nothing written) when
  // a name holds a character XML cannot carry.
  virtual bool ToContactsXML(CString& xml);
  // The window text of a stored value; the model takes its contacts.
  virtual CString FromContactsXML(const CString& xml);
  // Lets the user choose the field's contacts in the address book.
  virtual void SelectContacts();
  // The contacts the field's list offers (the form's, for its job), and
  // which of them the word at the caret begins (-1: none, or no word).
  std::vector<qzContactLookupSource::Row> ListedContacts() const;
  int ListedAtCaret(const std::vector<qzContactLookupSource::Row>& listed, CEdit* window = nullptr);
  // A contact taken from the list takes the place of the word at the caret
  // (or goes in at the caret) as a resolved contact, the caret after it;
  // false, and nothing changed, when the field has no room for it.
  bool TakeContact(const qzContactLookupSource::Row& contact, CEdit* window = nullptr);
  // Resolves and spaces the text; false with the failing range selected
  // (and the over-length message in `message`).
  virtual bool Validate(CString& text, CString* message = nullptr);
  // What the last check refused: the text of the failing range.
  QString Refused() const;
  virtual void Cut(CEdit* window = nullptr);
  virtual void Copy(CEdit* window = nullptr);
  virtual void Paste(CEdit* window = nullptr);
  virtual void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  const qzMultiContactText& Text() const { return editing_.Text(); }
  int MaximumLength() const { return editing_.MaximumLength(); }

 private:
  class WindowScope;

  bool IsReadOnly() const;
  void ReadWindow();
  void SetText();
  void Complete();
  void PositionLookup();
  bool Check(CString* message);

  qzMultiContactEditing editing_;
  qzContactComboDataSet& dataSet_;
  CEdit* window_;
  std::unique_ptr<qzContactLookupSource> lookup_;
  bool readOnly_ = false;
};

class qzMultiContactEditFormatter : public vyEditFormatter {
 public:
  explicit qzMultiContactEditFormatter(qzMultiContactFormattedData* data) : data_(data) {}
  bool IsValid(const QString& text) const override;
  // Names the field and what of its text was refused (a name that is no
  // contact); the text is checked once.
  QString Refusal(const QString& text) const override;
  // The field's name as its label shows it ("Cc"), for the refusal.
  void SetFieldName(const QString& name) { fieldName_ = name; }

 private:
  qzMultiContactFormattedData* data_;
  QString fieldName_;
};
