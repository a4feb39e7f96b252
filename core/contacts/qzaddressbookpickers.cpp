// The address book's pickers and set-up forms, each hosted in a modal
// dialog of the library's making.
#include "core/contacts/axhostdialog.h"
#include "core/contacts/contactfilters.h"
#include "core/contacts/qzaddressbook.h"
#include "core/dialogs/qztaskframe.h"
#include "core/fieldcoreconstants.h"
#include "core/suite/qzstartup.h"
#include "core/suite/qzsuitemanager.h"
#include "hqm/rcstring.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyAddressBook.h"
#include "suite/vyAddressBookPickers.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"

#include <functional>

using vyMiddleLayer::IPersistentObjectSet;

namespace {

// Shows the suite's address book controls in a modal host dialog and turns what the user chose
// into contact ids. The public methods create a control through Make, give it its views, prompt or
// pre-selection, and only then run it with RunHosted. The set-up steps are chained on one HRESULT,
// so a failure skips what is left and ends in ReportLaunchFailure. Nothing is kept between calls:
// containers and controls are made anew each time and released by their smart pointers.
constexpr long kGroupView = 7;
constexpr long kCompanyView = 9;
constexpr long kPersonView = 10;
constexpr UINT kDistributionListCaption = 13021;
constexpr UINT kContactListCaption = 13022;
constexpr UINT kNameCaption = 13023;
constexpr UINT kPersonViewCaption = 13024;
constexpr UINT kCompanyViewCaption = 13025;
constexpr UINT kSelectGroupPrompt = 13026;

QString LibraryText(UINT id) { return hqmRCString("Fieldcore").Get(id); }

// Creates a suite object of class `clsid` and asks for it as interface I, which the caller picks
// through the type of its pointer. Answers E_POINTER when the suite has no object factory.
template <class I>
HRESULT Make(const CLSID& clsid, CComPtr<I>& made) {
  // CreateObject writes a raw pointer over `made`, so an object still held there has to be let go
  // first or its reference would be lost.
  made.Release();
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  if (!factory) return E_POINTER;
  const HRESULT hr = factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&made));
  // A success that delivers no object becomes E_FAIL, so callers may use the pointer after testing
  // nothing but the HRESULT.
  return SUCCEEDED(hr) && !made ? E_FAIL : hr;
}

// A fresh read-only container of the address book's contacts.
HRESULT ReadOnlyContainer(bool withCategory, CComPtr<IPersistentObjectSet>& set) {
  HRESULT hr = Make(vyAddressBook::CLSID_ContactContainer, set);
  if (SUCCEEDED(hr)) hr = set->put_ReadOnly(VARIANT_TRUE);
  if (SUCCEEDED(hr) && withCategory) hr = set->put_ObjectCategory(kContactCategory);
  return hr;
}

// The members of a group, by group and name.
HRESULT GroupView(const CString& groupId, CComPtr<IPersistentObjectSet>& set) {
  HRESULT hr = ReadOnlyContainer(true, set);
  if (SUCCEEDED(hr)) hr = qzPutContactFilter(set, {{"GroupID", CComVariant(groupId), vyMiddleLayer::FILTER_JOIN_FIRST}});
  if (SUCCEEDED(hr)) hr = qzPutContactSort(set, {"GroupID", "ContactName"});
  return hr;
}

template <class Selector>
HRESULT AddGroupView(Selector* selector, const CString& groupId, UINT caption, bool current) {
  CComPtr<IPersistentObjectSet> set;
  HRESULT hr = GroupView(groupId, set);
  if (SUCCEEDED(hr))
    hr = selector->AddView(kGroupView, CComBSTR(LibraryText(caption)), CComBSTR(LibraryText(kNameCaption)), set,
                           current ? VARIANT_TRUE : VARIANT_FALSE);
  return hr;
}

template <class Selector>
HRESULT SetBuiltInViews(Selector* selector, bool group, bool all, bool companies) {
  // All three switches are written on each successful call, so the outcome does not hang on what
  // the control has switched on by itself.
  const auto flag = [](bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; };
  HRESULT hr = selector->put_BuiltInView(vyAddressBook::BuiltInViewGroup, flag(group));
  if (SUCCEEDED(hr)) hr = selector->put_BuiltInView(vyAddressBook::BuiltInViewAll, flag(all));
  if (SUCCEEDED(hr)) hr = selector->put_BuiltInView(vyAddressBook::BuiltInViewCompanies, flag(companies));
  return hr;
}

