/*
 * Gives access to the contacts behind one shared object, with a bounded cache of names in front of
 * it. GetName and IsValidContact share a read-only contact set that is made on first use and kept
 * until ReleaseContactSet, while GetContact and the expansion of distribution lists each make a
 * container of their own. COM failures come back as result codes or as an empty name, and the
 * methods that catch exceptions turn them into the same answers.
 */
#include "core/contacts/qzaddressbook.h"

#include "com/bstr.h"
#include "com/variant.h"
#include "core/fieldcoreconstants.h"
#include "core/suite/qzsuitekept.h"
#include "core/suite/qzsuitemanager.h"
#include "suite/vyAddressBook.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <set>

namespace {

CComPtr<vyMiddleLayer::IPersistentObjectSet> newContainer(HRESULT* result) {
  CComPtr<vyMiddleLayer::IPersistentObjectSet> container;
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  *result = factory ? factory->CreateObject(vyAddressBook::CLSID_ContactContainer,
                                            IIDOf<vyMiddleLayer::IPersistentObjectSet>,
                                            reinterpret_cast<void**>(&container))
                    : E_POINTER;
  // Success without an object becomes a failure, so callers may use the container after checking
  // the result alone.
  if (SUCCEEDED(*result) && !container) *result = E_FAIL;
  return container;
}

// The contact of an id in a container; null when there is none.
HRESULT findContact(vyMiddleLayer::IPersistentObjectSet* container, const CString& id, CComPtr<IContact>& contact) {
  long status = vyMiddleLayer::POS_UNDETERMINED;
  CComPtr<vyMiddleLayer::IPersistentObject> object;
  const HRESULT hr = container->FindObject(CComVariant(id), &status, &object);
  if (FAILED(hr)) return hr;
  // An id that is not found, or an object that is no IContact, still ends in S_OK with `contact`
  // null. Callers have to test both the result and the pointer.
  if (status == vyMiddleLayer::POS_FOUND && object)
    object->QueryInterface(IIDOf<IContact>, reinterpret_cast<void**>(&contact));
  return S_OK;
}

}  // namespace

namespace {
// Must stay above m_pInstance: objects in one source file are initialised from top to bottom, and
// the reference below is bound through Get() on this one.
qzSuiteKept<std::unique_ptr<qzAddressBookInterface>> keptAddressBook;
}  // namespace

std::unique_ptr<qzAddressBookInterface>& qzAddressBookInterface::m_pInstance = keptAddressBook.Get();

// The object is made at the first call and stays owned by m_pInstance, so callers must not delete
// the pointer.
qzAddressBookInterface* qzAddressBookInterface::Instance() {
  if (!m_pInstance) m_pInstance.reset(new qzAddressBookInterface);
  return m_pInstance.get();
}

qzAddressBookInterface::qzAddressBookInterface() = default;
qzAddressBookInterface::qzAddressBookInterface(const qzAddressBookInterface& other) = default;
qzAddressBookInterface::qzAddressBookInterface(qzAddressBookInterface&& other) noexcept = default;
qzAddressBookInterface& qzAddressBookInterface::operator=(const qzAddressBookInterface& other) = default;
qzAddressBookInterface& qzAddressBookInterface::operator=(qzAddressBookInterface&& other) noexcept = default;
qzAddressBookInterface::~qzAddressBookInterface() = default;

// Hands out a further reference to the shared set, so a caller's pointer stays good after
// ReleaseContactSet.
long qzAddressBookInterface::GetContactContainer(CComPtr<vyMiddleLayer::IPersistentObjectSet>& container) const {
  if (!contactSet_) {
    HRESULT hr = S_OK;
    CComPtr<vyMiddleLayer::IPersistentObjectSet> made = newContainer(&hr);
    if (FAILED(hr)) return hr;
    contactSet_ = made;
    if (FAILED(hr = made->put_ReadOnly(VARIANT_TRUE))) return hr;
    if (FAILED(hr = made->put_ObjectCategory(kContactCategory))) return hr;
  }
  return contactSet_->QueryInterface(IIDOf<vyMiddleLayer::IPersistentObjectSet>, reinterpret_cast<void**>(&container));
}

