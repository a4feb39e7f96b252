/*
 * Passes one held manager on to objects as they are set up. putref_DataFileManager stores it, and
 * InitObject asks the object for IID_IRequireDataFileManager and, where it gets that interface,
 * calls the setter by name through IDispatch. An object without the interface is left alone and
 * still gives S_OK, as does any non-null object while no manager is held.
 */
#include "suite/contacts/DataFileManagerInitializer.h"

#include "com/bstr.h"
#include "com/variant.h"

namespace {

// Calls the object's SetDataFileManager by name, with the manager as its one
// argument.
HRESULT SetManagerOn(IDispatch* object, IUnknown* manager) {
  CComBSTR name(QString::fromLatin1(vyDataFileManager::kSetDataFileManager));
  LPOLESTR names[] = {name.m_str};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  if (FAILED(hr)) return hr;
  CComVariant argument(manager);
  DISPPARAMS params;
  params.rgvarg = &argument;
  params.cArgs = 1;
  CComVariant result;
  return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
}

}  // namespace

HRESULT CDataFileManagerInitializer::InitObject(IUnknown* object) {
  if (!object) return E_POINTER;
  if (!manager_) return S_OK;
  CComPtr<IDispatch> taker;
  if (FAILED(object->QueryInterface(vyDataFileManager::IID_IRequireDataFileManager, reinterpret_cast<void**>(&taker))) ||
      !taker)
    return S_OK;
  return SetManagerOn(taker, manager_);
}

HRESULT CDataFileManagerInitializer::putref_DataFileManager(IUnknown* manager) {
  manager_ = manager;
  return S_OK;
}

HRESULT CDataFileManagerInitializer::get_DataFileManager(IUnknown** manager) {
  if (!manager) return E_POINTER;
  *manager = manager_;
  // The caller owns the reference added here; with no manager held it gets null and S_OK.
  if (*manager) (*manager)->AddRef();
  return S_OK;
}
