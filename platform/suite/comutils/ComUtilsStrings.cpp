#include "suite/comutils/ComUtilsStrings.h"

#include "suite/modulestrings.h"

namespace {
const char anchor = 0;  // an address inside this component
}  // namespace

HRESULT CComUtilsStrings::GetString(long id, BSTR* text) { return vysuite::LoadModuleString(&anchor, id, text); }
