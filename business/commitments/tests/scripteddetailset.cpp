/*
 * Plays the detail set for tests of a commitment change order. While a ScriptedDetailSetClass
 * lives, creating the detail set's class id yields a CScriptedDetailSet, which notes calls in a
 * shared journal and takes some of its answers from a shared script. Constructing the registration
 * resets both, so a test makes that object first, then scripts its answers, then drives the order
 * and reads the journal.
 */
#include "scripteddetailset.h"

#include "business/commitments/ICommitmentCO.h"
#include "com/runtime.h"

extern CComModule theModule;

namespace commitmentcotest {

// One journal serves all the sets in the process, so calls to different sets appear in it in the
// order they were made.
QStringList& DetailSetJournal() {
  static QStringList journal;
  return journal;
}

DetailSetScript& DetailSetAnswers() {
  static DetailSetScript script;
  return script;
}

HRESULT CScriptedDetailSet::CreateInstance(IUnknown*, REFIID iid, void** out) {
  CComObject<CScriptedDetailSet>* made = nullptr;
  HRESULT hr = CComObject<CScriptedDetailSet>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  // This reference keeps the new object alive during QueryInterface. If the interface is refused,
  // releasing it destroys the object; otherwise the caller's own reference remains.
  CComPtr<IUnknown> held(made->GetUnknown());
  return held->QueryInterface(iid, out);
}

HRESULT CScriptedDetailSet::IsAMemberDirty(VARIANT_BOOL* dirty) {
  *dirty = VARIANT_FALSE;
  return S_OK;
}
HRESULT CScriptedDetailSet::SetCommitmentCOID(long id) {
  DetailSetJournal().append(QStringLiteral("order %1").arg(id));
  return S_OK;
}
HRESULT CScriptedDetailSet::SetTransactionManager(IUnknown*) { return S_OK; }
HRESULT CScriptedDetailSet::SetTransactionStatus(EnumCCOTransactionStatusType oldStatus,
                                                 EnumCCOTransactionStatusType newStatus) {
  // Remembered so that GetTransactionStatus can return the latest new status; until the first call
  // it is the not-issued one.
  newStatus_ = newStatus;
  DetailSetJournal().append(QStringLiteral("status %1 %2").arg(oldStatus).arg(newStatus));
  return S_OK;
}
HRESULT CScriptedDetailSet::SetTransactionDate(DATE date) {
  DetailSetJournal().append(QStringLiteral("date %1").arg(date));
  return S_OK;
}
HRESULT CScriptedDetailSet::UpdateCommitmentChanges(DATE date) {
  DetailSetJournal().append(QStringLiteral("commitment changes %1").arg(date));
  return S_OK;
}
HRESULT CScriptedDetailSet::GetTransactionStatus(EnumCCOTransactionStatusType* status) {
  if (status) *status = newStatus_;
  return S_OK;
}
HRESULT CScriptedDetailSet::RefreshTransactionData(VARIANT_BOOL clearOldData) {
  DetailSetJournal().append(QStringLiteral("refresh %1").arg(clearOldData == VARIANT_TRUE ? 1 : 0));
  return S_OK;
}
HRESULT CScriptedDetailSet::SetVendorInfo(BSTR oldVendor, BSTR newVendor) {
  DetailSetJournal().append(QStringLiteral("vendors %1 %2").arg(QStringFromBSTR(oldVendor), QStringFromBSTR(newVendor)));
  return S_OK;
}
HRESULT CScriptedDetailSet::PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL) {
  // The conversion works on a copy, leaving the caller's value alone. A long 7 is noted as "7"; a
  // value that cannot become text is noted with an empty string.
  CComVariant text(value);
  (void)VariantChangeType(&text, &text, 0, VT_BSTR);
  DetailSetJournal().append(
      QStringLiteral("prefill %1 %2").arg(QStringFromBSTR(name), text.vt == VT_BSTR ? QStringFromBSTR(text.bstrVal) : QString()));
  return S_OK;
}
HRESULT CScriptedDetailSet::SetParent(IUnknown*) { return S_OK; }
HRESULT CScriptedDetailSet::SetQZJobID(long job) {
  DetailSetJournal().append(QStringLiteral("job %1").arg(job));
  return S_OK;
}
HRESULT CScriptedDetailSet::HasTransactionDataChanged(VARIANT_BOOL* changed) {
  *changed = DetailSetAnswers().transactionDataChanged;
  return S_OK;
}
HRESULT CScriptedDetailSet::GetTransactionsSent(long* count) {
  *count = DetailSetAnswers().transactionsSent;
  return S_OK;
}
HRESULT CScriptedDetailSet::DoDetailSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) {
  *failure = nullptr;
  *valid = VARIANT_TRUE;
  return S_OK;
}
HRESULT CScriptedDetailSet::LoadSet(long lockingMode, vyMiddleLayer::IFilterItemCollection*,
                                    vyComUtils::IStringCollection*, long* lockStatus) {
  DetailSetJournal().append(QStringLiteral("load %1").arg(lockingMode));
  *lockStatus = DetailSetAnswers().lockStatus;
  // Nothing is loaded, but the underlying memory set is still initialised with the mode. The
  // scripted lock status has been handed out by then, whatever this returns.
  return Initialize(lockingMode);
}
HRESULT CScriptedDetailSet::UpdateSet() {
  DetailSetJournal().append(QStringLiteral("update"));
  return S_OK;
}

ScriptedDetailSetClass::ScriptedDetailSetClass() {
  DetailSetJournal().clear();
  DetailSetAnswers() = DetailSetScript{};
  CComObjectNoLock<CComClassFactory>* factory = nullptr;
  // On failure the cookie stays 0, and the destructor then has nothing to revoke.
  if (FAILED(CComObjectNoLock<CComClassFactory>::CreateInstance(&factory))) return;
  // Needed only until registration, because COM holds its own reference to a registered factory.
  CComPtr<IUnknown> held(factory->GetUnknown());
  factory->SetCreator(&CScriptedDetailSet::CreateInstance, &theModule);
  (void)CoRegisterClassObject(CLSID_CommitmentCODetailMemoryContainer, held, CLSCTX_ALL, 0, &cookie_);
}

ScriptedDetailSetClass::~ScriptedDetailSetClass() {
  if (cookie_) (void)CoRevokeClassObject(cookie_);
}

}  // namespace commitmentcotest
