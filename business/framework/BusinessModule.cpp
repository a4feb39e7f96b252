/*
 * Looks up messages in the loaded business library's string table and sends them on as class-free
 * error reports.
 */
#include "business/framework/BusinessModule.h"

#include "vyComErrorImpl.h"
#include "win/module.h"

// GetModuleHandleA adds no reference to the module, so callers must not free the handle.
HINSTANCE BusinessResourceInstance() { return GetModuleHandleA(kBusinessModuleName); }

QString BusinessModuleText(long id) {
  const HINSTANCE module = BusinessResourceInstance();
  if (!module || id <= 0) return {};
  return vyErrorText::Lookup(vyErrorText::Source::Module, E_FAIL, id, module);
}

namespace vyBusinessReport {

HRESULT ReportError(HRESULT hr, const QString& description, const char* method) {
  return vyErrorReport::ReportNoClass(hr, description, method);
}

HRESULT ReportModuleError(HRESULT hr, long id, const char* method) {
  // A success leaves before any lookup, so callers can pass every result through here.
  if (SUCCEEDED(hr)) return hr;
  return ReportError(hr, vyErrorText::Lookup(vyErrorText::Source::Module, hr, id, BusinessResourceInstance()),
                     method);
}

}  // namespace vyBusinessReport
