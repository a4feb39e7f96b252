// What the change event asks of its detail and add-on sets when its status,
// link or coding changes.  The sets are reached by name through their
// dispatch interfaces, so that these rules need none of the sets' headers;
// a set not made yet has nothing to hear, and learns the values when it is
// made (Initialize hands it the event's values then).
#include "business/changeevents/ChangeEvent.h"

#include "com/bstr.h"

#include <vector>

namespace {

// Calls the set's method `name` with the arguments in order; the method's
// own HRESULT, or the dispatch failure.
HRESULT CallByName(IUnknown* set, const char* name, std::vector<CComVariant> arguments) {
  CComQIPtr<IDispatch> dispatch(set);
  if (!dispatch) return E_NOINTERFACE;
  CComBSTR method(QString::fromLatin1(name));
  LPOLESTR names[] = {method.m_str};
  DISPID id = 0;
  if (const HRESULT hr = dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &id); FAILED(hr)) return hr;
  // Dispatch takes its arguments last first.
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  CComVariant result;
  return dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
}

CComVariant FlagArgument(bool value) { return CComVariant(value); }

}  // namespace

void CChangeEvent::SetChildSetsReadOnly(bool readOnly) {
  if (details_) (void)CallByName(details_, "SetDetailsReadOnly", {FlagArgument(readOnly)});
  if (addons_) (void)CallByName(addons_, "SetAddonsReadOnly", {FlagArgument(readOnly)});
}

void CChangeEvent::PrefillChildSets(const char* name, const CComVariant& value, bool includeAddons) {
  const CComVariant property(CComBSTR(QString::fromLatin1(name)));
  if (details_) (void)CallByName(details_, "PrefillProperty", {property, value, FlagArgument(false)});
  if (addons_ && includeAddons) (void)CallByName(addons_, "PrefillProperty", {property, value, FlagArgument(false)});
}

HRESULT CChangeEvent::TellDetailsChangeOrderLink(long changeOrderId) {
  if (!details_) return S_OK;
  return CallByName(details_, "SetChangeOrderLink", {CComVariant(static_cast<LONG>(changeOrderId))});
}

HRESULT CChangeEvent::SetAddonPropertyEditable(const char* name) {
  if (!addons_) return S_OK;
  return CallByName(addons_, "SetPropertyReadOnlyStatus", {CComVariant(CComBSTR(QString::fromLatin1(name))), FlagArgument(false)});
}