// The persons (or companies) whose name or sort name is the text, when
// there is one; null otherwise.
HRESULT MatchView(long type, const CString& text, CComPtr<IPersistentObjectSet>& set) {
  HRESULT hr = ReadOnlyContainer(true, set);
  if (SUCCEEDED(hr))
    hr = qzPutNameMatchFilter(set, type, text);
  long status = vyMiddleLayer::POS_UNDETERMINED;
  CComPtr<vyMiddleLayer::IPersistentObjectIterator> first;
  if (SUCCEEDED(hr)) hr = set->Begin(&status, &first);
  // No match is not an error: the result stays a success and only the container is dropped.
  // SelectContact tests for the null container and leaves that view out.
  if (SUCCEEDED(hr) && status != vyMiddleLayer::POS_FOUND) set.Release();
  return hr;
}

CWnd* Owner(CWnd* parent) { return parent ? parent : TaskWindowLookup::GetTopmostAppWindow(); }

// Runs the control in the host dialog; the dialog's answer.
INT_PTR RunHosted(IUnknown* control, CWnd* parent) {
  CAxDialogWndT<CEmptyNotificationHandler, FramedStrategyModalDialog> host(control, Owner(parent), nullptr, 0);
  host.m_hIcon = AppIcon(false);
  // DoModal returns only once the dialog is closed, so the control's results can be read straight
  // after this call.
  return host.DoModal();
}

void ReportLaunchFailure(HRESULT hr, const char* what) {
  hqmRCString message("Fieldcore");
  message.Set(kCannotLaunch, QString::fromLatin1(what));
  DisplayErrorMessage(message, hr, hqmStyleOK);
}

// The id of the contact a selector has chosen; "" when none.
CString ChosenId(vyAddressBook::ISingleContactSelector* selector) {
  CComPtr<IDispatch> chosen;
  if (FAILED(selector->get_SelectedObject(&chosen)) || !chosen) return {};
  // The selector hands out a bare IDispatch; the query for IContact gives null when the object is
  // no contact, and the answer is then empty.
  CComQIPtr<IContact> contact(chosen);
  CComBSTR id;
  if (!contact || FAILED(contact->get_ID(&id))) return {};
  return id.ToQString();
}

// Shared by AddCompany and AddPerson, which differ only in the interface, the class id and the
// words used in the failure message. The name reaches the form as a key and value pair in a
// collection handed to Initialize, before the form is shown.
template <class Setup>
CString SetUpContact(const CLSID& clsid, const CString& name, CWnd* parent, const char* what) {
  try {
    CComPtr<Setup> setup;
    CComPtr<vyComUtils::IPairCollection> pairs;
    CComPtr<vyComUtils::IPair> pair;
    long index = 0;
    HRESULT hr = Make(clsid, setup);
    if (SUCCEEDED(hr)) hr = Make(vyComUtils::CLSID_PairCollection, pairs);
    if (SUCCEEDED(hr)) hr = Make(vyComUtils::CLSID_Pair, pair);
    if (SUCCEEDED(hr)) hr = pair->put_Key(CComBSTR(QStringLiteral("Name")));
    if (SUCCEEDED(hr)) hr = pair->put_Value(CComVariant(name));
    if (SUCCEEDED(hr)) (void)pairs->Add(pair, &index);
    if (SUCCEEDED(hr)) hr = setup->Initialize(pairs);
    if (FAILED(hr)) {
      ReportLaunchFailure(hr, what);
      return {};
    }
    (void)RunHosted(setup, parent);
    // The dialog's answer is ignored. Whether a contact was set up is read from the form's own
    // result, which must exist and say VARIANT_TRUE for Saved before the id counts.
    CComPtr<vyAddressBook::IContactSetupResult> result;
    VARIANT_BOOL saved = VARIANT_FALSE;
    CComBSTR id;
    if (FAILED(setup->get_Result(&result)) || !result || FAILED(result->get_Saved(&saved)) ||
        saved != VARIANT_TRUE || FAILED(result->get_ContactID(&id)))
      return {};
    return id.ToQString();
  } catch (...) {
    ReportLaunchFailure(E_FAIL, what);
    return {};
  }
}

