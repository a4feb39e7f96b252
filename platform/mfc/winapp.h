// The application object and its bases, and the start-up of a component.
//
// Each module has at most one application object, a global built with the
// module's static objects.  Its constructor registers it with the module's
// own state (the default argument `state` is evaluated in the constructor of
// the derived class, so it names the state of the module the object is built
// in).  A component's DllMain hands attach and detach to AfxDllMain, which runs
// the application object's InitInstance when the component is loaded and its
// ExitInstance when it is freed:
//
//   class CMyApp : public CWinApp { ... };
//   CMyApp theApp;
//   VY_IMPLEMENT_DLLMAIN()
#pragma once

#include "mfc/afxstr.h"
#include "mfc/modulestate.h"

class CObject {
 public:
  virtual ~CObject() = default;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

class CCmdTarget : public CObject {};

class CWinThread : public CCmdTarget {
 public:
  // Start-up of the thread's work; FALSE stops it.
  virtual BOOL InitInstance() { return FALSE; }
  // Shut-down; answers the exit code.
  virtual int ExitInstance() { return 0; }
};

class CWinApp : public CWinThread {
 public:
  explicit CWinApp(const CString& appName = {}, AFX_MODULE_STATE* state = AfxGetStaticModuleState());
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override { return 0; }

  // The state of the module this object belongs to.
  AFX_MODULE_STATE* ModuleState() const { return m_moduleState; }

  CString m_pszAppName;            // the application's name
  HINSTANCE m_hInstance = nullptr;  // the module, once it is attached

 private:
  AFX_MODULE_STATE* m_moduleState;
};

class CWinAppEx : public CWinApp {
 public:
  explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE, const CString& appName = {},
                     AFX_MODULE_STATE* state = AfxGetStaticModuleState())
      : CWinApp(appName, state), m_bResourceSmartUpdate(resourceSmartUpdate) {}

  BOOL m_bResourceSmartUpdate;
};

// The framework's part of a component's DllMain.  Attach: records the
// instance handle (also as the resource handle) in the module's state and,
// under that state, runs the application object's InitInstance; when that
// answers FALSE (or throws) it runs ExitInstance and answers FALSE, which
// makes the load fail.  Detach: runs ExitInstance when InitInstance had
// succeeded.  A module without an application object attaches with TRUE.
// The default argument names the calling module's state.
BOOL AfxDllMain(HINSTANCE instance, DWORD reason, AFX_MODULE_STATE* state = AfxGetStaticModuleState());

// Defines the component's DllMain on AfxDllMain.
#define VY_IMPLEMENT_DLLMAIN()                                          \
  extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {    \
    return AfxDllMain(instance, reason);                                 \
  }
