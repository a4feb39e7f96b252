/*
 * Ties a module's application object to the module's state and runs its start-up and shut-down.
 * The constructor registers the object there, and AfxDllMain later finds it through the same
 * state. The started flag carries the result of attach to detach, so a failed start is not shut
 * down twice.
 */
#include "mfc/winapp.h"

#include "mfc/detail.h"
#include "win/module.h"

#include <QDebug>

#include <dlfcn.h>
#include <sys/auxv.h>

namespace {

// Whether the object at `address` belongs to the running program (and not to
// a shared library).  Asks the dynamic linker directly: this runs in static
// constructors, while the module loader may be in the middle of loading the
// very library being constructed.
bool inProgram(const void* address) {
  Dl_info object{};
  Dl_info program{};
  // The program headers lie inside the program's own image, so an equal load base means the same
  // binary.
  const auto* programHeaders = reinterpret_cast<const void*>(getauxval(AT_PHDR));
  return programHeaders && dladdr(address, &object) && dladdr(programHeaders, &program) &&
         object.dli_fbase == program.dli_fbase;
}

BOOL startApp(CWinApp& app) {
  try {
    // FALSE and an exception both fall through to ExitInstance, which cleans up a partial start.
    if (app.InitInstance()) return TRUE;
  } catch (const std::exception& error) {
    qWarning("%s: InitInstance failed: %s", qUtf8Printable(app.m_pszAppName), error.what());
  } catch (...) {
    qWarning("%s: InitInstance failed", qUtf8Printable(app.m_pszAppName));
  }
  try {
    app.ExitInstance();
  } catch (...) {
    qWarning("%s: ExitInstance failed", qUtf8Printable(app.m_pszAppName));
  }
  return FALSE;
}

void stopApp(CWinApp& app) {
  try {
    app.ExitInstance();
  } catch (...) {
    qWarning("%s: ExitInstance failed", qUtf8Printable(app.m_pszAppName));
  }
}

BOOL attach(AFX_MODULE_STATE& state, HINSTANCE instance) {
  state.instance = instance;
  // A resource handle chosen earlier is kept.
  if (!state.resourceHandle) state.resourceHandle = instance;
  if (!state.app) return TRUE;
  state.app->m_hInstance = instance;
  // Makes this module's state current until the function returns, so InitInstance runs under it.
  AFX_MANAGE_STATE(&state);
  state.started = startApp(*state.app) != FALSE;
  return state.started ? TRUE : FALSE;
}

void detach(AFX_MODULE_STATE& state) {
  if (state.app && state.started) {
    AFX_MANAGE_STATE(&state);
    stopApp(*state.app);
  }
  state.started = false;
  // Cleared last, so ExitInstance still sees the handles.
  state.instance = state.resourceHandle = nullptr;
}

}  // namespace

CWinApp::CWinApp(const CString& appName, AFX_MODULE_STATE* state)
    : m_pszAppName(appName), m_moduleState(state) {
  if (m_moduleState->app) {
    qWarning("%s: a module has one application object; this one is ignored", qUtf8Printable(appName));
    // The ignored object never enters the state, and the destructor's check stops it from
    // unregistering the first.
    return;
  }
  m_moduleState->app = this;
  // An object in the program gets its handles at construction; a library's come with attach.
  if (inProgram(m_moduleState)) {
    m_moduleState->instance = m_moduleState->resourceHandle = m_hInstance = GetModuleHandleA(nullptr);
    vymfc_detail::SetProgramModuleState(m_moduleState);
  }
}

CWinApp::~CWinApp() {
  if (m_moduleState->app == this) m_moduleState->app = nullptr;
}

BOOL AfxDllMain(HINSTANCE instance, DWORD reason, AFX_MODULE_STATE* state) {
  if (!state) return FALSE;
  if (reason == DLL_PROCESS_ATTACH) return attach(*state, instance);
  if (reason == DLL_PROCESS_DETACH) detach(*state);
  return TRUE;
}
