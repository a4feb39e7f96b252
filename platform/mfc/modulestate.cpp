/*
 * Resolves the module state a thread works under, and reads or changes handles, application object
 * and lock count through it. The lookup tries the thread's own pointer, then the registered
 * program state, then the framework's. It runs afresh on each call, so a switch shows at once, in
 * that thread alone.
 */
#include "mfc/modulestate.h"

#include "mfc/detail.h"
#include "mfc/winapp.h"
#include "win/module.h"

namespace {

thread_local AFX_MODULE_STATE* currentState = nullptr;

// The framework's own state: the default until the program registers an
// application object.
AFX_MODULE_STATE* frameworkState() {
  static AFX_MODULE_STATE* const state = [] {
    AFX_MODULE_STATE* own = AfxGetStaticModuleState();
    own->instance = own->resourceHandle = GetModuleHandleA(nullptr);
    return own;
  }();
  return state;
}

std::atomic<AFX_MODULE_STATE*> programState{nullptr};

AFX_MODULE_STATE* defaultState() {
  AFX_MODULE_STATE* program = programState.load();
  return program ? program : frameworkState();
}

}  // namespace

namespace vymfc_detail {
void SetProgramModuleState(AFX_MODULE_STATE* state) { programState.store(state); }
}  // namespace vymfc_detail

AFX_MODULE_STATE* AfxGetModuleState() { return currentState ? currentState : defaultState(); }

AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state) {
  // The raw pointer is answered, null included, so putting it back resumes the default lookup.
  AFX_MODULE_STATE* previous = currentState;
  currentState = state;
  return previous;
}

CWinApp* AfxGetApp() { return AfxGetModuleState()->app; }

HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->instance; }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->resourceHandle; }

void AfxSetResourceHandle(HINSTANCE module) { AfxGetModuleState()->resourceHandle = module; }

void AfxOleLockApp() { ++AfxGetModuleState()->lockCount; }

void AfxOleUnlockApp() {
  // Never below zero: an unbalanced unlock must not hide a later lock.
  std::atomic<long>& count = AfxGetModuleState()->lockCount;
  long value = count.load();
  // A failed exchange reloads `value`: of two unlocks racing at 1, one stores 0 and the other sees
  // 0 and stops.
  while (value > 0 && !count.compare_exchange_weak(value, value - 1)) {
  }
}

BOOL AfxOleCanExitApp() { return AfxGetModuleState()->lockCount.load() == 0 ? TRUE : FALSE; }

HRESULT AfxDllCanUnloadNow(AFX_MODULE_STATE* state) {
  return state && state->lockCount.load() != 0 ? S_FALSE : S_OK;
}
