// qzCorrLog's mail services: an entry's sender and recipients matched
// against the address book into contacts XML, and the packed log string of
// a mail item.
#include "qzCorrLog.h"

#include "PackedLogProperty.h"
#include "ReportEventLog.h"

#include "com/bstr.h"
#include "com/variant.h"
#include "core/contacts/xmldocuments.h"
#include "suite/vyAddressBook.h"
#include "vyDataAccess.h"

#include <vector>

namespace {

// Contact types searched in order: people first, then companies.
constexpr long kPersonContact = 2;
constexpr long kCompanyContact = 1;
constexpr long kFilterEqual = 0;
constexpr long kFilterJoinAnd = 1;

struct ResolvedContact {
  QString id;    // empty for an address that matched no contact
  QString name;
};
using ResolvedContacts = std::vector<ResolvedContact>;

template <class I>
HRESULT CreateByName(IObjectFactory* factory, const char* progId, CComPtr<I>& object) {
  CComPtr<IUnknown> made;
  HRESULT hr = factory->CreateObjectByName(CComBSTR(QString::fromLatin1(progId)), &made);
  if (SUCCEEDED(hr) && !made) hr = E_FAIL;
  if (FAILED(hr)) return hr;
  return made.QueryInterface(&object);
}

// The address book's contacts of one type whose e-mail address is a given
// one, found through the contact container's filter.
class ContactFinder {
 public:
  ContactFinder(IObjectFactory* factory, IUnknown* container) : factory_(factory), container_(container) {}

  HRESULT Find(const QString& address, long type, bool firstOnly, ResolvedContacts* found) {
    if (address.isEmpty()) return S_OK;
    HRESULT hr = SetSort(QStringLiteral("ID"));
    if (SUCCEEDED(hr)) hr = SetFilter(address, type);
    if (SUCCEEDED(hr)) hr = SetSort(QStringLiteral("EmailAddress"));
    if (SUCCEEDED(hr)) hr = Collect(firstOnly, found);
    return hr;
  }

 private:
  HRESULT SetSort(const QString& property) {
    CComPtr<vyComUtils::IStringCollection> sort;
    HRESULT hr = CreateByName(factory_, vyComUtils::kStringCollectionProgId, sort);
    if (FAILED(hr)) return hr;
    long index = -1;
    sort->Add(CComBSTR(property), &index);
    CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(container_);
    return sorting ? sorting->put_Sort(sort) : E_NOINTERFACE;
  }

  HRESULT SetFilter(const QString& address, long type) {
    CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
    CComPtr<vyMiddleLayer::IFilterItem> item;
    HRESULT hr = CreateByName(factory_, vyMiddleLayer::kFilterItemCollectionProgId, filter);
    if (SUCCEEDED(hr)) hr = CreateByName(factory_, vyMiddleLayer::kFilterItemProgId, item);
    if (FAILED(hr)) return hr;
    long index = -1;
    item->put_PropertyName(CComBSTR(QStringLiteral("Type")));
    item->put_Operation(kFilterEqual);
    item->put_Value(CComVariant(static_cast<LONG>(type)));
    filter->Add(item, &index);
    item->Reset();
    item->put_JoinType(kFilterJoinAnd);
    item->put_PropertyName(CComBSTR(QStringLiteral("EmailAddress")));
    item->put_Operation(kFilterEqual);
    item->put_Value(CComVariant(address));
    filter->Add(item, &index);
    CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(container_);
    return filtering ? filtering->put_Filter(filter) : E_NOINTERFACE;
  }

  HRESULT Collect(bool firstOnly, ResolvedContacts* found) {
    CComQIPtr<vyMiddleLayer::IPersistentObjectSet> set(container_);
    if (!set) return E_NOINTERFACE;
    long status = vyMiddleLayerBusiness::POS_NOT_FOUND;
    CComPtr<vyMiddleLayer::IPersistentObjectIterator> iterator;
    HRESULT hr = set->Begin(&status, &iterator);
    if (FAILED(hr) || status != vyMiddleLayerBusiness::POS_FOUND || !iterator) return hr;
    VARIANT_BOOL further = VARIANT_TRUE;
    while (further == VARIANT_TRUE) {
      CComPtr<vyMiddleLayer::IPersistentObject> object;
      if (FAILED(hr = iterator->get_Object(&object))) return hr;
      CComQIPtr<vyAddressBook::IContact> contact(object);
      if (!contact) return E_NOINTERFACE;
      CComBSTR id;
      CComBSTR name;
      contact->get_ID(&id);
      contact->get_Name(&name);
      found->push_back({QStringFromBSTR(id), QStringFromBSTR(name)});
      if (firstOnly) break;
      if (FAILED(hr = iterator->Next(&further))) return hr;
    }
    return S_OK;
  }

