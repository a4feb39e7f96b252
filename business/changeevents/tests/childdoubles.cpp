/*
 * Puts scripted COM classes in the place of the event's totaller, add-on set, transaction handler
 * and report totals, so that tests can see what is asked of them. While a ChildDoubles lives, its
 * class overrides lead COM to these classes when one of the four class ids is created. Many of
 * their methods write a line to one shared journal, whose order shows the order of calls across
 * objects. The handler takes its answers from two shared settings that a test may change. Making a
 * ChildDoubles resets the journal and both settings.
 */
#include "childdoubles.h"

#include "business/IChangeEvent.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "dataaccess/framework/Registration.h"

namespace changeeventtest {

namespace {

// CreateInstance gives an object with no references yet. The held pointer keeps it alive during
// the query, and if the query fails its release destroys the object, so nothing leaks.
template <class T>
HRESULT Make(REFIID iid, void** out) {
  CComObject<T>* made = nullptr;
  HRESULT hr = CComObject<T>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  CComPtr<IUnknown> held(made->GetUnknown());
  return held->QueryInterface(iid, out);
}

}  // namespace

// One list for the whole process, made on first use and returned by reference so that tests can
// read and clear it.
QStringList& Journal() {
  static QStringList journal;
  return journal;
}

// ---------------------------------------------------------------------------

HRESULT CScriptedTotaller::CreateInstance(IUnknown*, REFIID iid, void** out) { return Make<CScriptedTotaller>(iid, out); }

// While suspended, a call succeeds but leaves neither a count nor a journal line. Otherwise
// originator 2 with VARIANT_TRUE is written as "totals 2 -1", because VARIANT_TRUE is -1.
HRESULT CScriptedTotaller::CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) {
  if (suspended > 0) return S_OK;
  ++calculations;
  Journal().append(QStringLiteral("totals %1 %2").arg(originator).arg(newRow));
  return S_OK;
}

// Suspensions nest: after two calls with VARIANT_TRUE, one release still leaves the totaller
// suspended. A release with nothing suspended is ignored, so the count does not go below zero.
HRESULT CScriptedTotaller::Suspend(VARIANT_BOOL suspend) {
  if (suspend == VARIANT_TRUE) {
    ++suspended;
  } else if (suspended > 0) {
    --suspended;
  }
  return S_OK;
}

