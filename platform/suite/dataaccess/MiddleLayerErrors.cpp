/*
 * Answers error strings by id from the component that contains the anchor's address, and lists the
 * class for the suite server.
 */
#include "suite/dataaccess/MiddleLayerErrors.h"

#include "suite/modulestrings.h"

namespace {
const char anchor = 0;  // an address inside this component
}  // namespace

HRESULT CMiddleLayerErrorStrings::GetString(long id, BSTR* text) { return vysuite::LoadModuleString(&anchor, id, text); }

namespace {
ObjectMapEntry objectMap[] = {ObjectEntry<CMiddleLayerErrorStrings>()};
}  // namespace

VY_SUITE_SERVER(objectMap)