  IObjectFactory* factory_;
  IUnknown* container_;
};

struct Recipient {
  QString name;
  QString address;
};

Recipient RecipientOf(vyComUtils::IPair* pair) {
  Recipient recipient;
  if (!pair) return recipient;
  CComBSTR name;
  CComVariant address;
  pair->get_Key(&name);
  pair->get_Value(&address);
  recipient.name = QStringFromBSTR(name);
  if (address.vt == VT_BSTR) recipient.address = QStringFromBSTR(address.bstrVal);
  return recipient;
}

// Every contact of either type for each recipient; a recipient that matched
// none is kept by its display name alone.
HRESULT Resolve(ContactFinder& finder, vyComUtils::IPairCollection* recipients, ResolvedContacts* resolved) {
  long count = 0;
  if (recipients) recipients->get_Count(&count);
  for (long i = 0; i < count; ++i) {
    CComPtr<vyComUtils::IPair> pair;
    if (FAILED(recipients->Item(CComVariant(static_cast<LONG>(i)), &pair))) continue;
    const Recipient recipient = RecipientOf(pair);
    const size_t before = resolved->size();
    for (const long type : {kPersonContact, kCompanyContact}) {
      const HRESULT hr = finder.Find(recipient.address, type, false, resolved);
      if (FAILED(hr)) return hr;
    }
    if (resolved->size() == before) resolved->push_back({QString(), recipient.name});
  }
  return S_OK;
}

// The contacts XML of a list; contacts without a name are left out.
CComBSTR ContactsXml(const ResolvedContacts& contacts) {
  CContactsXML xml;
  for (const auto& contact : contacts)
    if (!contact.name.isEmpty()) xml.AddContact(contact.id, contact.name);
  return CComBSTR(xml.GetXML().value_or(QString()));
}

}  // namespace

// The resolved contacts are kept in a list of their own: the suite's pair
// collection keeps its keys unique and would drop unmatched recipients and a
// contact named twice.
HRESULT CqzCorrLog::PutEntryRecipients(long logID, vyComUtils::IPair* ipFromIn, vyComUtils::IPairCollection* ipToIn,
                                       vyComUtils::IPairCollection* ipCcIn) {
  try {
    CComPtr<ICorrLogEntry> entry;
    HRESULT hr = GetLogEntry(logID, &entry);
    if (FAILED(hr) || !entry) return FAILED(hr) ? hr : E_FAIL;
    CComPtr<IUnknown> container;
    hr = CreateByName(objectFactory_.p, vyAddressBook::kContactContainerProgId, container);
    if (FAILED(hr)) return hr;
    ContactFinder finder(objectFactory_, container);

    ResolvedContacts to;
    if (FAILED(hr = Resolve(finder, ipToIn, &to))) return hr;
    entry->put_To(ContactsXml(to));
    ResolvedContacts cc;
    if (FAILED(hr = Resolve(finder, ipCcIn, &cc))) return hr;
    entry->put_Cc(ContactsXml(cc));

    const Recipient sender = RecipientOf(ipFromIn);
    ResolvedContacts from;
    for (const long type : {kPersonContact, kCompanyContact}) {
      if (!from.empty()) break;
      if (FAILED(hr = finder.Find(sender.address, type, true, &from))) return hr;
    }
    if (from.empty()) from.push_back({QString(), sender.name});
    entry->put_From(ContactsXml(from));
    return S_OK;
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzCorrLog::PutEntryRecipients."));
    return E_FAIL;
  }
}

HRESULT CqzCorrLog::GetCorrLogMessageProperty(BSTR propString, BSTR name, long* pVal) {
  if (!pVal) return E_POINTER;
  QString packed = QStringFromBSTR(propString);
  LONG value = 0;
  const HRESULT hr = ReadPackedLogProperty(packed, QStringFromBSTR(name), &value);
  if (SUCCEEDED(hr)) *pVal = value;
  return hr;
}

// The arguments are all inputs: the new string has no way back, so this only
// answers whether the field could be written.
HRESULT CqzCorrLog::PutCorrLogMessageProperty(BSTR propString, BSTR name, long val) {
  QString packed = QStringFromBSTR(propString);
  return WritePackedLogProperty(packed, QStringFromBSTR(name), val);
}
