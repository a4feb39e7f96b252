/*
 * Carries an error's text beside its HRESULT in the thread's COM error object; if that object
 * cannot be made, the HRESULT still goes back.
 */
#include "suite/comerror.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/ptr.h"

namespace vysuite {

HRESULT ReportError(HRESULT hr, const QString& source, const QString& description) {
  CComPtr<ICreateErrorInfo> info;
  if (FAILED(CreateErrorInfo(&info))) return hr;
  info->SetSource(reinterpret_cast<const OLECHAR*>(source.utf16()));
  info->SetDescription(reinterpret_cast<const OLECHAR*>(description.utf16()));
  CComQIPtr<IErrorInfo> error(info.p);
  SetErrorInfo(0, error);
  return hr;
}

QString TakeErrorDescription() {
  CComPtr<IErrorInfo> info;
  // With no error info the call gives S_FALSE, which a SUCCEEDED test would let through.
  if (GetErrorInfo(0, &info) != S_OK || !info) return {};
  CComBSTR description;
  info->GetDescription(&description);
  return description.ToQString();
}

}  // namespace vysuite
