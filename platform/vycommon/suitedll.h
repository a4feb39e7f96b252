// The suite's loading of a component by name, for callers that bind an
// export of another component when they first need it.  A thin layer over
// the module loader (win/module.h): the same search path, never the
// current folder.
#pragma once

#include "win/windef.h"

#include <QString>

// Loads a component by base name ("Tallykit"); null when it cannot be
// loaded.  Each load is paired with an xdll_free_dll.
HMODULE xdll_load_dll(const QString& name);
// The address of an export of the component, or null.
void* xdll_get_function(HMODULE module, const char* name);
// Frees a load; 0, or 15 for a null module.
short xdll_free_dll(HMODULE module);
