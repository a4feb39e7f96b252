/*
 * Keeps a document's contact lists in step with the record in the cursor's buffer. A successful
 * fetch only marks the lists stale; DocumentContacts reads them when a getter, a setter or a write
 * needs them. PutDocumentContact changes the list and, where there is one, the mirroring names
 * column, and both reach the file with the next Insert or Update through WriteWithContacts.
 * Failures inside travel as vyMiddleLayerException and are turned into a status or an HRESULT at
 * the outer methods.
 */
#include "dataaccess/framework/DocumentCursor.h"

#include "core/datafiles/qzfiletransaction.h"
#include "core/contacts/xmldocuments.h"
#include "vyComErrorImpl.h"
#include "vyMiddleLayerException.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"

namespace {

HRESULT Report(HRESULT hr, const QString& text) { return vyErrorReport::ReportNoClass(hr, text); }

// Hands the status back unchanged, so that a caller can report and return it in one statement.
vyioStatus::Status ReportStatus(vyioStatus::Status status, const QString& text) {
  Report(vyioStatus::ConvertToHRESULT(status), text);
  return status;
}

QString Method(const char* operation, const char* what) {
  return QStringLiteral("CDocumentCursor::%1 - %2").arg(QString::fromLatin1(operation), QString::fromLatin1(what));
}

}  // namespace

// The contacts file is held by reference, not copied: whichever of the two files is chosen here
// must outlive the cursor.
CDocumentCursor::CDocumentCursor(const vyioDataFile& file, vyioDataFile* contactsFile, short table, short index,
                                 long documentType, const CString& documentIdColumn, const CString& jobIdColumn,
                                 const CString& parentIdColumn, void* owner)
    : vyioCursor(file, table, index),
      contactsFile_(contactsFile ? *contactsFile : file),
      documentIdColumn_(documentIdColumn),
      parentIdColumn_(parentIdColumn),
      jobIdColumn_(jobIdColumn),
      documentType_(documentType),
      owner_(owner) {}

// The contact list is released while the manager that handed it out still exists; keep this order.
CDocumentCursor::~CDocumentCursor() {
  if (contacts_) contacts_->Release();
  contacts_ = nullptr;
  manager_.reset();
  qzAddressBookInterface::Instance()->ReleaseContactSet();
}

// A failed or empty-handed fetch leaves the flag alone. After a successful one, even FetchCurrent,
// a list changed by PutDocumentContact but not yet written is no longer used: the next ask reads
// again.
vyioStatus::Status CDocumentCursor::Fetched(vyioStatus::Status status) {
  if (status == vyioStatus::Success) contactsStale_ = true;
  return status;
}

vyioStatus::Status CDocumentCursor::FetchFirst(bool lock) { return Fetched(vyioCursor::FetchFirst(lock)); }
vyioStatus::Status CDocumentCursor::FetchLast(bool lock) { return Fetched(vyioCursor::FetchLast(lock)); }
vyioStatus::Status CDocumentCursor::FetchNext(bool lock) { return Fetched(vyioCursor::FetchNext(lock)); }
vyioStatus::Status CDocumentCursor::FetchCurrent(bool lock) { return Fetched(vyioCursor::FetchCurrent(lock)); }
vyioStatus::Status CDocumentCursor::FetchPrev(bool lock) { return Fetched(vyioCursor::FetchPrev(lock)); }
vyioStatus::Status CDocumentCursor::FetchEQ(bool lock) { return Fetched(vyioCursor::FetchEQ(lock)); }
vyioStatus::Status CDocumentCursor::FetchGE(bool lock) { return Fetched(vyioCursor::FetchGE(lock)); }
vyioStatus::Status CDocumentCursor::FetchGT(bool lock) { return Fetched(vyioCursor::FetchGT(lock)); }

void CDocumentCursor::Initialize() {
  contactsStale_ = true;
  vyioCursor::Initialize();
}

