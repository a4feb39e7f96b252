/*
 * Answers the names and the single id of a document's contacts from a cache filled on demand.
 * GetContactName and GetContactID both go through Lookup, so one Read of a document serves both.
 * CachedDEX takes the document id from a list row and asks the same cache, which it points to but
 * does not own, so the cache must outlive it.
 */
#include "core/contacts/qzcachedcontacts.h"

#include "core/contacts/qzaddressbook.h"
#include "vydm/datasource.h"

qzCachedContacts::qzCachedContacts(vyioDataFile& documentFile, const DocumentType& type)
    : manager_(documentFile), documentType_(type) {}

qzCachedContacts::~qzCachedContacts() = default;

qzCachedContacts::Entry qzCachedContacts::Read(const DocumentContactType& type, const CString& documentId) {
  Entry entry;
  bool ok = false;
  // An id that is not a whole number, such as "12a", leaves `ok` false and gives an empty entry.
  const unsigned long id = documentId.toULong(&ok);
  qzDocumentContacts* contacts = ok ? manager_.GetDocumentContacts(documentType_, id) : nullptr;
  if (!contacts) return entry;
  if (contacts->Fetch() == vyioStatus::Success) {
    qzDocumentContactIterator* of = contacts->GetContacts(type);
    int named = 0;
    for (bool more = of && of->First(); more; more = of->Next()) {
      const CString name = qzAddressBookInterface::Instance()->GetName(of->ContactID());
      if (name.isEmpty()) continue;
      // The id stands only while one named contact has been met: the names "A", "" and "B" give
      // "A, B" and an empty id, since the second name clears it.
      entry.contactId = ++named == 1 ? of->ContactID() : CString();
      entry.names += (named > 1 ? QStringLiteral(", ") : QString()) + name;
    }
  }
  contacts->Release();
  return entry;
}

const qzCachedContacts::Entry& qzCachedContacts::Lookup(const DocumentContactType& type,
                                                        const CString& documentId) {
  Cache& cache = caches_[static_cast<size_t>(qzDocContact::ToContactType(type)) - 1];
  if (const auto hit = cache.entries.find(documentId); hit != cache.entries.end()) return hit->second;
  // A hit above does not move its id in `order`, so the entry read first goes, not the one used
  // least lately.
  if (cache.order.size() >= kCapacity) {
    cache.entries.erase(cache.order.front());
    cache.order.pop_front();
  }
  cache.order.push_back(documentId);
  // The reference holds until this entry is evicted; both callers copy from it at once.
  return cache.entries.emplace(documentId, Read(type, documentId)).first->second;
}

CString qzCachedContacts::GetContactName(const DocumentContactType& type, const CString& documentId) {
  return documentId.isEmpty() ? CString() : Lookup(type, documentId).names;
}

CString qzCachedContacts::GetContactID(const DocumentContactType& type, const CString& documentId) {
  return documentId.isEmpty() ? CString() : Lookup(type, documentId).contactId;
}

std::unique_ptr<vydmDEXBase> qzCachedContacts::CreateProxy(vydmDataSource* list, const CString& idColumn,
                                                           const DocumentContactType& type) {
  return std::make_unique<CachedDEX>(list, this, idColumn, type);
}

QString CachedDEX::Value() const {
  if (!list_ || !cache_ || !list_->HasFocusRow()) return {};
  return cache_->GetContactName(type_, list_->NewValueAsString(list_->IndexForColumn(idColumn_)));
}

QString CachedDEX::Value(int row) const {
  if (!list_ || !cache_ || row < 0 || row >= list_->NumRows()) return {};
  return cache_->GetContactName(type_, list_->RowValue(row, list_->IndexForColumn(idColumn_)));
}