HRESULT CScriptedTotaller::IsSuspended(VARIANT_BOOL* answer) {
  if (!answer) return E_POINTER;
  *answer = suspended > 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The totaller keeps no reference to the event's sets here: it would hold
// the event alive.
HRESULT CScriptedTotaller::SetContainerAccess(IChangeEventDetailAccess* access) {
  if (!access) return E_INVALIDARG;
  hasAccess = true;
  return S_OK;
}

HRESULT CScriptedTotaller::ReleaseContainers() {
  hasAccess = false;
  return S_OK;
}

HRESULT CScriptedTotaller::UpdateInitialTotals() {
  Journal().append(QStringLiteral("initial totals"));
  return S_OK;
}

// The clone is a fresh object: the count of calculations, the suspensions and the access flag are
// not carried over.
HRESULT CScriptedTotaller::Clone(IUnknown** clone) {
  Journal().append(QStringLiteral("totaller cloned"));
  return Make<CScriptedTotaller>(IIDOf<IUnknown>, reinterpret_cast<void**>(clone));
}

// ---------------------------------------------------------------------------

HRESULT CScriptedTransactionHandler::CreateInstance(IUnknown*, REFIID iid, void** out) {
  Journal().append(QStringLiteral("handler made"));
  return Make<CScriptedTransactionHandler>(iid, out);
}

HRESULT CScriptedTransactionHandler::DeleteEstimateTransactions(LONG item) {
  Journal().append(QStringLiteral("estimates forgotten %1").arg(item));
  return S_OK;
}

HRESULT CScriptedTransactionHandler::DeleteRevenueTransactions(LONG item) {
  Journal().append(QStringLiteral("revenue forgotten %1").arg(item));
  return S_OK;
}

// The scripted answers by transaction type, shared by every handler, clones included. A type with
// no entry counts as unchanged.
std::map<EnumCETransactionType, VARIANT_BOOL>& HandlerChanges() {
  static std::map<EnumCETransactionType, VARIANT_BOOL> changes;
  return changes;
}

// Returned by reference so that a test can assign a failure code, which StoreTransactionData then
// gives back on each call until the value is set again.
HRESULT& HandlerStoreResult() {
  static HRESULT result = S_OK;
  return result;
}

HRESULT CScriptedTransactionHandler::StoreTransactionData(LONG, EnumTransactionItemType, EnumTransactionPropertyType,
                                                          EnumTransactionGroupType, VARIANT*, VARIANT*) {
  return HandlerStoreResult();
}

HRESULT CScriptedTransactionHandler::HasTransactionDataChanged(EnumCETransactionType type, VARIANT_BOOL* changed) {
  if (!changed) return E_INVALIDARG;
  Journal().append(QStringLiteral("changes asked %1").arg(type));
  // Uses find rather than the index operator, which would add an entry for each type asked about.
  const auto found = HandlerChanges().find(type);
  *changed = found == HandlerChanges().end() ? VARIANT_FALSE : found->second;
  return S_OK;
}

HRESULT CScriptedTransactionHandler::Clone(IUnknown** clone) {
  Journal().append(QStringLiteral("handler cloned"));
  return Make<CScriptedTransactionHandler>(IIDOf<IUnknown>, reinterpret_cast<void**>(clone));
}

// ---------------------------------------------------------------------------

HRESULT CTestAddonSet::CreateInstance(IUnknown*, REFIID iid, void** out) { return Make<CTestAddonSet>(iid, out); }

HRESULT CTestAddonSet::SetTotaller(ICETotaller* given) {
  heldTotaller = given;
  return S_OK;
}

HRESULT CTestAddonSet::SetCEID(LONG id) {
  ceid = id;
  return S_OK;
}

HRESULT CTestAddonSet::PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) {
  return CTestDetailMemoryContainer::PrefillProperty(name, value, doNotUpdate);
}

// Walks the memory set and sets the flag on each domain property of each member, going through the
// implementation class. The first failure ends the walk, and members already visited keep their
// new flag.
HRESULT CTestAddonSet::SetAddonsDirty(VARIANT_BOOL dirty) {
  CComPtr<IDispatch> member;
  HRESULT hr = GetMemorySet()->First(&member);
  while (SUCCEEDED(hr) && member) {
    void* self = nullptr;
    if (FAILED(hr = member->QueryInterface(detailtest::CLSID_TestDetail, &self))) return hr;
    for (auto& [name, property] : static_cast<detailtest::CTestDetail*>(self)->DomainProperties()) {
      property->SetDirty(dirty == VARIANT_TRUE);
    }
    // Declared inside the loop so that it is empty each time its address is passed. The current
    // member must stay held until Next has used it to find its place.
    CComPtr<IDispatch> next;
    hr = GetMemorySet()->Next(member, &next);
    member = next;
  }
  return hr;
}

HRESULT CTestAddonSet::IsAMemberDirty(VARIANT_BOOL* dirty) {
  if (!dirty) return E_POINTER;
  CComPtr<IDispatch> member;
  HRESULT hr = GetMemorySet()->First(&member);
  // The walk ends at the first dirty member, since one is enough for the answer.
  while (SUCCEEDED(hr) && member && *dirty == VARIANT_FALSE) {
    CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(member.p);
    if (FAILED(hr = object->IsDirty(dirty))) return hr;
    CComPtr<IDispatch> next;
    hr = GetMemorySet()->Next(member, &next);
    member = next;
  }
  return hr;
}

// Success with a null handler is the normal answer here, so a caller has to test the pointer and
// not just the result.
HRESULT CTestAddonSet::GetTransactionHandler(ICETransactionHandler** handler) {
  if (handler) *handler = nullptr;
  return S_OK;
}

