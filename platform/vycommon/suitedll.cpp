/*
 * Loads a component, finds its exports and frees it, handing the loader only names that are not
 * empty and modules that are not null.
 */
#include "vycommon/suitedll.h"

#include "vycommon/status.h"
#include "win/module.h"

HMODULE xdll_load_dll(const QString& name) { return name.isEmpty() ? nullptr : LoadLibraryW(name); }

void* xdll_get_function(HMODULE module, const char* name) {
  return module && name ? GetProcAddress(module, name) : nullptr;
}

short xdll_free_dll(HMODULE module) {
  if (!module) return vyioStatus::FileNotOpen;
  FreeLibrary(module);
  return vyioStatus::Success;
}
