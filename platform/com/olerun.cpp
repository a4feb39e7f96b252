/*
 * Queries for IRunnableObject and calls Run only when IsRunning says no; a CComPtr holds the
 * reference meanwhile.
 */
#include "com/olerun.h"

#include "com/ptr.h"

HRESULT OleRun(IUnknown* object) {
  if (!object) return E_INVALIDARG;
  CComPtr<IRunnableObject> runnable;
  if (FAILED(object->QueryInterface(IIDOf<IRunnableObject>, reinterpret_cast<void**>(&runnable))) || !runnable) {
    return S_OK;
  }
  return runnable->IsRunning() ? S_OK : runnable->Run(nullptr);
}