HRESULT CTestAddonSet::Clone(ICETotaller* given, IUnknown** clone) {
  Journal().append(QStringLiteral("add-ons cloned"));
  return CTestDetailMemoryContainer::Clone(given, clone);
}

HRESULT CTestAddonSet::AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long lockStatus) {
  VARIANT_BOOL persisted = VARIANT_FALSE;
  (void)object->IsPersisted(&persisted);
  // Only an add-on that was not yet saved takes the id given through SetCEID; a loaded one keeps
  // the id it was stored with. If IsPersisted fails without writing an answer, the object counts
  // as new.
  if (persisted != VARIANT_TRUE) {
    CComQIPtr<detailtest::ITestDetail> addon(object);
    if (addon) (void)addon->put_ChangeEventID(ceid);
  }
  return CTestDetailMemoryContainer::AfterObjectAdded(object, lockStatus);
}

// ---------------------------------------------------------------------------

HRESULT CScriptedReportTotals::CreateInstance(IUnknown*, REFIID iid, void** out) {
  return Make<CScriptedReportTotals>(iid, out);
}

HRESULT CScriptedReportTotals::UpdateReportTotals(IChangeEvent* event) {
  LONG id = 0;
  // Without an event the id stays 0 and the journal reads "report totals 0".
  if (event) (void)event->get_ID(&id);
  Journal().append(QStringLiteral("report totals %1").arg(id));
  return S_OK;
}

HRESULT CScriptedReportTotals::DeleteChangeEventTotal(LONG id) {
  Journal().append(QStringLiteral("report totals dropped %1").arg(id));
  return S_OK;
}

// ---------------------------------------------------------------------------

ChildDoubles::ChildDoubles() {
  // These are process-wide statics, so entries and answers from an earlier test would otherwise
  // show up in this one.
  Journal().clear();
  HandlerChanges().clear();
  HandlerStoreResult() = S_OK;
  // The report totals are made by ProgID: the ProgID must name the class.
  CRegObject registrar;
  // The replacement is added before the script is registered, because the registrar fills it in
  // while it reads the script.
  registrar.AddReplacement(QStringLiteral("MODULE"), QStringLiteral("changeevent_tests"));
  (void)registrar.StringRegister(
      ChangeManagementClassScript(CLSID_ReportTotals, "ReportTotals", "Report totals", GUID_NULL, GUID_NULL));
  const std::pair<const CLSID*, ComCreator> classes[] = {
      {&CLSID_CETotaller, &CScriptedTotaller::CreateInstance},
      {&CLSID_AddonMemoryContainer, &CTestAddonSet::CreateInstance},
      {&CLSID_ReportTotals, &CScriptedReportTotals::CreateInstance},
      {&CLSID_CETransactionHandler, &CScriptedTransactionHandler::CreateInstance}};
  // Each override is held by pointer, so growing the vector does not move or copy it, and its
  // registration is revoked just once.
  for (const auto& [clsid, creator] : classes) overrides_.push_back(std::make_unique<ClassOverride>(*clsid, creator));
}

// Registers a class factory that calls the given creator. COM must already be running on the
// thread. If the factory cannot be made, nothing is registered.
ClassOverride::ClassOverride(const CLSID& clsid, ComCreator creator) {
  CComObjectNoLock<CComClassFactory>* factory = nullptr;
  if (FAILED(CComObjectNoLock<CComClassFactory>::CreateInstance(&factory))) return;
  // Holds the factory during registration; COM then keeps its own reference until the class is
  // revoked. The NoLock form keeps a registered factory from counting as a live object of the
  // module.
  CComPtr<IUnknown> held(factory->GetUnknown());
  factory->SetCreator(creator, &theModule);
  (void)CoRegisterClassObject(clsid, held, CLSCTX_ALL, 0, &cookie_);
}

ClassOverride::~ClassOverride() {
  // A zero cookie means that no registration was recorded, so there is nothing to revoke.
  if (cookie_ != 0) (void)CoRevokeClassObject(cookie_);
}

}  // namespace changeeventtest