bool CDocumentCursor::IsContactNamesColumn(BSTR) const { return false; }

CString CDocumentCursor::ContactNamesColumn(DocumentContactType) const { return {}; }

CString CDocumentCursor::ContactName(const CString& contactId) {
  return qzAddressBookInterface::Instance()->GetName(contactId);
}

// An empty name means that the table has no such column and counts as 0, so a document class
// without a job column passes job 0 to the contacts' Update.
long CDocumentCursor::LongColumn(const CString& column) const {
  if (column.isEmpty()) return 0;
  vyNum<long> value;
  GetColumnData(column, value);
  return value.Value();
}

qzDocumentContacts* CDocumentCursor::DocumentContacts() {
  if (contacts_ && !contactsStale_) return contacts_;
  if (contacts_) contacts_->Release();
  // Made on the first ask: a list read a page at a time never asks, and a
  // manager binds the whole contact table.
  if (!manager_) manager_ = std::make_unique<qzDocumentContactManager>(const_cast<vyioDataFile&>(contactsFile_));
  contacts_ = manager_->GetDocumentContacts(static_cast<qzDocumentContactManager::DocumentType>(documentType_),
                                            static_cast<unsigned long>(LongColumn(documentIdColumn_)));
  if (!contacts_) {
    throw vyMiddleLayerException(
        Report(E_POINTER, QStringLiteral("CDocumentCursor::DocumentContacts - Failed to get Document Contacts.")));
  }
  // NotFound is accepted because a document may have no contacts; the list is then simply empty.
  // The stale flag is cleared only after this check, so a failed read is tried again on the next
  // call.
  const vyioStatus::Status status = contacts_->Fetch();
  if (status != vyioStatus::Success && status != vyioStatus::NotFound) {
    throw vyMiddleLayerException(Report(vyioStatus::ConvertToHRESULT(status),
                                        QStringLiteral("CDocumentCursor::DocumentContacts - Failed to fetch Document Contacts.")));
  }
  contactsStale_ = false;
  return contacts_;
}

// Runs the contact write, then the record write passed in as a callback. Each early return skips
// Commit, which is what ties the two writes together, so a new step belongs before Commit and must
// return on failure.
vyioStatus::Status CDocumentCursor::WriteWithContacts(const char* operation, bool remove,
                                                      const std::function<vyioStatus::Status()>& write) {
  const char* record = remove ? "Failed to delete Document." : operation[0] == 'I' ? "Failed to insert Document."
                                                                                   : "Failed to update Document.";
  try {
    // One transaction for the contacts and the record; when the group has a
    // transaction open already, the writes join it.
    qzFileTransaction transaction(contactsFile_.TransactionGroup());
    const vyioStatus::Status started = transaction.Start();
    if (started != vyioStatus::Success && started != vyioStatus::TransactionActive) {
      return ReportStatus(started, Method(operation, "Failed to update Document Contacts."));
    }
    qzDocumentContacts* contacts = DocumentContacts();
    // Both calls act on the whole contact list of the document, not on one contact type; the job
    // id comes from the record's buffer.
    vyioStatus::Status status =
        remove ? contacts->Delete() : contacts->Update(static_cast<unsigned long>(LongColumn(jobIdColumn_)));
    if (status != vyioStatus::Success) return ReportStatus(status, Method(operation, "Failed to update Document Contacts."));
    status = write();
    if (status != vyioStatus::Success) {
      contactsStale_ = true;  // the rolled-back rows are read again
      return ReportStatus(status, Method(operation, record));
    }
    return transaction.Commit();
  } catch (const vyMiddleLayerException& failure) {
    Report(failure.Result(), Method(operation, "vyMiddleLayerException."));
    return vyioStatus::Failed;
  }
}

// The qualified call in the callback reaches the base class directly; an unqualified one would
// come back to this override and recurse without end.
vyioStatus::Status CDocumentCursor::Insert(short* index) {
  return WriteWithContacts("Insert", false, [&] { return vyioCursor::Insert(index); });
}

