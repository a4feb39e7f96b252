#include "strings/PhrasebankLoader.h"

#include "com/bstr.h"
#include "win/module.h"
#include "win/resources.h"

namespace {

// The library's own module, whatever loaded it.
HMODULE ownModule() {
  static const char anchor = 0;
  return GetModuleHandleFromAddress(&anchor);
}

// The text under `id` in the string table.  String ids are 16-bit: any other
// id names no text.
std::optional<std::u16string_view> findText(long id) {
  if (id < 0 || id > 0xFFFF) return std::nullopt;
  return FindString(ownModule(), static_cast<UINT>(id));
}

}  // namespace

HRESULT ILoadStringImpl::GetString(long id, BSTR* text) {
  if (!text) return E_POINTER;
  const auto found = findText(id);
  if (!found) return E_FAIL;
  BSTR copy = SysAllocStringLen(found->data(), static_cast<UINT>(found->size()));
  if (!copy) return E_FAIL;
  *text = copy;
  return S_OK;
}
