/*
 * Keeps the contacts of the document in the root source's focused row in memory and writes them
 * back on request. Single fields share one row with a column per contact type, while each list of
 * several contacts is a source of its own, made when first asked for. When the root moves to
 * another row, both are emptied and refilled from the stored contacts; an edit in either marks the
 * root's row as changed. The suppress_ flag keeps loading from counting as such an edit. Fields
 * and lists must be requested before a record is loaded, as only requested types are filled.
 */
#include "core/contacts/qzdoccontactdatasource.h"

#include "core/contacts/documentcontact.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactdbcombo.h"
#include "vydm/bufferedfile.h"
#include "vydm/exchange.h"

#include <algorithm>
#include <utility>

namespace {

using namespace qzDocContact;

// The answer of a record without an id, as of a document without contacts.
constexpr vyioStatus::Status kNoContacts = vyioStatus::NotFound;

struct RootTable {
  short table;
  DocumentType type;
  const char* idColumn;
  const char* jobColumn;
};

// The document tables whose forms keep contacts, and where their records
// keep their id and job.
// (The kinds are qualified: the document record classes have the same names.)
constexpr RootTable kRootTables[] = {
    {1, qzDocContact::Transmittal, "TID", "TJOB"},
    {4, qzDocContact::RequestForInformation, "RID", "RJOB"},
    {6, qzDocContact::Submittal, "SID", "SJOB"},
    {12, qzDocContact::MeetingMinutes, "MID", "MJOB"},
    {13, qzDocContact::MeetingMinutesItem, "MIID", "MIJOB"},
    {14, qzDocContact::MeetingMinutesAttendee, "MASEQ", "MAJOB"},
    {17, qzDocContact::Drawing, "DRID", "DRJOB"},
};

QStringList SingleColumnIds() {
  QStringList ids;
  // The columns follow the order of the type codes, so a column's index is the same number as Slot
  // gives for its type.
  for (long code = kFirstContactType; code <= kLastNamedContactType; ++code)
    ids << hqmVYEnumItems<ContactType>()->TextOf(static_cast<short>(code));
  return ids;
}

// Every other type (and a row that stands for no contact) writes nothing.
bool IsServedType(long code) { return code >= kFirstContactType && code <= kLastNamedContactType; }

}  // namespace

// ---- one type's list

MultiContactMemoryDataSource::MultiContactMemoryDataSource(qzDocContact::ContactType type)
    : vydmStringMemDataSource(0, {QStringLiteral("Contact")}, {QString()},
                              QStringLiteral("MultiDocContactsNode[%1]").arg(static_cast<long>(type)), 1) {
  MoveToBottom();
}

short MultiContactMemoryDataSource::SaveRow() {
  // Asked before the base class saves the row. changed_ stands for the whole list, so it stays
  // raised when the focus goes on to a row that was not edited.
  if (IsRowChanged()) changed_ = true;
  return vydmStringMemDataSource::SaveRow();
}

short MultiContactMemoryDataSource::DeleteRow() {
  changed_ = true;
  return vydmStringMemDataSource::DeleteRow();
}

// ---- watching the sources

// Tells the data source of the root's moves and of edits in its own sources.
class qzDocContactDataSource::SourceWatch : public vydmDataSourceListener {
 public:
  explicit SourceWatch(qzDocContactDataSource& owner) : owner_(owner) {}
  void OnDataSourceChanged(vydmDataSource* source, Change change) override {
    if (source == owner_.root_) {
      // A change of values leaves the same record in focus. Reloading then would throw away
      // contact edits that are not stored yet.
      if (change != Change::Values) owner_.RootDS_OnRowGainFocus();
    } else if (change == Change::Values) {
      owner_.MarkRootChanged(source);
    }
  }

 private:
  qzDocContactDataSource& owner_;
};

// ---- construction

qzDocContactDataSource::qzDocContactDataSource(vyioDataFile& documentFile, vydmBufferedFileDataSource* root)
    : qzDocumentContactManager(documentFile),
      root_(root),
      single_(std::make_unique<vydmStringMemDataSource>(0, SingleColumnIds(), QStringList(),
                                                        QStringLiteral("SingleDocContactsNode"), 1)),
      watch_(std::make_unique<SourceWatch>(*this)) {
  single_->SetWindowSize(1);
  single_->MoveToBottom();
  for (size_t slot = 0; slot < singleColumns_.size(); ++slot)
    singleColumns_[slot] = std::make_unique<vydmDEXtoDSCol>(single_.get(), static_cast<int>(slot));
  single_->AddListener(watch_.get());
  if (!root_) return;
  if (const vydmQuery* query = root_->Query()) {
    for (const RootTable& table : kRootTables) {
      // A root whose table is not listed leaves idColumn_ empty. RootDocumentId then answers
      // false, so nothing is fetched, updated or deleted for it.
      if (table.table != query->Table()) continue;
      documentType_ = table.type;
      idColumn_ = QString::fromLatin1(table.idColumn);
      jobColumn_ = QString::fromLatin1(table.jobColumn);
    }
  }
  root_->AddListener(watch_.get());
}

