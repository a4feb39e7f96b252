#include "core/utils/keyvalues.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/vyComUtils.h"

namespace Fieldcore {

long AddKeyValue(const wchar_t* key, VARIANT value, vyComUtils::IPairCollection* pairs) {
  if (!pairs) return E_INVALIDARG;
  CComPtr<vyComUtils::IPair> pair;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair);
  if (FAILED(hr)) return hr;
  if (!pair) return E_FAIL;
  CComBSTR keyText(key ? QString::fromWCharArray(key) : QString());
  if (FAILED(hr = pair->put_Key(keyText))) return hr;
  if (FAILED(hr = pair->put_Value(value))) return hr;
  long index = -1;
  if (FAILED(hr = pairs->Add(pair, &index))) return hr;
  return index == -1 ? E_FAIL : S_OK;
}

long FormatDecimalField(vyMiddleLayer::ISupportPropertyTypeInfo*, const wchar_t*, FormatMode, double*) { return S_OK; }

}  // namespace Fieldcore
