// qzDocContactDataSource: the contacts that a document form holds beside
// its record (the root data source), on a document-contact manager of the
// document file.  Types that hold one contact are columns of one in-memory
// row (the single data source, shown through qzContactProxy); types that
// hold several are in-memory lists of their own (MultiContactDataSource).
// When the root moves to another record the contacts of that record are
// read; Update writes them back; editing a contact marks the root's row
// changed.  A transmittal being written hands its lists to the documents it
// carries (Submittal::ModifyMainRecordBasedOnTransmittal reads its "To" and
// "Cc" contacts).
//
// The root must outlive this object.
#pragma once

#include "core/contacts/qzdocumentcontacts.h"
#include "vydm/stringmem.h"

#include <array>
#include <memory>
#include <vector>

class qzContactProxy;
class vydmBufferedFileDataSource;
class vydmDEXtoDSCol;

// One contact type's list of contact ids, one per row of the "Contact"
// column.  It counts as changed from the first edit, delete or save of one
// of its rows until the list is loaded or written again.
class MultiContactMemoryDataSource : public vydmStringMemDataSource {
 public:
  explicit MultiContactMemoryDataSource(qzDocContact::ContactType type);

  bool HasChanged() const { return IsRowChanged() || changed_; }
  void ClearChanged() { changed_ = false; }
  short SaveRow() override;
  short DeleteRow() override;

 private:
  bool changed_ = false;
};

class qzDocContactDataSource : public qzDocumentContactManager {
 public:
  using DocumentContactType = qzDocContact::ContactType;
  // The longest joined-names text that ContactsStr answers.
  static constexpr int kMaxContactsStr = 2000;

  // Over the form's root data source (may be null: the lists alone, which no
  // record moves, reads or writes).
  qzDocContactDataSource(vyioDataFile& documentFile, vydmBufferedFileDataSource* root);
  ~qzDocContactDataSource() override;

  vydmStringMemDataSource* SingleDataSource() const { return single_.get(); }
  // The column of the type in the single data source.
  CString SingleContactCol(const DocumentContactType& type) const;
  // The exchange of the type's single contact for the field that shows it.
  std::unique_ptr<qzContactProxy> CreateSingleProxy(const DocumentContactType& type);
  // The type's list, made on the first call.
  vydmStringMemDataSource* MultiContactDataSource(const DocumentContactType& type);

  // Puts a contact id into the type's single column.
  void SetNewValue(const DocumentContactType& type, const CString& value);
  // Replaces the rows of the type's list (when there is one).
  void SetContacts(const DocumentContactType& type, const std::vector<CString>& contactIds);
  // The type's single contact (when it is shown) and then its list, empty
  // entries left out; a row being edited in the list is written first.
  void Contacts(const DocumentContactType& type, std::vector<CString>& contactIds);
  // The names of the type's contacts joined by ", ", cut to 2000 characters
  // ending in "...".
  void ContactsStr(vyioDataFile& addressBookFile, const DocumentContactType& type, CString& text);
  static CString LookupName(vyioDataFile& addressBookFile, const CString& contactId);
  // True when the address book knows every contact of the type; otherwise
  // the first unknown id is kept for GetInvalidContact.
  bool VerifyContactsExist(vyioDataFile& file, long jobId, const DocumentContactType& type);
  const CString& GetInvalidContact() const { return invalidContact_; }

  bool HasChanged() const;
  // Writes the contacts of the root's current record: 13 when it has no id.
  vyioStatus::Status Update();
  // Deletes the contacts of the root's current record: 13 when it has no id.
  vyioStatus::Status Delete();
  // Adds every contact of the form to the job's contact list.
  vyioStatus::Status UpdateJobContactList(long jobId);
  // Reads the contacts of the root's current record again.
  void Revert();
  // While set, moving the root reads nothing; clearing it reads at once.
  // Answers the state before.
  bool SetIgnoreRootRowGainFocus(bool ignore);

 protected:
  void Fetch(unsigned long documentId);
  bool VerifyContactExists(vyioDataFile& file, long jobId, const CString& contactId);
  void RootDS_OnRowGainFocus();

 private:
  class SourceWatch;
  static size_t Slot(const DocumentContactType& type);
  MultiContactMemoryDataSource* Multi(const DocumentContactType& type) const;
  CString SingleValue(const DocumentContactType& type) const;
  // The root's id column of the current record as a number; false when empty.
  bool RootDocumentId(unsigned long& id) const;
  void MarkRootChanged(vydmDataSource* source);
  // Lists a record's new contacts for the types the form serves, keeping the
  // stored contacts of every other type.
  void ServedContactsInto(qzDocumentContacts& contacts);
  static void WriteRows(MultiContactMemoryDataSource& list, const std::vector<CString>& contactIds);

  vydmBufferedFileDataSource* root_;
  DocumentType documentType_ = static_cast<DocumentType>(0);
  CString idColumn_;
  CString jobColumn_;
  std::unique_ptr<vydmStringMemDataSource> single_;
  std::array<std::unique_ptr<vydmDEXtoDSCol>, qzDocContact::kLastNamedContactType> singleColumns_;
  std::array<bool, qzDocContact::kLastNamedContactType> singleShown_{};
  std::array<std::unique_ptr<MultiContactMemoryDataSource>, qzDocContact::kLastNamedContactType> multi_;
  std::unique_ptr<SourceWatch> watch_;
  bool suppress_ = false;
  bool ignoreRoot_ = false;
  CString invalidContact_;
};
