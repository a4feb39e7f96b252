/*
 * Takes the contact id from the user's profile and answers it only when the address book returns a
 * contact for it. The lookup runs between CreateFactory and DeleteFactory of the suite manager,
 * and a COM call that fails on the way leads to an empty text.
 */
#include "core/suite/qzdefaultsendingcontact.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "core/contacts/qzaddressbook.h"
#include "core/suite/qzsuitemanager.h"
#include "suite/vyAddressBook.h"

#include <exception>
#include <string>

namespace {

// The profile's contact id, kept only when the address book holds it.
CString KnownSendingContact() {
  CComPtr<vyAddressBook::IUserProfile> profile;
  if (FAILED(CoCreateInstance(vyAddressBook::CLSID_UserProfile, nullptr, CLSCTX_ALL, &profile)) || !profile)
    return CString();
  CComBSTR id;
  if (FAILED(profile->get_DefaultSendingContact(&id))) return CString();
  const CString contactId = id.ToQString();
  if (contactId.isEmpty()) return CString();
  CComPtr<IContact> contact;
  if (FAILED(qzAddressBookInterface::Instance()->GetContact(contactId, contact, true)) || !contact) return CString();
  return contactId;
}

}  // namespace

CString GetDefaultSendingContact() {
  try {
    if (!qzVYOrmoSuiteManager::CreateFactory(true)) {
      qzVYOrmoSuiteManager::DeleteFactory();
      return CString();
    }
  } catch (const std::string&) {
    return CString();  // nothing was kept: no user to release
  }
  CString result;
  try {
    // The lookup's COM pointers are locals of KnownSendingContact, so they are released before
    // DeleteFactory runs below.
    result = KnownSendingContact();
  } catch (const std::exception&) {
    result.clear();
  }
  qzVYOrmoSuiteManager::DeleteFactory();
  return result;
}
