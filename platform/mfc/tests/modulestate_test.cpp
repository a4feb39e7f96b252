/*
 * Checks how the current module state is chosen and what hangs on it: the app object, the resource
 * handle and the lock count. One app object, built before any test runs, belongs to the program's
 * static state. The tests switch to local states with AFX_MANAGE_STATE, which holds until its
 * block ends, so each test hands the program's state back to the next.
 */
#include "mfc/modulestate.h"
#include "mfc/winapp.h"
#include "win/module.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class CTestProgramApp : public CWinApp {
 public:
  CTestProgramApp() : CWinApp("vymfc_tests") {}
};
CTestProgramApp theProgramApp;

TEST(ModuleStateTest, ProgramRunsUnderItsOwnStateAndApp) {
  EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
  EXPECT_EQ(AfxGetApp(), &theProgramApp);
  EXPECT_EQ(theProgramApp.ModuleState(), AfxGetStaticModuleState());
  EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleA(nullptr));
  EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA(nullptr));
  EXPECT_EQ(theProgramApp.m_pszAppName, "vymfc_tests");
}

TEST(ModuleStateTest, SwitchesNestAndRestore) {
  AFX_MODULE_STATE outer;
  AFX_MODULE_STATE inner;
  AFX_MODULE_STATE* const program = AfxGetModuleState();
  {
    AFX_MANAGE_STATE(&outer);
    EXPECT_EQ(AfxGetModuleState(), &outer);
    // A fresh state has no app of its own, and the lookup does not fall back to the program's.
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
      AFX_MANAGE_STATE(&inner);
      EXPECT_EQ(AfxGetModuleState(), &inner);
      {
        // Enters a state already in use further out: leaving must bring back inner, the state
        // current just before, not the program's.
        AFX_MANAGE_STATE(&outer);
        EXPECT_EQ(AfxGetModuleState(), &outer);
      }
      EXPECT_EQ(AfxGetModuleState(), &inner);
    }
    EXPECT_EQ(AfxGetModuleState(), &outer);
  }
  EXPECT_EQ(AfxGetModuleState(), program);
  EXPECT_EQ(AfxGetApp(), &theProgramApp);
}

TEST(ModuleStateTest, SwitchIsPerThread) {
  AFX_MODULE_STATE other;
  AFX_MANAGE_STATE(&other);
  AFX_MODULE_STATE* seenByAnotherThread = nullptr;
  // The join comes before the result is read, so the write through the reference is complete. A
  // new thread starts in the static state, whatever its creator switched to.
  std::thread([&] { seenByAnotherThread = AfxGetModuleState(); }).join();
  EXPECT_EQ(seenByAnotherThread, AfxGetStaticModuleState());
  EXPECT_EQ(AfxGetModuleState(), &other);
}

TEST(ModuleStateTest, ResourceHandleBelongsToTheCurrentState) {
  AFX_MODULE_STATE other;
  const HINSTANCE programResources = AfxGetResourceHandle();
  const HINSTANCE somewhere = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&AfxGetApp));
  ASSERT_NE(somewhere, nullptr);
  {
    AFX_MANAGE_STATE(&other);
    AfxSetResourceHandle(somewhere);
    EXPECT_EQ(AfxGetResourceHandle(), somewhere);
  }
  EXPECT_EQ(other.resourceHandle, somewhere);
  EXPECT_EQ(AfxGetResourceHandle(), programResources);
}

TEST(ModuleStateTest, LocksDecideWhetherTheModuleCanUnload) {
  AFX_MODULE_STATE component;
  // Lock and unlock name no state, so they count against component, which stays current to the end
  // of the test.
  AFX_MANAGE_STATE(&component);
  EXPECT_EQ(AfxDllCanUnloadNow(&component), S_OK);
  AfxOleLockApp();
  AfxOleLockApp();
  EXPECT_EQ(AfxDllCanUnloadNow(&component), S_FALSE);
  EXPECT_FALSE(AfxOleCanExitApp());
  // Two locks less one leave a count of 1, which still holds the module.
  AfxOleUnlockApp();
  EXPECT_EQ(AfxDllCanUnloadNow(&component), S_FALSE);
  AfxOleUnlockApp();
  EXPECT_EQ(AfxDllCanUnloadNow(&component), S_OK);
  // An unbalanced unlock does not go below zero and hide the next lock.
  AfxOleUnlockApp();
  // The count goes from 0 to 1 here; had the extra unlock left -1, this lock would only reach 0.
  AfxOleLockApp();
  EXPECT_EQ(AfxDllCanUnloadNow(&component), S_FALSE);
  // The program's own state was never locked.
  EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
}

}  // namespace