// Answers an empty name for an empty id, an unknown contact or a failure. None of these is cached,
// so the next call looks the contact up again.
CString qzAddressBookInterface::GetName(const CString& id) {
  if (id.isEmpty()) return {};
  if (const auto cached = names_.find(id); cached != names_.end()) return cached->second;
  try {
    CComPtr<vyMiddleLayer::IPersistentObjectSet> container;
    CComPtr<IContact> contact;
    if (FAILED(GetContactContainer(container)) || FAILED(findContact(container, id, contact)) || !contact) return {};
    CComBSTR name;
    if (FAILED(contact->get_Name(&name))) return {};
    const CString text = name.ToQString();
    AddContactToCache(id, text);
    return text;
  } catch (...) {
    return {};
  }
}

long qzAddressBookInterface::GetContact(const CString& id, CComPtr<IContact>& contact, bool readOnly) const {
  // Lets go of what the caller passed in, so a failure cannot leave an earlier contact in place.
  contact.Release();
  try {
    HRESULT hr = S_OK;
    // A container of its own, because the shared set is read-only and `readOnly` may be false
    // here.
    CComPtr<vyMiddleLayer::IPersistentObjectSet> container = newContainer(&hr);
    if (FAILED(hr)) return hr;
    if (readOnly && FAILED(hr = container->put_ReadOnly(VARIANT_TRUE))) return hr;
    return findContact(container, id, contact);
  } catch (...) {
    return E_FAIL;
  }
}

// `valid` is false on every failure; the result code tells a failed look-up from an id that is not
// contained.
long qzAddressBookInterface::IsValidContact(const CString& id, bool& valid) {
  valid = false;
  try {
    CComPtr<vyMiddleLayer::IPersistentObjectSet> container;
    HRESULT hr = GetContactContainer(container);
    if (FAILED(hr)) return hr;
    VARIANT_BOOL contained = VARIANT_FALSE;
    hr = container->Contains(CComVariant(id), &contained);
    valid = SUCCEEDED(hr) && contained == VARIANT_TRUE;
    return hr;
  } catch (...) {
    return E_FAIL;
  }
}

void qzAddressBookInterface::AddContactToCache(const CString& id, const CString& name) {
  if (id.isEmpty() || name.isEmpty()) return;
  // The name added first goes first, however often it has been read since. Making room before the
  // push keeps cacheOrder_ within kCacheCapacity.
  if (cacheOrder_.size() >= kCacheCapacity) {
    names_.erase(cacheOrder_.front());
    cacheOrder_.pop_front();
  }
  cacheOrder_.push_back(id);
  names_.emplace(id, name);  // an id cached already keeps its first name
}

// Drops the shared set along with the names, so the next look-up starts on a newly made container.
void qzAddressBookInterface::ClearCache() {
  cacheOrder_.clear();
  names_.clear();
  ReleaseContactSet();
}

// The cached names stay, so GetName goes on answering from them without a set.
void qzAddressBookInterface::ReleaseContactSet() { contactSet_.Release(); }

// Replaces each distribution list by its members and keeps the first occurrence of every id, in
// order. For A, L, B, where L holds B and C, the answer is A, B, C. It goes one level deep: a list
// that is a member of another list is added as an id, and a list without members adds nothing.
std::vector<CString> qzExpandDistributionLists(const std::vector<CString>& ids) {
  std::vector<CString> expanded;
  std::set<CString> taken;
  const auto add = [&](const CString& id) {
    if (taken.insert(id).second) expanded.push_back(id);
  };
  HRESULT hr = S_OK;
  CComPtr<vyMiddleLayer::IPersistentObjectSet> container = newContainer(&hr);
  if (SUCCEEDED(hr)) hr = container->put_ReadOnly(VARIANT_TRUE);
  for (const CString& id : ids) {
    CComPtr<IContact> contact;
    // If the container could not be set up, `contact` stays null for every id, and the ids pass
    // through unexpanded, without their duplicates.
    if (SUCCEEDED(hr)) (void)findContact(container, id, contact);
    CComQIPtr<vyAddressBook::IDistributionList> list(contact);
    long count = 0;
    if (!list || FAILED(list->get_MemberCount(&count))) {
      add(id);
      continue;
    }
    for (long member = 0; member < count; ++member) {
      CComBSTR memberId;
      if (SUCCEEDED(list->get_MemberID(member, &memberId))) add(memberId.ToQString());
    }
  }
  return expanded;
}