// The multiple selector's pre-selection: the ids, each kept only when the
// address book knows it (when `checked`).
HRESULT PreSelect(vyAddressBook::IMultipleContactSelector* selector, const std::vector<CString>& ids, bool checked) {
  CComPtr<vyComUtils::IStringCollection> chosen;
  HRESULT hr = Make(vyComUtils::CLSID_StringCollection, chosen);
  if (FAILED(hr)) return hr;
  CComPtr<IPersistentObjectSet> known;
  // Only the checked case needs the address book. If its container cannot be made or set
  // read-only, `known` ends up null and the loop below stops at once, so an empty pre-selection is
  // handed over and the picker is not given up.
  if (checked && (FAILED(Make(vyAddressBook::CLSID_ContactContainer, known)) ||
                  FAILED(known->put_ReadOnly(VARIANT_TRUE)))) {
    known.Release();
  }
  for (const CString& id : ids) {
    if (checked) {
      if (!known) break;
      long status = vyMiddleLayer::POS_UNDETERMINED;
      CComPtr<vyMiddleLayer::IPersistentObject> object;
      // An unknown id is passed over, not treated as an error: of the ids A, B and C with B
      // missing from the address book, A and C are added, in that order.
      if (FAILED(known->FindObject(CComVariant(id), &status, &object)) || status != vyMiddleLayer::POS_FOUND ||
          !object)
        continue;
    }
    long index = 0;
    if (FAILED(hr = chosen->Add(CComBSTR(id), &index))) return hr;
  }
  return selector->put_PreSelection(chosen);
}

// Runs a multiple selector; on OK its choice replaces `ids`.
bool RunMultiple(vyAddressBook::IMultipleContactSelector* selector, std::vector<CString>& ids, CWnd* parent) {
  // Any answer but IDOK leaves before `ids` is touched, so a cancelled picker keeps the caller's
  // list as it was.
  if (RunHosted(selector, parent) != IDOK) return false;
  CComPtr<vyComUtils::IStringCollection> chosen;
  long count = 0;
  if (FAILED(selector->get_Selection(&chosen)) || !chosen || FAILED(chosen->get_Count(&count))) count = 0;
  ids.clear();
  for (long i = 0; i < count; ++i) {
    CComBSTR id;
    if (SUCCEEDED(chosen->Item(i, &id))) ids.push_back(id.ToQString());
  }
  return true;
}

// Sets up a multiple selector, pre-selects the ids (only the ones the
// address book knows, when `checked`) and runs it; on OK its choice
// replaces `ids`.
bool PickContacts(std::vector<CString>& ids, CWnd* parent, bool checked,
                  const std::function<HRESULT(vyAddressBook::IMultipleContactSelector*)>& setUp) {
  constexpr const char* kWhat = "Select Contacts.";
  try {
    CComPtr<vyAddressBook::IMultipleContactSelector> selector;
    HRESULT hr = Make(vyAddressBook::CLSID_MultipleContactSelector, selector);
    // `setUp` adds the views, the part in which SelectContacts and SelectGroupMembers differ; it
    // has to run before the dialog is shown.
    if (SUCCEEDED(hr)) hr = setUp(selector);
    if (SUCCEEDED(hr)) hr = PreSelect(selector, ids, checked);
    if (FAILED(hr)) {
      ReportLaunchFailure(hr, kWhat);
      return false;
    }
    return RunMultiple(selector, ids, parent);
  } catch (...) {
    ReportLaunchFailure(E_FAIL, kWhat);
    return false;
  }
}

}  // namespace

CString qzAddressBookInterface::AddCompany(const CString& name, CWnd* parent) const {
  return SetUpContact<vyAddressBook::ICompanySetup>(vyAddressBook::CLSID_CompanySetup, name, parent, "Setup Company.");
}

CString qzAddressBookInterface::AddPerson(const CString& name, CWnd* parent) const {
  return SetUpContact<vyAddressBook::IPersonSetup>(vyAddressBook::CLSID_PersonSetup, name, parent, "Setup Person.");
}