qzDocContactDataSource::~qzDocContactDataSource() {
  // The root is not owned but is used here, so it must outlive this object. The watch refers back
  // to this object and has to be taken off each source it was added to.
  if (root_) root_->RemoveListener(watch_.get());
  single_->RemoveListener(watch_.get());
  for (auto& list : multi_)
    if (list) list->RemoveListener(watch_.get());
}

size_t qzDocContactDataSource::Slot(const DocumentContactType& type) {
  // Slot 0 also belongs to the first served type, so the answer for an unserved type is no error
  // mark; callers check IsServedType before they use it.
  return IsServedType(type) ? static_cast<size_t>(type - kFirstContactType) : 0;
}

CString qzDocContactDataSource::SingleContactCol(const DocumentContactType& type) const {
  return IsServedType(type) ? single_->ColID(static_cast<int>(Slot(type))) : CString();
}

std::unique_ptr<qzContactProxy> qzDocContactDataSource::CreateSingleProxy(const DocumentContactType& type) {
  if (!IsServedType(type)) return nullptr;
  // Marks the type as shown, which makes Fetch fill its column and Update write it. The proxy
  // refers to an exchange owned here and must not outlive this object.
  singleShown_[Slot(type)] = true;
  return std::make_unique<qzContactProxy>(singleColumns_[Slot(type)].get());
}

vydmStringMemDataSource* qzDocContactDataSource::MultiContactDataSource(const DocumentContactType& type) {
  if (!IsServedType(type)) return nullptr;
  auto& list = multi_[Slot(type)];
  if (!list) {
    list = std::make_unique<MultiContactMemoryDataSource>(type);
    list->AddListener(watch_.get());
  }
  return list.get();
}

MultiContactMemoryDataSource* qzDocContactDataSource::Multi(const DocumentContactType& type) const {
  return IsServedType(type) ? multi_[Slot(type)].get() : nullptr;
}

CString qzDocContactDataSource::SingleValue(const DocumentContactType& type) const {
  return IsServedType(type) ? single_->NewValueAsString(static_cast<int>(Slot(type))) : CString();
}

void qzDocContactDataSource::SetNewValue(const DocumentContactType& type, const CString& value) {
  if (IsServedType(type)) single_->SetNewValue(static_cast<int>(Slot(type)), value);
}

// ---- the lists

void qzDocContactDataSource::WriteRows(MultiContactMemoryDataSource& list, const std::vector<CString>& contactIds) {
  for (const CString& id : contactIds) {
    list.SetNewValue(0, id);
    // Marks the row by hand so that it counts as changed when SaveRow runs, whatever the id.
    list.SetRowChanged(true);
    (void)list.SaveRow();
    list.MoveToBottom();
  }
  list.MoveToTop();
  // Comes last, because each SaveRow above has raised the list's changed mark, and contacts
  // written by the program are no edit by the user.
  list.ClearChanged();
}

void qzDocContactDataSource::SetContacts(const DocumentContactType& type, const std::vector<CString>& contactIds) {
  MultiContactMemoryDataSource* list = Multi(type);
  if (!list) return;
  // The former state is put back at the end instead of false, so a call made while contacts are
  // already being loaded does not end the suppression early.
  const bool wasSuppressed = std::exchange(suppress_, true);
  list->RemoveAllRows();
  list->MoveToBottom();
  // Empty ids are left out: a row without a contact stands for nobody.
  std::vector<CString> ids;
  for (const CString& id : contactIds)
    if (!id.isEmpty()) ids.push_back(id);
  WriteRows(*list, ids);
  suppress_ = wasSuppressed;
}

void qzDocContactDataSource::Contacts(const DocumentContactType& type, std::vector<CString>& contactIds) {
  contactIds.clear();
  if (!IsServedType(type)) return;
  if (singleShown_[Slot(type)] && !SingleValue(type).isEmpty()) contactIds.push_back(SingleValue(type));
  MultiContactMemoryDataSource* list = Multi(type);
  if (!list) return;
  // An edit still pending in the focused row is saved so that it is counted. A new row with no
  // contact is left alone, as saving it would add an empty entry.
  if (list->IsRowChanged() && !(list->IsNewRow() && list->NewValueAsString(0).isEmpty())) (void)list->SaveRow();
  for (int row = 0; row < list->NumRows(); ++row)
    if (const CString id = list->RowValue(row, 0); !id.isEmpty()) contactIds.push_back(id);
}

