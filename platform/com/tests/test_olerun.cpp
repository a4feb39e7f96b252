// OleRun starts a runnable object once and leaves other objects alone.
#include "com/atlbase.h"
#include "com/olerun.h"
#include "comtest.h"

#include <gtest/gtest.h>

namespace {

class CEngine : public CComObjectRootEx<CComSingleThreadModel>, public IRunnableObject {
 public:
  VY_COM_INTERFACES(CEngine, VY_COM_ENTRY(IRunnableObject))
  HRESULT Run(void*) override {
    // Each call counts, so a second start that should have been skipped would show.
    ++runs;
    running = true;
    return failRun ? E_FAIL : S_OK;
  }
  BOOL IsRunning() override { return running ? TRUE : FALSE; }
  int runs = 0;
  bool running = false;
  bool failRun = false;
};

// Lists nothing but IUnknown, so a query for IRunnableObject fails.
class CPlain : public CComObjectRootEx<CComSingleThreadModel>, public IUnknown {
 public:
  VY_COM_INTERFACES(CPlain, VY_COM_ENTRY(IUnknown))
};

TEST(OleRunTest, RunsARunnableObjectOnceAndLeavesOthersAlone) {
  auto engine = comtest::Make<CEngine>();
  EXPECT_EQ(OleRun(static_cast<IRunnableObject*>(engine)), S_OK);
  // Run has set running, so IsRunning now answers TRUE and Run is not called again: runs stays at
  // 1.
  EXPECT_EQ(OleRun(static_cast<IRunnableObject*>(engine)), S_OK);
  EXPECT_EQ(engine->runs, 1);
  auto broken = comtest::Make<CEngine>();
  broken->failRun = true;
  // What Run returns reaches the caller unchanged.
  EXPECT_EQ(OleRun(static_cast<IRunnableObject*>(broken)), E_FAIL);
  auto plain = comtest::Make<CPlain>();
  // An object that cannot be run needs no start, so this is success and not E_NOINTERFACE.
  EXPECT_EQ(OleRun(static_cast<IUnknown*>(plain)), S_OK);
  EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

}  // namespace