vyioStatus::Status CDocumentCursor::Update(short* index, UpdateMethod method) {
  return WriteWithContacts("Update", false, [&] { return vyioCursor::Update(index, method); });
}

vyioStatus::Status CDocumentCursor::Delete() {
  return WriteWithContacts("Delete", true, [&] { return vyioCursor::Delete(); });
}

HRESULT CDocumentCursor::GetDocumentContact(DocumentContactType type, BSTR* xml) {
  if (!xml) return E_POINTER;
  *xml = SysAllocStringFromQString(QStringLiteral(""));
  try {
    qzDocumentContactIterator* contacts = DocumentContacts()->GetContacts(type);
    CContactsXML document;
    // For any type but Cc the condition stops before Next is called: with three contacts stored,
    // Cc gives three entries and the others give one.
    for (bool more = contacts->First(); more; more = type == qzDocContact::ContactCc && contacts->Next()) {
      const CString id = contacts->ContactID();
      const CString name = ContactName(id);
      // An unknown contact is reported but does not end the loop, so its id still goes into the
      // XML.
      if (name.isEmpty()) Report(E_FAIL, QStringLiteral("CDocumentCursor::GetDocumentContact - Contact not found in AB."));
      document.AddContact(id, name);
    }
    const std::optional<QString> text = document.GetXML();
    if (!text)
      return ErrorNoClass(E_FAIL, QStringLiteral("A contact holds a character that a Contacts XML text cannot carry."));
    // The empty text set at the start is freed before its replacement; on the failure returns
    // above it stays in place and belongs to the caller.
    SysFreeString(*xml);
    *xml = SysAllocStringFromQString(*text);
    return *xml ? S_OK : E_OUTOFMEMORY;
  } catch (const vyMiddleLayerException& failure) {
    return Report(failure.Result(), QStringLiteral("CDocumentCursor::GetDocumentContact - vyMiddleLayerException."));
  }
}

HRESULT CDocumentCursor::PutDocumentContact(DocumentContactType type, BSTR xml) {
  CComBSTR text;
  // Attaching takes ownership at once, so the text is freed on every return, including the refusal
  // below.
  text.Attach(xml);
  CContactsXML document;
  // Parsing comes before Clear, so a malformed text cannot empty the existing list.
  if (!document.LoadXML(text.ToQString())) {
    return ErrorNoClass(E_INVALIDARG, QStringLiteral("The contacts are not a Contacts XML text; they were not changed."));
  }
  try {
    qzDocumentContactIterator* contacts = DocumentContacts()->GetContacts(type);
    const auto parent = static_cast<unsigned long>(LongColumn(parentIdColumn_));
    contacts->Clear();
    QStringList names;
    QString id;
    QString name;
    for (int index = 0; document.GetContact(index, &id, &name); ++index) {
      // The limit counts entries in the XML, not contacts added: if the first entry of a
      // single-contact type has an empty id, the second is not tried and the list ends up empty.
      if (index > 0 && type != qzDocContact::ContactCc) break;
      // Skipping here drops the name as well as the id. Cc entries 7 "Ann", 7 "Ann", 9 "Bob" give
      // contacts 7 and 9 and the names text "Ann, Bob".
      if (id.isEmpty() || contacts->Find(id)) continue;
      contacts->Add(id, parent);
      if (!name.isEmpty()) names << name;
    }
    // The names column is rewritten even when no contact remains, which blanks it; a contact
    // without a name is kept in the list but does not appear in this text.
    const CString column = ContactNamesColumn(type);
    if (!column.isEmpty()) SetColumnData(column, vyText(names.join(QStringLiteral(", "))));
    return S_OK;
  } catch (const vyMiddleLayerException& failure) {
    return Report(failure.Result(), QStringLiteral("CDocumentCursor::PutDocumentContact - vyMiddleLayerException"));
  }
}

