/*
 * Finds this library by the address of a constant inside it; each scope puts back the handle it
 * found, so scopes can nest.
 */
#include "customlogs/logresources.h"

#include "mfc/modulestate.h"
#include "win/module.h"

HMODULE TallykitResources::Module() {
  static const char anchor = 0;
  return GetModuleHandleFromAddress(&anchor);
}

TallykitResources::TallykitResources() : previous_(AfxGetResourceHandle()) { AfxSetResourceHandle(Module()); }

TallykitResources::~TallykitResources() { AfxSetResourceHandle(previous_); }
