/*
 * Serves the scripted entry by class id and answers its two longer methods. While a
 * `ScriptedEntryClass` lives, a request for the entry's class goes to its factory, which runs
 * `CreateEntry` to make a `CScriptedEntry`. The entries share `Store()`, where a test plants saved
 * values and failures beforehand and reads the recorded calls afterwards.
 */
#include "scriptedentry.h"

#include "suite/dataaccess/vyValidationFailure.h"

extern CComModule theModule;

namespace scripted {

EntryStore& Store() {
  static EntryStore store;
  return store;
}

// The key is a pair collection whose "ID" pair holds a VT_I4; any other shape gives E_INVALIDARG
// and records nothing. `id_` is set before `Call`, so loading entry 100 is recorded as "100:Load".
HRESULT CScriptedEntry::Load(VARIANT objectId) {
  if (objectId.vt != VT_DISPATCH || !objectId.pdispVal) return E_INVALIDARG;
  CComQIPtr<vyComUtils::IPairCollection> key(objectId.pdispVal);
  CComPtr<vyComUtils::IPair> pair;
  if (!key || FAILED(key->Item(CComVariant(QStringLiteral("ID")), &pair))) return E_INVALIDARG;
  CComVariant value;
  pair->get_Value(&value);
  if (value.vt != VT_I4) return E_INVALIDARG;
  id_ = value.lVal;
  if (FAILED(Call("Load"))) return E_FAIL;
  const auto found = Store().saved.find(id_);
  if (found == Store().saved.end()) return static_cast<HRESULT>(0x8044033C);
  values_ = found->second;
  persisted_ = true;
  dirty_ = false;
  return S_OK;
}

HRESULT CScriptedEntry::IsValid(vyMiddleLayer::IValidationFailure** failure, VARIANT_BOOL* valid) {
  *failure = nullptr;
  *valid = Store().invalid ? VARIANT_FALSE : VARIANT_TRUE;
  if (FAILED(Call("IsValid"))) return E_FAIL;
  if (!Store().invalid) return S_OK;
  HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, CLSCTX_ALL, failure);
  if (SUCCEEDED(hr)) (*failure)->put_Description(CComBSTR(QStringLiteral("The job no longer exists.")));
  return hr;
}

namespace {

HRESULT CreateEntry(IUnknown*, REFIID iid, void** out) {
  *out = nullptr;
  if (FAILED(Store().createResult)) return Store().createResult;
  CComObject<CScriptedEntry>* entry = nullptr;
  HRESULT hr = CComObject<CScriptedEntry>::CreateInstance(&entry);
  if (FAILED(hr)) return hr;
  // Keeps the new entry referenced during QueryInterface; if `iid` is refused, its release
  // destroys the entry.
  CComPtr<IUnknown> hold(entry->GetUnknown());
  return hold->QueryInterface(iid, out);
}

}  // namespace

ScriptedEntryClass::ScriptedEntryClass() {
  CComObject<CComClassFactory>* factory = nullptr;
  CComObject<CComClassFactory>::CreateInstance(&factory);
  CComPtr<IUnknown> hold(static_cast<IClassFactory*>(factory));
  factory->SetCreator(&CreateEntry, &theModule);
  CoRegisterClassObject(CLSID_CorrLogEntry, hold, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
}

ScriptedEntryClass::~ScriptedEntryClass() { CoRevokeClassObject(cookie_); }

}  // namespace scripted
