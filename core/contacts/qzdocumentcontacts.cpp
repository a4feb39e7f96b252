/*
 * Keeps a document's contacts in memory as one list per contact type, each walked by an iterator
 * with a single position, and leaves reading, replacing and removing the stored rows to the
 * writer. Additions to a list reach the table only through Update. The manager owns the writer and
 * the contacts objects it hands out, so none of them, nor their iterators, may be used once the
 * manager is gone.
 */
#include "core/contacts/qzdocumentcontacts.h"

#include "core/contacts/doccontactwriter.h"

#include <algorithm>

// ---- qzDocumentContactIterator

const CString qzDocumentContactIterator::m_sBlankID;

bool qzDocumentContactIterator::First() {
  position_ = list_.begin();
  return position_ != list_.end();
}

bool qzDocumentContactIterator::Next() {
  if (position_ == list_.end()) return false;
  ++position_;
  return position_ != list_.end();
}

bool qzDocumentContactIterator::Find(const CString& contactId) {
  const auto found = std::find_if(list_.begin(), list_.end(), [&](const qzDocumentContacts::_ContactInfo& contact) {
    return contact.contactId == contactId;
  });
  if (found == list_.end()) return false;
  position_ = found;
  return true;
}

// Find has already moved the position when the id is known: adding A, B, A leaves the list A, B
// with the position on A.
void qzDocumentContactIterator::Add(const CString& contactId, unsigned long parentDocId) {
  if (Find(contactId)) return;
  list_.push_back({type_, contactId, parentDocId});
  position_ = std::prev(list_.end());
}

const CString& qzDocumentContactIterator::ContactID() const {
  return position_ == list_.end() ? m_sBlankID : position_->contactId;
}

const unsigned long& qzDocumentContactIterator::ParentDocID() const {
  static const unsigned long none = 0;
  return position_ == list_.end() ? none : position_->parentDocId;
}

// Clearing the list invalidates the position, so it has to be set to the end before ContactID or
// Next looks at it.
void qzDocumentContactIterator::Clear() {
  list_.clear();
  position_ = list_.end();
}

// ---- qzDocumentContacts

qzDocumentContacts::qzDocumentContacts(qzDocumentContactManager& manager, _qzDocContactWriter& writer,
                                       qzDocContact::DocumentType type, unsigned long documentId)
    : documentType_(type), documentId_(documentId), manager_(manager), writer_(writer) {}

qzDocumentContacts::~qzDocumentContacts() = default;

vyioStatus::Status qzDocumentContacts::Fetch() { return writer_.Read(*this); }

vyioStatus::Status qzDocumentContacts::Update(unsigned long jobId) { return writer_.Replace(*this, jobId); }

vyioStatus::Status qzDocumentContacts::Delete() {
  const auto status = writer_.Remove(*this);
  if (status == vyioStatus::Success) Clear();
  return status;
}

void qzDocumentContacts::Clear() {
  for (auto& [type, list] : lists_) list.iterator->Clear();
}

void qzDocumentContacts::Add(DocumentContactType type, const CString& contactId, unsigned long parentDocId) {
  GetContacts(type)->Add(contactId, parentDocId);
}

// The iterator refers to the list beside it in the map entry; entries of a std::map do not move
// when others are added, so that reference stays good.
qzDocumentContactIterator* qzDocumentContacts::GetContacts(DocumentContactType type) {
  type = qzDocContact::ToContactType(type);
  TypeList& list = lists_[type];
  if (!list.iterator) list.iterator.reset(new qzDocumentContactIterator(type, list.contacts));
  return list.iterator.get();
}

// GetContacts converts only its own copy of the type, so the code is converted again here; a raw
// code could make an entry without an iterator, which Clear would then dereference.
const std::list<qzDocumentContacts::_ContactInfo>& qzDocumentContacts::ListOf(DocumentContactType type) {
  GetContacts(type);
  return lists_[qzDocContact::ToContactType(type)].contacts;
}

// The manager deletes this object during the call, so neither it nor its iterators may be touched
// afterwards.
void qzDocumentContacts::Release() { manager_.ReleaseDocumentContacts(this); }

// ---- qzDocumentContactManager

void qzDocumentContactManager::Deleter::operator()(qzDocumentContacts* contacts) const { delete contacts; }

qzDocumentContactManager::qzDocumentContactManager(vyioDataFile& file)
    : file_(file), writer_(std::make_unique<_qzDocContactWriter>(file)) {}

qzDocumentContactManager::~qzDocumentContactManager() = default;

qzDocumentContacts* qzDocumentContactManager::GetDocumentContacts(DocumentType type, unsigned long documentId) {
  contacts_.emplace_back(new qzDocumentContacts(*this, *writer_, type, documentId));
  return contacts_.back().get();
}

void qzDocumentContactManager::ReleaseDocumentContacts(qzDocumentContacts* contacts) {
  const auto found = std::find_if(contacts_.begin(), contacts_.end(),
                                  [&](const auto& held) { return held.get() == contacts; });
  if (found != contacts_.end()) contacts_.erase(found);
}
