/*
 * Finds the library's module through the address of a constant inside it.
 */
#include "core/lookups/qzlibraryresources.h"

namespace {

const char anchor = 0;

}  // namespace

HMODULE qzLibraryResources::LibraryModule() { return GetModuleHandleFromAddress(&anchor); }
