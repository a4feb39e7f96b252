// Texts of a component's own string table, for string-table servers.
#pragma once

#include "com/unknwn.h"

namespace vysuite {

// The text `id` of the string table of the module that holds `anchor` (an
// address in that module) as a new text that the caller frees.  E_POINTER
// for a null `text`; E_FAIL, leaving `text` as it was, when there is no such
// text (ids are 16-bit).
HRESULT LoadModuleString(const void* anchor, long id, BSTR* text);

}  // namespace vysuite
