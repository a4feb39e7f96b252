// Dispatch tables: names to DISPIDs, and calls through the members' invokers.
#include "com/dispatch.h"

#include "com/atlbase.h"
#include "com/errorinfo.h"
#include "com/ptr.h"

namespace {

// Fills EXCEPINFO for a member that failed with `failure`, from the thread's
// error info when the member left one.
void FillException(EXCEPINFO* excepInfo, HRESULT failure) {
  // The caller may pass null when it wants no details; the failure still reaches it as
  // DISP_E_EXCEPTION from Invoke.
  if (!excepInfo) return;
  *excepInfo = EXCEPINFO{};
  // Set before the error info is looked up, so the caller gets the member's HRESULT even when the
  // thread has no further details.
  excepInfo->scode = failure;
  CComPtr<IErrorInfo> info;
  // Compared with S_OK rather than tested with SUCCEEDED, because GetErrorInfo reports "nothing
  // there" as S_FALSE, which is a success code.
  if (GetErrorInfo(0, &info) != S_OK || !info) return;
  info->GetSource(&excepInfo->bstrSource);
  info->GetDescription(&excepInfo->bstrDescription);
  info->GetHelpFile(&excepInfo->bstrHelpFile);
  info->GetHelpContext(&excepInfo->dwHelpContext);
}

// Named arguments are refused, with one exception: a property put may name its new value
// DISPID_PROPERTYPUT. Named arguments come first in rgvarg, so that value sits at rgvarg[0], the
// place of the last parameter, and the member's invoker can read it like a positional one.
bool NamedArgumentsAllowed(const DispMember& member, const DISPPARAMS& params) {
  if (params.cNamedArgs == 0) return true;
  const bool put = member.kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  return put && params.cNamedArgs == 1 && params.rgdispidNamedArgs &&
         params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
}

// The type information of one interface: names and calls through its table.
class DispatchTypeInfo : public CComObjectRootEx<CComMultiThreadModel>, public ITypeInfo {
 public:
  VY_COM_INTERFACES(DispatchTypeInfo, VY_COM_ENTRY(ITypeInfo))

  void SetTable(const DispatchTable* table, const IID& iid) {
    table_ = table;
    attributes_.guid = iid;
  }

  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    return table_->GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override {
    return table_->Invoke(instance, id, flags, params, result, excepInfo, argErr);
  }
  HRESULT GetTypeAttr(TYPEATTR** attributes) override {
    if (!attributes) return E_POINTER;
    *attributes = new (std::nothrow) TYPEATTR(attributes_);
    return *attributes ? S_OK : E_OUTOFMEMORY;
  }
  void ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }

 private:
  const DispatchTable* table_ = nullptr;
  TYPEATTR attributes_;
};

}  // namespace

const DispMember* DispatchTable::FindByName(QStringView name) const {
  // A property's get and put entries can share a name; the first in table order answers, so such
  // entries need the same DISPID.
  for (const DispMember& member : members_) {
    if (name.compare(QLatin1StringView(member.name), Qt::CaseInsensitive) == 0) return &member;
  }
  return nullptr;
}

