// Module states: what the framework knows about each module of the process.
//
// Every module -- the program and each component (shared library) -- has its
// own state: its instance handle, the module its resources are read from, its
// application object and its count of outside locks.  Each thread runs under
// one current state; code that a component exports switches to the
// component's own state for the duration of the call:
//
//   extern "C" HRESULT DllCanUnloadNow() {
//     AFX_MANAGE_STATE(AfxGetStaticModuleState());
//     ...
//   }
//
// Without a switch a thread runs under the program's state (the state of the
// module whose application object lives in the running program), or, when
// the program has no application object, under a state of the framework's own.
#pragma once

#include "com/types.h"
#include "win/windef.h"

#include <atomic>

class CWinApp;

struct AFX_MODULE_STATE {
  HINSTANCE instance = nullptr;        // the module, once it is attached
  HINSTANCE resourceHandle = nullptr;  // where its resources are read from
  CWinApp* app = nullptr;              // its application object, if it has one
  std::atomic<long> lockCount{0};      // outside locks (AfxOleLockApp)
  bool started = false;                // InitInstance ran and succeeded
};

// The calling module's own state.
//
// The function is inline and has hidden visibility: the program and each
// shared library that include this header compile a private copy of it, and
// with it a private `state` object.  Hidden symbols are never merged by the
// dynamic linker (an ordinary inline function's static would be one object for
// the whole process), so the answer is always the state of the module whose
// code makes the call.  The state is constant-initialised and has no
// destructor, so it is valid during the module's static construction and
// destruction alike.
[[gnu::visibility("hidden")]] inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state;
  return &state;
}

// The current thread's state.
AFX_MODULE_STATE* AfxGetModuleState();
// Makes `state` the current thread's state (nullptr: the default state);
// answers the state that was current.  AFX_MANAGE_STATE is the usual form.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state);

// Switches the current thread to a state for the life of the object.
class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : previous_(AfxSetModuleState(state)) {}
  ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(previous_); }
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* previous_;
};

#define VY_AFX_CONCAT_(a, b) a##b
#define VY_AFX_CONCAT(a, b) VY_AFX_CONCAT_(a, b)
#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 VY_AFX_CONCAT(afxManagedState_, __LINE__)(state)

// Of the current state.
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// Makes a module the current resource module for the life of the object and
// then puts the previous one back, on every path.
class vyResourceSwitch {
 public:
  explicit vyResourceSwitch(HINSTANCE module) : previous_(AfxGetResourceHandle()) { AfxSetResourceHandle(module); }
  ~vyResourceSwitch() { AfxSetResourceHandle(previous_); }
  vyResourceSwitch(const vyResourceSwitch&) = delete;
  vyResourceSwitch& operator=(const vyResourceSwitch&) = delete;

 private:
  HINSTANCE previous_;
};

// The outside locks of the current state's module: objects handed out to
// callers keep the module loaded while they live.
void AfxOleLockApp();
void AfxOleUnlockApp();
// TRUE when the current state's module holds no outside lock.
BOOL AfxOleCanExitApp();

// The framework's part of a component's DllCanUnloadNow: S_OK when the
// module holds no outside lock, else S_FALSE.  The default argument is
// evaluated in the caller, so it names the calling module's state.
HRESULT AfxDllCanUnloadNow(AFX_MODULE_STATE* state = AfxGetStaticModuleState());