void qzDocContactDataSource::ContactsStr(vyioDataFile& addressBookFile, const DocumentContactType& type,
                                         CString& text) {
  text.clear();
  if (!IsServedType(type)) return;
  if (singleShown_[Slot(type)] && !SingleValue(type).isEmpty())
    text = LookupName(addressBookFile, SingleValue(type));
  if (const MultiContactMemoryDataSource* list = Multi(type)) {
    // The limit is tested with <=, so a text of exactly the full length still takes one more name
    // and is then seen to be too long. With a limit of 10, "Ann, Robert" (11 characters) would
    // become "Ann, Ro...".
    for (int row = 0; row < list->NumRows() && text.size() <= kMaxContactsStr; ++row) {
      const CString id = list->RowValue(row, 0);
      if (id.isEmpty()) continue;
      if (!text.isEmpty()) text += QStringLiteral(", ");
      text += LookupName(addressBookFile, id);
    }
  }
  if (text.size() > kMaxContactsStr) text = text.left(kMaxContactsStr - 3) + QStringLiteral("...");
}

CString qzDocContactDataSource::LookupName(vyioDataFile&, const CString& contactId) {
  return qzAddressBookInterface::Instance()->GetName(contactId);
}

bool qzDocContactDataSource::VerifyContactExists(vyioDataFile&, long, const CString& contactId) {
  if (contactId.isEmpty()) return true;
  // Stays false if the address book gives no answer, so a failed check counts as an unknown
  // contact.
  bool valid = false;
  (void)qzAddressBookInterface::Instance()->IsValidContact(contactId, valid);
  return valid;
}

bool qzDocContactDataSource::VerifyContactsExist(vyioDataFile& file, long jobId, const DocumentContactType& type) {
  invalidContact_.clear();
  if (!IsServedType(type)) return true;
  std::vector<CString> ids;
  if (singleShown_[Slot(type)]) ids.push_back(SingleValue(type));
  if (const MultiContactMemoryDataSource* list = Multi(type))
    for (int row = 0; row < list->NumRows(); ++row) ids.push_back(list->RowValue(row, 0));
  for (const CString& id : ids) {
    if (VerifyContactExists(file, jobId, id)) continue;
    // Holds the first id that failed, for the caller's message; after a true answer it is empty.
    // Rows without a contact pass the check.
    invalidContact_ = id;
    return false;
  }
  return true;
}

bool qzDocContactDataSource::HasChanged() const {
  if (single_->IsRowChanged()) return true;
  for (const auto& list : multi_)
    if (list && list->HasChanged()) return true;
  return false;
}

// ---- following the root

void qzDocContactDataSource::MarkRootChanged(vydmDataSource* source) {
  // Loading and writing contacts leave the record as it was; an edit that
  // was written to its list keeps the record changed.
  if (suppress_ || !root_ || !source->IsRowChanged()) return;
  // The contacts are not columns of the root, so without this an edit to them alone would leave
  // its row unchanged.
  root_->SetRowChanged(true);
}

bool qzDocContactDataSource::RootDocumentId(unsigned long& id) const {
  if (!root_ || idColumn_.isEmpty()) return false;
  const QString text = root_->NewValueAsString(root_->IndexForColumn(idColumn_)).trimmed();
  // Text that is no number, the empty text included, gives false: " 42 " is read as 42, while ""
  // means there is no document yet.
  bool ok = false;
  id = text.toULong(&ok);
  return ok;
}

void qzDocContactDataSource::RootDS_OnRowGainFocus() {
  if (ignoreRoot_) return;
  const bool wasSuppressed = std::exchange(suppress_, true);
  std::vector<vydmDataSource*> sources{single_.get()};
  for (auto& list : multi_)
    if (list) sources.push_back(list.get());
  // Listeners are held off while the rows are replaced, so they do not act on a half-filled state.
  for (vydmDataSource* source : sources) source->SupressNotification(true);
  single_->RemoveAllRows();
  single_->MoveToBottom();
  for (auto& list : multi_) {
    if (!list) continue;
    list->RemoveAllRows();
    list->MoveToBottom();
    list->ClearChanged();
  }
  unsigned long documentId = 0;
  // With no focused row, a new row or no readable id, the sources simply stay as emptied above.
  if (root_ && root_->HasFocusRow() && !root_->IsNewRow() && RootDocumentId(documentId)) Fetch(documentId);
  suppress_ = wasSuppressed;
  for (vydmDataSource* source : sources) source->SupressNotification(false);
}

