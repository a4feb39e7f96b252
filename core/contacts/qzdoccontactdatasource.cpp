#include "core/contacts/qzdoccontactdatasource.h"

qzDocContactDataSource::qzDocContactDataSource(vyioDataFile& documentFile) : qzDocumentContactManager(documentFile) {}

qzDocContactDataSource::~qzDocContactDataSource() = default;

void qzDocContactDataSource::SetContacts(const DocumentContactType& type, const std::vector<CString>& contactIds) {
  contacts_[type] = contactIds;
}

void qzDocContactDataSource::Contacts(const DocumentContactType& type, std::vector<CString>& contactIds) const {
  contactIds.clear();
  const auto found = contacts_.find(type);
  if (found == contacts_.end()) return;
  for (const CString& id : found->second)
    if (!id.isEmpty()) contactIds.push_back(id);
}