// The views depend on the arguments: the group's own view when an id is given, then either the
// built-in view of all contacts (no text) or up to two name matches. With no group and a text that
// one company but no person bears, the picker gets the company view alone.
CString qzAddressBookInterface::SelectContact(const CString& groupId, const CString& text, CWnd* parent) const {
  constexpr const char* kWhat = "Select Contact.";
  try {
    CComPtr<vyAddressBook::ISingleContactSelector> selector;
    HRESULT hr = Make(vyAddressBook::CLSID_SingleContactSelector, selector);
    if (SUCCEEDED(hr) && !groupId.isEmpty()) hr = AddGroupView(selector.p, groupId, kContactListCaption, false);
    if (SUCCEEDED(hr) && text.isEmpty()) hr = SetBuiltInViews(selector.p, false, true, false);
    if (SUCCEEDED(hr) && !text.isEmpty()) {
      struct Match {
        long type;
        long view;
        UINT caption;
        bool current;
      };
      // Persons come first and theirs is the view marked as current; the companies' view is added
      // without that mark. The loop ends at the first failure, and `hr` carries it to the test
      // below.
      for (const Match& match : {Match{vyAddressBook::ContactPerson, kPersonView, kPersonViewCaption, true},
                                 Match{vyAddressBook::ContactCompany, kCompanyView, kCompanyViewCaption, false}}) {
        CComPtr<IPersistentObjectSet> set;
        if (FAILED(hr = MatchView(match.type, text, set))) break;
        if (set && FAILED(hr = selector->AddView(match.view, CComBSTR(LibraryText(match.caption)),
                                                 CComBSTR(LibraryText(kNameCaption)), set,
                                                 match.current ? VARIANT_TRUE : VARIANT_FALSE)))
          break;
      }
    }
    if (FAILED(hr)) {
      ReportLaunchFailure(hr, kWhat);
      return {};
    }
    // Only a confirmed dialog is asked for its choice; any other answer gives an empty id without
    // a message.
    return RunHosted(selector, parent) == IDOK ? ChosenId(selector) : CString();
  } catch (...) {
    ReportLaunchFailure(E_FAIL, kWhat);
    return {};
  }
}

CString qzAddressBookInterface::SelectGroup(const CString& groupId, CWnd* parent) const {
  constexpr const char* kWhat = "Find Distribution List.";
  try {
    CComPtr<IPersistentObjectSet> set;
    CComPtr<vyAddressBook::ISingleContactSelector> selector;
    HRESULT hr = ReadOnlyContainer(true, set);
    if (SUCCEEDED(hr)) hr = Make(vyAddressBook::CLSID_SingleContactSelector, selector);
    // The container is filtered and sorted before AddView hands it to the selector.
    if (SUCCEEDED(hr)) hr = qzPutContactFilter(set, {{"GroupID", CComVariant(groupId), vyMiddleLayer::FILTER_JOIN_FIRST}});
    if (SUCCEEDED(hr)) hr = qzPutContactSort(set, {"GroupID", "ContactName"});
    if (SUCCEEDED(hr))
      hr = selector->AddView(kGroupView, CComBSTR(QStringLiteral("Distribution Lists")),
                             CComBSTR(LibraryText(kNameCaption)), set, VARIANT_TRUE);
    if (SUCCEEDED(hr)) hr = selector->put_Prompt(CComBSTR(LibraryText(kSelectGroupPrompt)));
    if (FAILED(hr)) {
      ReportLaunchFailure(hr, kWhat);
      return {};
    }
    return RunHosted(selector, parent) == IDOK ? ChosenId(selector) : CString();
  } catch (...) {
    ReportLaunchFailure(E_FAIL, kWhat);
    return {};
  }
}

bool qzAddressBookInterface::SelectContacts(std::vector<CString>& ids, const CString& contactListGroupId,
                                            const CString& distributionGroupId, CWnd* parent) const {
  // An empty group id just leaves its view out; the built-in view of all contacts is switched on
  // either way. The lambda runs inside PickContacts before that returns, so capturing the
  // parameters by reference holds.
  return PickContacts(ids, parent, true, [&](vyAddressBook::IMultipleContactSelector* selector) {
    HRESULT hr = S_OK;
    if (!contactListGroupId.isEmpty()) hr = AddGroupView(selector, contactListGroupId, kContactListCaption, false);
    if (SUCCEEDED(hr) && !distributionGroupId.isEmpty())
      hr = AddGroupView(selector, distributionGroupId, kDistributionListCaption, false);
    return SUCCEEDED(hr) ? SetBuiltInViews(selector, false, true, false) : hr;
  });
}

bool qzAddressBookInterface::SelectGroupMembers(std::vector<CString>& ids, const CString& groupId,
                                                CWnd* parent) const {
  return PickContacts(ids, parent, false, [&](vyAddressBook::IMultipleContactSelector* selector) {
    // A given group gets its own view, marked as current, and the three built-in ones are switched
    // off. Without a group the built-in group view takes its place: the flags are then true,
    // false, false.
    HRESULT hr = groupId.isEmpty() ? S_OK : AddGroupView(selector, groupId, kContactListCaption, true);
    return SUCCEEDED(hr) ? SetBuiltInViews(selector, groupId.isEmpty(), false, false) : hr;
  });
}
