/*
 * Finds out which Office program is connecting from the GUID of its type information, makes that
 * program's add-in and passes the connection on to it. GetHostKind and MakeHostAddin serve
 * CqzAddin::OnConnection, which keeps the result in hostObject_ and host_; OnBeginShutdown ends
 * it. hostObject_ holds the reference and host_ is a plain pointer into the same object, so the
 * two are set and dropped together.
 */
#include "qzAddin.h"

#include "AddinCall.h"
#include "qzExcelAddin.h"
#include "qzOutlookAddin.h"
#include "qzWordAddin.h"

namespace {

constexpr LCID kSystemDefaultLocale = 0x800;

constexpr GUID kOutlookApplication = MakeGuid("00063001-0000-0000-C000-000000000046");
constexpr GUID kWordApplication = MakeGuid("00020970-0000-0000-C000-000000000046");
constexpr GUID kExcelApplication = MakeGuid("000208D5-0000-0000-C000-000000000046");

// A new host add-in of class `T`: its COM object and its add-in part.
template <class T>
HRESULT MakeAddin(CComPtr<IUnknown>& object, qzApplicationAddin** addin) {
  CComObject<T>* made = nullptr;
  const HRESULT hr = CComObject<T>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  // A new CComObject starts without a reference; this one keeps it alive, and the plain pointer
  // handed out next is valid only as long.
  object = made->GetUnknown();
  *addin = made;
  return S_OK;
}

// A new host add-in for `kind`.
HRESULT MakeHostAddin(HostKind kind, CComPtr<IUnknown>& object, qzApplicationAddin** addin) {
  switch (kind) {
    case HostKind::Excel: return MakeAddin<CqzExcelAddin>(object, addin);
    case HostKind::Outlook: return MakeAddin<qzOutlookAddin>(object, addin);
    case HostKind::Word: return MakeAddin<qzWordAddin>(object, addin);
  }
  return E_NOTIMPL;
}

}  // namespace

HRESULT GetHostKind(IDispatch* application, HostKind* kind) {
  if (!application || !kind) return E_POINTER;
  CComPtr<ITypeInfo> info;
  HRESULT hr = application->GetTypeInfo(0, kSystemDefaultLocale, &info);
  if (FAILED(hr)) return hr;
  if (!info) return E_FAIL;
  TYPEATTR* attributes = nullptr;
  hr = info->GetTypeAttr(&attributes);
  if (FAILED(hr)) return hr;
  // Copied first, since the attributes belong to the type information and are gone after
  // ReleaseTypeAttr.
  const GUID type = attributes->guid;
  info->ReleaseTypeAttr(attributes);
  if (type == kOutlookApplication) *kind = HostKind::Outlook;
  else if (type == kWordApplication) *kind = HostKind::Word;
  else if (type == kExcelApplication) *kind = HostKind::Excel;
  else return E_NOTIMPL;
  return S_OK;
}

void CqzAddin::FinalRelease() { DropHost(); }

void CqzAddin::DropHost() {
  host_ = nullptr;
  hostObject_.Release();
}

HRESULT CqzAddin::GetTypeInfoCount(UINT* count) {
  return IDispatchImpl<office::_IDTExtensibility2>::GetTypeInfoCount(count);
}
HRESULT CqzAddin::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) {
  return IDispatchImpl<office::_IDTExtensibility2>::GetTypeInfo(index, lcid, info);
}
HRESULT CqzAddin::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  return IDispatchImpl<office::_IDTExtensibility2>::GetIDsOfNames(iid, names, count, lcid, ids);
}
HRESULT CqzAddin::Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excepInfo, UINT* argErr) {
  return IDispatchImpl<office::_IDTExtensibility2>::Invoke(id, iid, lcid, flags, params, result, excepInfo, argErr);
}

HRESULT CqzAddin::OnConnection(IDispatch* application, long, IDispatch*, VARIANT*) {
  return GuardedResult("qzAddin::OnConnection", [&](HRESULT& last) {
    HostKind kind{};
    last = GetHostKind(application, &kind);
    if (FAILED(last)) return;
    // An earlier host is dropped only once the new program is recognised, so an unknown one leaves
    // the present connection alone. If making the new add-in fails, no host is left.
    DropHost();
    qzApplicationAddin* addin = nullptr;
    last = MakeHostAddin(kind, hostObject_, &addin);
    if (FAILED(last)) return;
    host_ = addin;
    last = host_->OnConnection(application);
  });
}

// Nothing is torn down here; the host add-in goes in OnBeginShutdown or, at the latest, in
// FinalRelease.
HRESULT CqzAddin::OnDisconnection(long, VARIANT*) { return S_OK; }
HRESULT CqzAddin::OnAddInsUpdate(VARIANT*) { return E_NOTIMPL; }
HRESULT CqzAddin::OnStartupComplete(VARIANT*) { return E_NOTIMPL; }

HRESULT CqzAddin::OnBeginShutdown(VARIANT*) {
  try {
    // Has to come before DropHost, which releases the object that host_ points into.
    if (host_) host_->OnDisconnection();
    DropHost();
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzAddin::OnBeginShutdown"));
  }
  return S_OK;
}