void qzDocContactDataSource::Fetch(unsigned long documentId) {
  qzDocumentContacts* contacts = GetDocumentContacts(documentType_, documentId);
  if (contacts->Fetch() == vyioStatus::Success) {
    for (long code = kFirstContactType; code <= kLastNamedContactType; ++code) {
      const auto type = static_cast<DocumentContactType>(code);
      qzDocumentContactIterator* of = contacts->GetContacts(type);
      std::vector<CString> ids;
      for (bool more = of->First(); more; more = of->Next()) ids.push_back(of->ContactID());
      // The field has room for one contact and takes the first; Update relies on this when it puts
      // the remaining ones back. The row is saved once, after the loop.
      if (singleShown_[Slot(type)] && !ids.empty()) single_->SetNewValue(static_cast<int>(Slot(type)), ids.front());
      if (MultiContactMemoryDataSource* list = Multi(type)) WriteRows(*list, ids);
    }
  }
  (void)single_->SaveRow();
  contacts->Release();
}

void qzDocContactDataSource::Revert() { RootDS_OnRowGainFocus(); }

bool qzDocContactDataSource::SetIgnoreRootRowGainFocus(bool ignore) {
  const bool before = std::exchange(ignoreRoot_, ignore);
  // Moves of the root made in the meantime were missed, so the contacts are loaded afresh and
  // unsaved edits to them are lost. The flag is already down here; otherwise Revert would return
  // at once.
  if (before && !ignore) Revert();
  return before;
}

// ---- writing

void qzDocContactDataSource::ServedContactsInto(qzDocumentContacts& contacts) {
  (void)single_->SaveRow();
  for (long code = kFirstContactType; code <= kLastNamedContactType; ++code) {
    const auto type = static_cast<DocumentContactType>(code);
    const bool single = singleShown_[Slot(type)];
    if (!single && !Multi(type)) continue;  // a type the form does not show keeps its stored contacts
    qzDocumentContactIterator* of = contacts.GetContacts(type);
    std::vector<CString> stored;
    for (bool more = of->First(); more; more = of->Next()) stored.push_back(of->ContactID());
    std::vector<CString> ids;
    // The stored ids were copied first because Clear empties them. For a single field with A, B, C
    // stored, entering D writes D, B, C, and emptying the field writes B, C.
    Contacts(type, ids);
    // A single field shows the first stored contact only; the others stay.
    if (single && !Multi(type) && stored.size() > 1) ids.insert(ids.end(), stored.begin() + 1, stored.end());
    of->Clear();
    for (const CString& id : ids) of->Add(id, 0);
  }
}

vyioStatus::Status qzDocContactDataSource::Update() {
  unsigned long documentId = 0;
  if (!RootDocumentId(documentId)) return kNoContacts;
  qzDocumentContacts* contacts = GetDocumentContacts(documentType_, documentId);
  // Fetched before writing so that types the form does not show go back with the contacts they
  // had.
  vyioStatus::Status status = contacts->Fetch();
  // A document that has no contacts yet is no failure here: its first ones are about to be
  // written.
  if (status == kNoContacts) status = vyioStatus::Success;
  if (status == vyioStatus::Success) {
    ServedContactsInto(*contacts);
    const int jobIndex = root_->IndexForColumn(jobColumn_);
    // A missing column, a text that is no number and, through std::max below, a negative number
    // all become job 0.
    const long job = jobIndex < 0 ? 0 : root_->NewValueAsString(jobIndex).trimmed().toLong();
    status = contacts->Update(static_cast<unsigned long>(std::max(job, 0L)));
  }
  contacts->Release();
  // After a failed write the lists keep their changed marks, so their edits still count as
  // unsaved.
  if (status == vyioStatus::Success)
    for (auto& list : multi_)
      if (list) list->ClearChanged();
  return status;
}

vyioStatus::Status qzDocContactDataSource::Delete() {
  unsigned long documentId = 0;
  if (!RootDocumentId(documentId)) return kNoContacts;
  qzDocumentContacts* contacts = GetDocumentContacts(documentType_, documentId);
  const vyioStatus::Status status = contacts->Delete();
  contacts->Release();
  if (status == vyioStatus::Success) {
    // Emptying the row here follows the deletion and must not mark the root's record as edited.
    const bool wasSuppressed = std::exchange(suppress_, true);
    single_->RemoveAllRows();
    single_->MoveToBottom();
    suppress_ = wasSuppressed;
  }
  return status;
}

vyioStatus::Status qzDocContactDataSource::UpdateJobContactList(long jobId) {
  std::vector<CString> all;
  for (long code = kFirstContactType; code <= kLastNamedContactType; ++code) {
    std::vector<CString> ids;
    // Types the form does not show add nothing. A contact used under two types is in the collected
    // ids twice.
    Contacts(static_cast<DocumentContactType>(code), ids);
    all.insert(all.end(), ids.begin(), ids.end());
  }
  return UpdateJobContactListForMemoryDS(jobId, root_ ? root_->Task() : nullptr, std::move(all));
}
