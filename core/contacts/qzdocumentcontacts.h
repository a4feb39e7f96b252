// Document contacts: the people a document names (to, cc, from, attendees,
// responsible party, ...), kept one row per contact in the document-contact
// table ("QZD" table 11).  This is the only code that writes that table.
//
//   qzDocumentContactManager manager(documentFile);          // one per document cursor
//   qzDocumentContacts* contacts = manager.GetDocumentContacts(qzDocumentContactManager::ChangeEvent, id);
//   contacts->Fetch();                                       // 0, or 13: no contacts
//   qzDocumentContactIterator* to = contacts->GetContacts(qzDocumentContacts::ContactTo);
//   for (bool more = to->First(); more; more = to->Next()) use(to->ContactID());
//   to->Clear(); to->Add(contactId, 0);
//   contacts->Update(jobId);                                 // before the document record is written
//   contacts->Release();
//
// The rows of one document are those of its id and its document type:
// documents of different types may share an id and keep their own contacts.
// Update and Delete write all of a document's rows or none: they run in one
// transaction of the file's transaction group -- their own, or, when the
// caller has one open on that group already, the caller's (a failure is then
// answered and the caller rolls back).  They answer 19, and write nothing,
// when another writer keeps the group from starting one.
#pragma once

class vyTask;

#include "core/contacts/doccontactcodes.h"
#include "mfc/afxstr.h"
#include "vycommon/status.h"

#include <list>
#include <map>
#include <memory>
#include <vector>

class vyioDataFile;
class _qzDocContactWriter;
class qzDocumentContactIterator;
class qzDocumentContactManager;

class qzDocumentContacts {
 public:
  using DocumentContactType = qzDocContact::ContactType;
  using enum qzDocContact::ContactType;

  // One contact of a list: its type, its id in the address book, and the id
  // of the document's parent (a meeting-minutes item's meeting, ...; 0 for
  // document types without a parent).
  struct _ContactInfo {
    DocumentContactType type;
    CString contactId;
    unsigned long parentDocId;
  };

  qzDocumentContacts(const qzDocumentContacts&) = delete;
  qzDocumentContacts& operator=(const qzDocumentContacts&) = delete;

  qzDocContact::DocumentType DocumentType() const { return documentType_; }
  unsigned long DocumentID() const { return documentId_; }

  // Empties the lists and reads the document's rows into them, each type's
  // list in "DSEQ" order.  0 when a row was read, 13 when the document has
  // no contacts, any other status of the data file as it came (the rows read
  // before it stay in the lists).
  vyioStatus::Status Fetch();
  // Replaces the document's rows by the lists, each list numbered from 1,
  // with the job id in "DDJOB".  Entries with an empty id are not written.
  // 0, or the first failing status (the rows are then as before, and the
  // lists keep their content so that the caller can try again).  1 for a
  // document type the table has no column for.
  vyioStatus::Status Update(unsigned long jobId);
  // Deletes the document's rows; on 0 the lists are emptied too.
  vyioStatus::Status Delete();
  // Empties every list made so far; the iterators stay valid.
  void Clear();
  void Add(DocumentContactType type, const CString& contactId, unsigned long parentDocId);
  // The iterator of a contact type (codes outside 1 to 26 are type 27), made
  // with an empty list on first use; owned by this object.
  qzDocumentContactIterator* GetContacts(DocumentContactType type);
  // Gives this object back to its manager, which deletes it.
  void Release();

 private:
  friend class qzDocumentContactManager;
  friend class _qzDocContactWriter;
  // A type's list and the iterator that walks it.
  struct TypeList {
    std::list<_ContactInfo> contacts;
    std::unique_ptr<qzDocumentContactIterator> iterator;
  };

  qzDocumentContacts(qzDocumentContactManager& manager, _qzDocContactWriter& writer,
                     qzDocContact::DocumentType type, unsigned long documentId);
  ~qzDocumentContacts();
  // The list of a type, made on first use.
  const std::list<_ContactInfo>& ListOf(DocumentContactType type);

  qzDocContact::DocumentType documentType_;
  unsigned long documentId_;
  qzDocumentContactManager& manager_;
  _qzDocContactWriter& writer_;
  std::map<DocumentContactType, TypeList> lists_;
};

// Walks one contact type's list of a qzDocumentContacts.  Each id stands
// once in a list, in the order it was first added; ids compare exactly.
class qzDocumentContactIterator {
 public:
  using DocumentContactType = qzDocContact::ContactType;

  qzDocumentContactIterator(const qzDocumentContactIterator&) = delete;
  qzDocumentContactIterator& operator=(const qzDocumentContactIterator&) = delete;

  DocumentContactType ContactType() const { return type_; }
  // To the first contact; false for an empty list.
  bool First();
  // One on; false, and the position kept, at the end.
  bool Next();
  // To the contact with this id; false, and the position kept, when none.
  bool Find(const CString& contactId);
  // Appends a contact and moves to it; an id already in the list is not
  // added again (its parent id stays), the position moves to it.
  void Add(const CString& contactId, unsigned long parentDocId);
  // The id at the position; empty at the end.
  const CString& ContactID() const;
  // The parent id at the position; 0 at the end.
  const unsigned long& ParentDocID() const;
  // Empties the list; the position is at the end.
  void Clear();

 private:
  friend class qzDocumentContacts;
  using List = std::list<qzDocumentContacts::_ContactInfo>;

  qzDocumentContactIterator(DocumentContactType type, List& list) : type_(type), list_(list), position_(list.end()) {}

  static const CString m_sBlankID;
  DocumentContactType type_;
  List& list_;
  List::iterator position_;
};

class qzDocumentContactManager {
 public:
  using DocumentType = qzDocContact::DocumentType;
  using enum qzDocContact::DocumentType;

  // Works on the open document file "QZD", which must outlive the manager.
  explicit qzDocumentContactManager(vyioDataFile& file);
  virtual ~qzDocumentContactManager();
  qzDocumentContactManager(const qzDocumentContactManager&) = delete;
  qzDocumentContactManager& operator=(const qzDocumentContactManager&) = delete;

  // A new contacts object for the document, with empty lists (nothing is
  // read); it lives until Release or the end of the manager.
  qzDocumentContacts* GetDocumentContacts(DocumentType type, unsigned long documentId);
  // Deletes a contacts object of this manager; any other pointer is ignored.
  void ReleaseDocumentContacts(qzDocumentContacts* contacts);

  // Adds the contacts (each once, in ascending order) to the job's contact
  // list through the suite's job-contact list, set up for the task of the
  // given command id.  0 also when there is nothing to add (a job id of 0 or
  // below, no ids); 1 when the job-contact list or its string collection
  // cannot be made or refuses a step, so that the caller can tell the user.
  vyioStatus::Status UpdateJobContactListForMemoryDS(long jobId, long taskCommandId,
                                                     std::vector<CString> contactIds);
  // The same for a task object (its command id; 0 without a task).
  vyioStatus::Status UpdateJobContactListForMemoryDS(long jobId, vyTask* task, std::vector<CString> contactIds);

 private:
  struct Deleter {
    void operator()(qzDocumentContacts* contacts) const;
  };

  vyioDataFile& file_;
  std::unique_ptr<_qzDocContactWriter> writer_;
  std::vector<std::unique_ptr<qzDocumentContacts, Deleter>> contacts_;
};
