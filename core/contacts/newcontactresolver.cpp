/*
 * Looks a typed name up among the persons and then the companies, and falls back on a dialog when
 * that gives no single contact. SetText comes first, then Resolve, and ContactId holds the result
 * once Resolve has answered kResolved. The look-ups run on a read-only set made for each count,
 * while new contacts and picks from the dialog go through the shared address book.
 */
#include "core/contacts/newcontactresolver.h"

#include "core/contacts/contactfilters.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/selectnewcontacttype.h"
#include "core/fieldcoreconstants.h"
#include "core/lookups/qzlibraryresources.h"
#include "core/suite/qzsuitemanager.h"
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/vyAddressBook.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"
#include "vydm/beep.h"

using vyMiddleLayer::IPersistentObjectSet;

namespace {

constexpr UINT kMessageNoRightToAddContact = 622;

// The contacts of a type whose name or sort name is the text, first one
// first; null when the look-up cannot be made or finds none.
CComPtr<vyMiddleLayer::IPersistentObjectIterator> FirstMatch(IPersistentObjectSet* set, long type,
                                                             const CString& text) {
  if (FAILED(qzPutNameMatchFilter(set, type, text))) return nullptr;
  long status = vyMiddleLayer::POS_UNDETERMINED;
  CComPtr<vyMiddleLayer::IPersistentObjectIterator> first;
  if (FAILED(set->Begin(&status, &first)) || status != vyMiddleLayer::POS_FOUND) return nullptr;
  return first;
}

// Empty when the object cannot be had, is no contact or does not give its id.
CString IdOf(vyMiddleLayer::IPersistentObjectIterator* at) {
  CComPtr<vyMiddleLayer::IPersistentObject> object;
  CComBSTR id;
  if (FAILED(at->get_Object(&object)) || !object) return {};
  CComQIPtr<IContact> contact(object);
  if (!contact || FAILED(contact->get_ID(&id))) return {};
  return id.ToQString();
}

}  // namespace

void NewContactResolver::SetText(const CString& text) { text_ = text.trimmed(); }

// A set that cannot be made or searched counts as 0, the same as no match.
int NewContactResolver::CountMatches(long type) {
  CComPtr<IPersistentObjectSet> set;
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  if (!factory ||
      FAILED(factory->CreateObject(vyAddressBook::CLSID_ContactContainer, IIDOf<IPersistentObjectSet>,
                                   reinterpret_cast<void**>(&set))) ||
      !set || FAILED(set->put_ReadOnly(VARIANT_TRUE)))
    return 0;
  CComPtr<vyMiddleLayer::IPersistentObjectIterator> first = FirstMatch(set, type, text_);
  if (!first) return 0;
  // Read while the iterator still stands on the first match, before Next is called on it. The id
  // is stored further down, once a second match is ruled out.
  const CString id = IdOf(first);
  VARIANT_BOOL more = VARIANT_FALSE;
  if (SUCCEEDED(first->Next(&more)) && more == VARIANT_TRUE) return 2;
  if (!id.isEmpty()) contactId_ = id;
  return 1;
}

int NewContactResolver::Resolve() {
  const int persons = text_.isEmpty() ? 0 : CountMatches(vyAddressBook::ContactPerson);
  // Skipped when exactly one person matched, so a company of the same name does not compete with
  // that person.
  const int companies = text_.isEmpty() || persons == 1 ? 0 : CountMatches(vyAddressBook::ContactCompany);
  // CountMatches also answers 1 when the id could not be read, so the id is tested as well;
  // without one the user is asked.
  if ((persons == 1 || companies == 1) && !contactId_.isEmpty()) return kResolved;
  const bool matches = persons != 0 || companies != 0;

  const std::optional<bool> mayAddCompany = qzHoldsContactRight(kAddCompanyRight);
  // The first operand tests whether the company right could be determined, not whether it is held.
  // Without an answer there, neither right counts as held.
  const bool mayAddPerson = mayAddCompany && qzHoldsContactRight(kAddPersonRight).value_or(false);
  // With a match the dialog opens even for a user who may add nothing, since an existing contact
  // can still be picked.
  if (!matches && !mayAddCompany.value_or(false) && !mayAddPerson) {
    xw_beep();
    hqmRCString message("Phrasebank");
    (void)hqmMessageBox(message.Get(kMessageNoRightToAddContact, text_), QStringLiteral("Corvell"), hqmStyleOK);
    return kUnresolved;
  }

  SelectNewContactType ask(owner_, matches ? TRUE : FALSE);
  INT_PTR answer = IDCANCEL;
  {
    // Lives for this block, so it is gone before the address book is called below.
    const qzLibraryResources ownResources;
    TaskWindowLookup::PreModalDialogCall(nullptr, TaskWindowLookup::GetTopmostAppWindow());
    answer = ask.DoModal();
    TaskWindowLookup::PostModalDialogCall();
  }
  // IDCANCEL is 2, the value of kUnresolved, so a cancelled dialog needs no translation.
  if (answer != IDOK) return static_cast<int>(answer);
  const qzAddressBookInterface* book = qzAddressBookInterface::Instance();
  switch (ask.Choice()) {
    case SelectNewContactType::kNewCompany: contactId_ = book->AddCompany(text_, nullptr); break;
    case SelectNewContactType::kNewPerson: contactId_ = book->AddPerson(text_, nullptr); break;
    default: contactId_ = book->SelectContact({}, text_, nullptr); break;
  }
  // An empty id from any of the three calls means that no contact was made or chosen.
  return contactId_.isEmpty() ? kUnresolved : kResolved;
}