HRESULT DispatchTable::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const {
  if (!names || !ids) return E_POINTER;
  if (count == 0) return E_INVALIDARG;
  // Every slot gets a defined value before any lookup can fail. Asking for a known member plus two
  // parameter names yields {id, -1, -1} and DISP_E_UNKNOWNNAME.
  std::fill(ids, ids + count, DISPID_UNKNOWN);
  const DispMember* member = names[0] ? FindByName(QStringView(names[0])) : nullptr;
  if (!member) return DISP_E_UNKNOWNNAME;
  ids[0] = member->id;
  // Parameter names are not in the tables.
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT DispatchTable::Invoke(void* instance, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* excepInfo, UINT* argErr) const {
  if (!instance) return E_POINTER;
  const DISPPARAMS noArguments;
  const DISPPARAMS& arguments = params ? *params : noArguments;
  if (arguments.cArgs > 0 && !arguments.rgvarg) return E_INVALIDARG;
  // The DISPID alone is not enough, since a property's get and put are separate entries under one
  // id. `flags` may combine kinds: DISPATCH_METHOD | DISPATCH_PROPERTYGET is 3, and 3 & 2 selects
  // a get entry.
  const auto member = std::find_if(members_.begin(), members_.end(), [&](const DispMember& candidate) {
    return candidate.id == id && (candidate.kind & flags);
  });
  if (member == members_.end()) return DISP_E_MEMBERNOTFOUND;
  if (!NamedArgumentsAllowed(*member, arguments)) return DISP_E_NONAMEDARGS;
  if (arguments.cArgs != member->argCount) return DISP_E_BADPARAMCOUNT;

  // Arguments of a declared type are converted to it before the member's own
  // conversion (rgvarg holds them last first; argErr counts the same way).
  std::vector<CComVariant> typed;
  // A shallow copy: only its rgvarg is redirected to `typed`, so the caller's array stays
  // unchanged. `typed` has to live until the invoker returns.
  DISPPARAMS converted = arguments;
  if (member->argumentType != VT_EMPTY && arguments.cArgs > 0) {
    typed.resize(arguments.cArgs);
    for (UINT at = 0; at < arguments.cArgs; ++at) {
      if (FAILED(VariantChangeType(&typed[at], &arguments.rgvarg[at], 0, member->argumentType))) {
        if (argErr) *argErr = at;
        return DISP_E_TYPEMISMATCH;
      }
    }
    converted.rgvarg = typed.data();
  }

  HRESULT methodResult = S_OK;
  // Two outcomes come back: `hr` covers converting and storing arguments and result,
  // `methodResult` is what the member itself returned. The invoker returns S_OK when the member
  // failed, so both need checking.
  const HRESULT hr = member->invoke(instance, converted, result, argErr, &methodResult);
  if (FAILED(hr)) return hr;
  if (FAILED(methodResult)) {
    FillException(excepInfo, methodResult);
    return DISP_E_EXCEPTION;
  }
  // Example: a short result arrives as VT_I2, and ResultAs(VT_BOOL) turns it into VT_BOOL in
  // place. If that fails the result is cleared, so the caller never receives a value along with
  // the error.
  if (result && member->resultType != VT_EMPTY && result->vt != member->resultType) {
    const HRESULT converted = VariantChangeType(result, result, 0, member->resultType);
    if (FAILED(converted)) {
      VariantClear(result);
      return converted;
    }
  }
  return S_OK;
}

namespace vycom::dispatch {

namespace {

// The types an out argument can be written to by reference, besides VARIANT.
bool IsWritableByReference(VARTYPE base) {
  // Keep this list in step with MoveInto: a type added only here would reach its default branch
  // and be released as an interface pointer.
  switch (base) {
    case VT_I2: case VT_BOOL: case VT_I4: case VT_R8: case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

// Moves plain `value` of type `base` into the storage `reference` points at,
// freeing what was there.
void MoveInto(const VARIANT& reference, VARTYPE base, VARIANT& value) {
  switch (base) {
    case VT_I2: case VT_BOOL: *reference.piVal = value.iVal; break;
    case VT_I4: *reference.plVal = value.lVal; break;
    case VT_R8: case VT_DATE: *reference.pdblVal = value.dblVal; break;
    case VT_BSTR:
      // The old string is freed before its pointer is overwritten; SysFreeString accepts null.
      SysFreeString(*reference.pbstrVal);
      *reference.pbstrVal = value.bstrVal;
      break;
    default:  // VT_DISPATCH, VT_UNKNOWN
      if (*reference.ppunkVal) (*reference.ppunkVal)->Release();
      *reference.ppunkVal = value.punkVal;
      break;
  }
  // Without this, the destructor of the caller's CComVariant would free the string or object just
  // handed over.
  VariantInit(&value);  // the storage owns it now
}

}  // namespace

bool IsOutArgument(const VARIANT& reference) {
  if (!(reference.vt & VT_BYREF) || !reference.byref) return false;
  // Only the VT_BYREF bit is removed, so an array reference keeps its VT_ARRAY bit and is
  // rejected.
  const VARTYPE base = reference.vt & ~VT_BYREF;
  return base == VT_VARIANT || IsWritableByReference(base);
}

HRESULT StoreOutArgument(const VARIANT& reference, VARIANT* value) {
  const VARTYPE base = reference.vt & ~VT_BYREF;
  if (base == VT_VARIANT) {
    // The old content is released first, then the bits are copied and `value` is emptied, which
    // leaves exactly one owner.
    VariantClear(reference.pvarVal);
    *reference.pvarVal = *value;
    VariantInit(value);
    return S_OK;
  }
  CComVariant converted;
  // Converting into a temporary leaves the caller's storage untouched when the conversion fails.
  const HRESULT hr = VariantChangeType(&converted, value, 0, base);
  // Cleared before the check, because this function owns `value` on failure too.
  VariantClear(value);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  MoveInto(reference, base, converted);
  return S_OK;
}

}  // namespace vycom::dispatch

HRESULT CreateDispatchTypeInfo(const DispatchTable& table, ITypeInfo** info, const IID& iid) {
  if (!info) return E_POINTER;
  *info = nullptr;
  auto* typeInfo = vycom::NewObject<CComObjectNoLock<DispatchTypeInfo>>();
  if (!typeInfo) return E_OUTOFMEMORY;
  // The table must be set before the object is handed out: its methods dereference table_ without
  // a null check.
  typeInfo->SetTable(&table, iid);
  typeInfo->AddRef();
  *info = typeInfo;
  return S_OK;
}

HRESULT DispatchGetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT DispatchGetTypeInfo(const DispatchTable& table, UINT index, ITypeInfo** info, const IID& iid) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return CreateDispatchTypeInfo(table, info, iid);
}

HRESULT MultiDispatchGetIDsOfNames(std::span<const DispatchPart> parts, LPOLESTR* names, UINT count, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  for (std::size_t position = 0; position < parts.size(); ++position) {
    const HRESULT hr = parts[position].table->GetIDsOfNames(names, count, ids);
    if (SUCCEEDED(hr)) {
      // Selectors start at 1: DISPID 5 of the second part becomes 0x20005. Member DISPIDs
      // therefore have to fit in the low 16 bits.
      ids[0] |= static_cast<DISPID>((position + 1) << kDispatchSelectorShift);
      return hr;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT MultiDispatchInvoke(std::span<const DispatchPart> parts, DISPID id, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  // The unsigned cast prevents sign extension: DISPID -1 gives 0xFFFF, not -1, and fails the range
  // check below. A DISPID without a selector gives 0 and is refused as well.
  const auto position = static_cast<std::uint32_t>(id) >> kDispatchSelectorShift;
  if (position == 0 || position > parts.size()) return DISP_E_MEMBERNOTFOUND;
  const DispatchPart& part = parts[position - 1];
  const DISPID memberId = id & 0xFFFF;
  // The part's own instance pointer is passed because the invoker casts the void* straight back to
  // that part's interface; another base's pointer could have a different address.
  return part.table->Invoke(part.instance, memberId, flags, params, result, excepInfo, argErr);
}
