// A component with an application object.  The object writes what happens to
// it into the environment variable VYMFC_TEST_JOURNAL (which outlives the
// component), and its InitInstance fails when VYMFC_TEST_FAIL_INIT is set.
#include "mfc/vyapp.h"
#include "win/module.h"

namespace {

// Appending keeps the events in the order they happened, as in "init;own-app;".
void note(const char* event) {
  qputenv("VYMFC_TEST_JOURNAL", qgetenv("VYMFC_TEST_JOURNAL") + event + ';');
}

class CTestComponentApp : public vyComApp {
 public:
  // Name, short code, version, lowest data version and flag, in this order; the component test
  // reads each of them back.
  CTestComponentApp()
      : vyComApp("VYMFCTEST", "VMT", vyBase::Version("20.3.1"), vyBase::Version("18.1.0"), true) {}
  ~CTestComponentApp() override { note("destroyed"); }

  BOOL InitInstance() override {
    note("init");
    // This note appears only when the component's own state is current during the call; under the
    // program's state AfxGetApp() would give a different object.
    if (AfxGetApp() == this) note("own-app");
    if (AfxGetInstanceHandle() == GetModuleHandleFromAddress(this)) note("own-instance");
    // The check follows the notes, so a failed start leaves the same first entries as a good one.
    if (qEnvironmentVariableIsSet("VYMFC_TEST_FAIL_INIT")) return FALSE;
    return vyComApp::InitInstance();
  }

  int ExitInstance() override {
    note("exit");
    if (AfxGetApp() == this) note("own-app");
    return vyComApp::ExitInstance();
  }
};

// As a static object it is built when the library loads and destroyed when it unloads, which makes
// "destroyed" the last note.
CTestComponentApp theApp;

}  // namespace

VY_IMPLEMENT_DLLMAIN()

extern "C" {

HRESULT DllCanUnloadNow() {
  // Makes the component's state current until the function returns, so that the component's locks
  // are counted and not the program's.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxDllCanUnloadNow();
}

CWinApp* vymfcTestApp() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetApp();
}

AFX_MODULE_STATE* vymfcTestOwnState() { return AfxGetStaticModuleState(); }

AFX_MODULE_STATE* vymfcTestStateDuringCall() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetModuleState();
}

HINSTANCE vymfcTestResourceHandle() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetResourceHandle();
}

void vymfcTestLock(bool lock) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (lock)
    AfxOleLockApp();
  else
    AfxOleUnlockApp();
}
}
