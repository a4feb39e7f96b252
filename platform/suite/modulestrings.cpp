/*
 * Looks up a string resource in the module that contains a given address and copies it into a
 * BSTR.
 */
#include "suite/modulestrings.h"

#include "com/bstr.h"
#include "win/module.h"
#include "win/resources.h"

namespace vysuite {

HRESULT LoadModuleString(const void* anchor, long id, BSTR* text) {
  if (!text) return E_POINTER;
  // Checked before the cast to unsigned, so -1 or 65536 is refused rather than looked up.
  if (id < 0 || id > 0xFFFF) return E_FAIL;
  const auto found = FindString(GetModuleHandleFromAddress(anchor), static_cast<UINT>(id));
  if (!found) return E_FAIL;
  BSTR copy = SysAllocStringLen(found->data(), static_cast<UINT>(found->size()));
  if (!copy) return E_FAIL;
  *text = copy;
  return S_OK;
}

}  // namespace vysuite
