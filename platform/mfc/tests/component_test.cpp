// A component's application object through the component's life: loaded by
// name, used, freed.
#include "mfc/vyapp.h"
#include "win/module.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kComponent = "vymfc_testcomponent";

QByteArray journal() { return qgetenv("VYMFC_TEST_JOURNAL"); }

template <class Fn>
Fn exportOf(HMODULE module, const char* name) {
  // The cast checks nothing, so Fn must match the signature of the exported function exactly.
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Environment variables belong to the process, so notes of one test would otherwise run into
    // the next, and a fail switch left set would make later loads fail.
    qunsetenv("VYMFC_TEST_JOURNAL");
    qunsetenv("VYMFC_TEST_FAIL_INIT");
  }
};

TEST_F(ComponentTest, InitInstanceRunsOnceAtLoadAndExitInstanceAtLastFree) {
  HMODULE first = LoadLibraryA(kComponent);
  ASSERT_NE(first, nullptr) << qPrintable(GetLastModuleError());
  EXPECT_EQ(journal(), "init;own-app;own-instance;");

  HMODULE second = LoadLibraryA(kComponent);
  // A second load gives the same handle and only raises the count to 2. The free that follows
  // brings it back to 1, so the journal does not change.
  EXPECT_EQ(second, first);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(journal(), "init;own-app;own-instance;");

  EXPECT_TRUE(FreeLibrary(first));
  // The last free runs ExitInstance while the component's state is still current, and the static
  // object is destroyed after it.
  EXPECT_EQ(journal(), "init;own-app;own-instance;exit;own-app;destroyed;");
}

TEST_F(ComponentTest, ComponentRunsUnderItsOwnStateAndApp) {
  HMODULE module = LoadLibraryA(kComponent);
  ASSERT_NE(module, nullptr) << qPrintable(GetLastModuleError());

  auto app = exportOf<CWinApp* (*)()>(module, "vymfcTestApp")();
  ASSERT_NE(app, nullptr);
  // Holds because the component's application object derives from vyComApp; static_cast does not
  // check it at run time.
  auto* comApp = static_cast<vyComApp*>(app);
  EXPECT_EQ(comApp->Name(), "VYMFCTEST");
  EXPECT_EQ(comApp->m_pszAppName, "VYMFCTEST");
  EXPECT_EQ(comApp->ShortCode(), "VMT");
  // The component gave its version as the text "20.3.1", which must parse to the same value as
  // these three numbers.
  EXPECT_EQ(comApp->GetVersion(), vyBase::Version(20, 3, 1));
  EXPECT_EQ(comApp->MinimumDataVersion(), vyBase::Version(18, 1, 0));
  EXPECT_TRUE(comApp->Flag());
  EXPECT_EQ(app->m_hInstance, module);

  AFX_MODULE_STATE* componentState = exportOf<AFX_MODULE_STATE* (*)()>(module, "vymfcTestOwnState")();
  // AfxGetStaticModuleState() answers for the module it is compiled into, so the same call gives
  // one state here and another inside the component.
  EXPECT_NE(componentState, AfxGetStaticModuleState());
  EXPECT_EQ(componentState->app, app);
  EXPECT_EQ(componentState->instance, module);
  EXPECT_EQ(exportOf<AFX_MODULE_STATE* (*)()>(module, "vymfcTestStateDuringCall")(), componentState);
  EXPECT_EQ(exportOf<HINSTANCE (*)()>(module, "vymfcTestResourceHandle")(), module);

  // The call switched back: the program still runs under its own state.
  EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
  EXPECT_NE(AfxGetApp(), app);

  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ComponentTest, OutsideLocksKeepTheComponentFromUnloading) {
  HMODULE module = LoadLibraryA(kComponent);
  ASSERT_NE(module, nullptr) << qPrintable(GetLastModuleError());
  auto canUnload = exportOf<HRESULT (*)()>(module, "DllCanUnloadNow");
  auto lock = exportOf<void (*)(bool)>(module, "vymfcTestLock");
  ASSERT_NE(canUnload, nullptr);
  ASSERT_NE(lock, nullptr);

  EXPECT_EQ(canUnload(), S_OK);
  lock(true);
  // One lock is held, so the component answers S_FALSE until the matching unlock below.
  EXPECT_EQ(canUnload(), S_FALSE);
  EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);  // the program's own count is untouched
  lock(false);
  EXPECT_EQ(canUnload(), S_OK);

  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ComponentTest, FailedInitInstanceFailsTheLoad) {
  qputenv("VYMFC_TEST_FAIL_INIT", "1");
  // A failed load gives no handle, so there is nothing for the caller to free.
  EXPECT_EQ(LoadLibraryA(kComponent), nullptr);
  // ExitInstance ran once to undo the start, and the component was unloaded.
  EXPECT_EQ(journal(), "init;own-app;own-instance;exit;own-app;destroyed;");
  EXPECT_EQ(GetModuleHandleA(kComponent), nullptr);

  qunsetenv("VYMFC_TEST_FAIL_INIT");
  qunsetenv("VYMFC_TEST_JOURNAL");
  // With the switch and the journal cleared, the load starts from the beginning, which shows that
  // the failed one left nothing behind to block it.
  HMODULE module = LoadLibraryA(kComponent);
  ASSERT_NE(module, nullptr) << qPrintable(GetLastModuleError());
  EXPECT_EQ(journal(), "init;own-app;own-instance;");
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
