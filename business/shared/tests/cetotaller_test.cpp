// The change-event totaller: the kinds it sums from details and add-ons (in
// that order), suspension, sinks, the initial snapshot and clones.
#include "business/shared/CETotaller.h"
#include "business/shared/SuppressTotaller.h"
#include "totalsfakes.h"

#include "com/bstr.h"
#include "com/runtime.h"

#include <gtest/gtest.h>

namespace totalstest {
namespace {

// A factory manager whose object initializer counts the objects it initialises.
class FakeFactoryManager : public CComObjectRootEx<CComSingleThreadModel>,
                           public IFactoryManager,
                           public vyFactoryManager::IObjectInitializer {
 public:
  VY_COM_INTERFACES(FakeFactoryManager, VY_COM_ENTRY(IFactoryManager),
                    VY_COM_ENTRY(vyFactoryManager::IObjectInitializer))
  HRESULT AddInitializer(BSTR, vyFactoryManager::IObjectInitializer*) override { return E_NOTIMPL; }
  HRESULT RemoveInitializer(BSTR) override { return E_NOTIMPL; }
  HRESULT GetInitializer(BSTR, vyFactoryManager::IObjectInitializer**) override { return E_NOTIMPL; }
  HRESULT Clone(IFactoryManager**) override { return E_NOTIMPL; }
  // The count goes up before the null check, so a call with a null object is counted too. Setting
  // initResult to a failure lets a test make initialisation fail without another fake.
  HRESULT InitObject(IUnknown* object) override {
    ++initialised;
    return object ? initResult : E_POINTER;
  }
  int initialised = 0;
  HRESULT initResult = S_OK;
};

// CreateInstance hands back an object with no references yet, and the CComPtr built from it takes
// the first one. If creation fails, made stays null, the failure is recorded and the caller gets
// an empty pointer.
CComPtr<CComObject<CCETotaller>> NewTotaller() {
  CComObject<CCETotaller>* made = nullptr;
  EXPECT_EQ(S_OK, CComObject<CCETotaller>::CreateInstance(&made));
  return CComPtr<CComObject<CCETotaller>>(made);
}

double Total(ICETotals* totals, EnumCETotalType kind) {
  // Starts at -1 so that a GetTotal which succeeds without writing its output does not pass for a
  // total of zero.
  double value = -1;
  EXPECT_EQ(S_OK, totals->GetTotal(kind, &value));
  return value;
}

double Initial(ICETotals* totals, EnumCETotalType kind) {
  double value = -1;
  EXPECT_EQ(S_OK, totals->GetInitialTotal(kind, &value));
  return value;
}

// Only VARIANT_TRUE (-1) counts as suspended. The starting 5 is neither Boolean value, so an
// output left unwritten reads as not suspended, as would a bare 1.
bool Suspended(ICETotaller* totaller) {
  VARIANT_BOOL suspended = 5;
  EXPECT_EQ(S_OK, totaller->IsSuspended(&suspended));
  return suspended == VARIANT_TRUE;
}

// An add-on that marks up the accumulators as it finds them by a percentage,
// as a percentage line does.
TotalsScript MarksUp(double percent) {
  // percent is captured by value, so the script can outlive this call. Both accumulators are read
  // before either is raised: 100 and 60 at 10 percent become 110 and 66. The add-on accumulator
  // grows by the same 10 as the amount, whatever it held before.
  return [percent](ICETotals* totals) {
    double amount = 0, cost = 0;
    (void)totals->GetTotal(CETT_ACCUMULATOR_AMOUNT, &amount);
    (void)totals->GetTotal(CETT_ACCUMULATOR_COST, &cost);
    (void)totals->IncrementTotal(CETT_CEA_ACCUMULATOR_AMOUNT, amount * percent / 100);
    (void)totals->IncrementTotal(CETT_ACCUMULATOR_AMOUNT, amount * percent / 100);
    (void)totals->IncrementTotal(CETT_ACCUMULATOR_COST, cost * percent / 100);
    return S_OK;
  };
}

// Each test gets a fresh totaller with nothing attached; Wire gives it a change event that serves
// as container access and as sink at once.
class Totaller : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    totaller = NewTotaller();
  }
  void TearDown() override {
    // event is null in tests that never call Wire. The sink is taken out while the fixture still
    // holds both objects, and it lets go of both before CoUninitialize, since COM objects must be
    // released by then.
    if (event) (void)totaller->RemoveSink(event);
    totaller.Release();
    event.Release();
    CoUninitialize();
  }
  // A change event with an empty detail set and these add-ons, wired to the
  // totaller as the change event wires it.
  void Wire(std::vector<CComPtr<IPersistentObject>> addons, std::vector<CComPtr<IPersistentObject>> details = {}) {
    // Call it once per test: a second call would overwrite event, and TearDown would take only the
    // newer one out of the sinks. Add-ons come first in the parameters, yet FakeChangeEvent takes
    // the details first.
    event = FakeChangeEvent::Make(FakeSet::Make(std::move(details)), FakeSet::Make(std::move(addons)));
    ASSERT_EQ(S_OK, totaller->SetContainerAccess(event));
    ASSERT_EQ(S_OK, totaller->AddSink(event));
  }
  ICETotals* Totals() { return static_cast<ICETotals*>(totaller.p); }

  CComPtr<CComObject<CCETotaller>> totaller;
  CComPtr<CComObject<FakeChangeEvent>> event;
};

TEST_F(Totaller, KindsNeverSetReadZeroAndMembersWriteTheirOwnKinds) {
  EXPECT_EQ(0.0, Total(Totals(), CETT_CED_LABOR_AMOUNT));
  EXPECT_EQ(S_OK, Totals()->SetTotal(CETT_CED_LABOR_AMOUNT, 12.5));
  EXPECT_EQ(S_OK, Totals()->IncrementTotal(CETT_CED_LABOR_AMOUNT, 0.25));
  EXPECT_EQ(S_OK, Totals()->IncrementTotal(CETT_CED_OTHER_COST, -3));
  EXPECT_EQ(12.75, Total(Totals(), CETT_CED_LABOR_AMOUNT));
  EXPECT_EQ(-3.0, Total(Totals(), CETT_CED_OTHER_COST));
  EXPECT_EQ(E_POINTER, Totals()->GetTotal(CETT_CE_TOTAL_PRICE, nullptr));
  EXPECT_EQ(E_POINTER, Totals()->GetInitialTotal(CETT_CE_TOTAL_PRICE, nullptr));
  EXPECT_EQ(E_POINTER, totaller->IsSuspended(nullptr));
}

TEST_F(Totaller, AddonsAreSummedAfterTheDetailsInSetOrderAndGiveTheEventTotals) {
  // The cost runs alongside the amount: 60, then 66, then 72.6, which becomes the total estimate.
  // Were a mark-up run before the fixed line, it would find zero and add nothing.
  Wire({FakeMember::Make(Adds({{CETT_CEA_ACCUMULATOR_AMOUNT, 100}, {CETT_ACCUMULATOR_AMOUNT, 100},
                               {CETT_ACCUMULATOR_COST, 60}})),
        FakeMember::Make(MarksUp(10)), FakeMember::Make(MarksUp(10))});
  ASSERT_EQ(S_OK, totaller->SetJCJobID(CComBSTR(u"J-100")));
  // The 1 is not VARIANT_TRUE, so a totaller that normalised the flag would not give the sink the
  // 1 expected below.
  ASSERT_EQ(S_OK, totaller->CalculateTotals(CETO_ADDON, 1));
  // Each mark-up sees what the lines before it left: 100, 110, 121.
  EXPECT_DOUBLE_EQ(121.0, Total(Totals(), CETT_CE_TOTAL_PRICE));
  EXPECT_DOUBLE_EQ(72.6, Total(Totals(), CETT_CE_TOTAL_ESTIMATE));
  EXPECT_DOUBLE_EQ(121.0, Total(Totals(), CETT_CEA_ACCUMULATOR_AMOUNT));
  // The sink hears once, with the originator and the row flag as given.
  ASSERT_EQ(1u, event->heard.size());
  EXPECT_EQ(CETO_ADDON, event->heard[0].originator);
  EXPECT_EQ(1, event->heard[0].newRow);
  EXPECT_DOUBLE_EQ(121.0, event->heard[0].price);
  // The first calculation is the snapshot of the event as loaded.
  EXPECT_DOUBLE_EQ(121.0, Initial(Totals(), CETT_CE_TOTAL_PRICE));
}

TEST_F(Totaller, TheJobIsHandedToEveryMember) {
  CComObject<FakeMember>* addon = nullptr;
  Wire({FakeMember::Make({}, &addon)});
  ASSERT_EQ(S_OK, totaller->SetJCJobID(CComBSTR(u"J-200")));
  // Refresh alone has to reach the members, with no call to CalculateTotals, and the job must be
  // set before it.
  ASSERT_EQ(S_OK, Totals()->Refresh());
  EXPECT_EQ(QStringLiteral("J-200"), addon->lastJob.ToQString());
}

TEST_F(Totaller, RecalculationStartsFromNothingEachTime) {
  Wire({FakeMember::Make(Adds({{CETT_ACCUMULATOR_AMOUNT, 40}, {CETT_CED_LABOR_AMOUNT, 5}}))});
  ASSERT_EQ(S_OK, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
  ASSERT_EQ(S_OK, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
  EXPECT_EQ(40.0, Total(Totals(), CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(5.0, Total(Totals(), CETT_CED_LABOR_AMOUNT));
}

TEST_F(Totaller, SuspensionNestsAndOnlyExactlyTrueSuspends) {
  struct Step {
    VARIANT_BOOL argument;
    bool suspendedAfter;
  };
  // The suspension count runs 0, 1, 2, 1, 0, 0 over these steps. The first one shows that a
  // surplus resume does not push it below zero, or the next suspend would be swallowed.
  const Step steps[] = {{VARIANT_FALSE, false},  // at 0 stays 0
                        {VARIANT_TRUE, true},   {VARIANT_TRUE, true},
                        {1, true},                // a true value other than -1 counts down
                        {VARIANT_FALSE, false}, {1, false}};
  for (const Step& step : steps) {
    EXPECT_EQ(S_OK, totaller->Suspend(step.argument));
    EXPECT_EQ(step.suspendedAfter, Suspended(totaller)) << "after Suspend(" << step.argument << ")";
  }
}

TEST_F(Totaller, WhileSuspendedNothingIsCalculatedNorSnapshotTaken) {
  Wire({FakeMember::Make(Adds({{CETT_ACCUMULATOR_AMOUNT, 70}}))});
  {
    // Suspends until the closing brace; its destructor resumes, so the checks after the block see
    // the totaller running again.
    CSuppressTotaller suppress(totaller);
    EXPECT_TRUE(Suspended(totaller));
    EXPECT_EQ(S_OK, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
    // Asking for an initial total would otherwise take the missing snapshot; while suspended it
    // gives zero and leaves the snapshot open, which is why 70 can still be found later.
    EXPECT_EQ(0.0, Initial(Totals(), CETT_CE_TOTAL_PRICE));
    EXPECT_TRUE(event->heard.empty());
  }
  EXPECT_FALSE(Suspended(totaller));
  EXPECT_EQ(0.0, Total(Totals(), CETT_CE_TOTAL_PRICE));  // nothing runs when suspension ends
  // The first initial total asked for takes the snapshot by one calculation.
  EXPECT_EQ(70.0, Initial(Totals(), CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(1u, event->heard.size());
}

TEST_F(Totaller, InitialTotalsMoveOnlyWhenUpdated) {
  double amount = 10;
  // amount is captured by reference, so changing it between calculations changes what the member
  // adds. The first run fixes the snapshot at 10; the second moves only the current total, to 25.
  Wire({FakeMember::Make([&amount](ICETotals* totals) { return totals->IncrementTotal(CETT_ACCUMULATOR_AMOUNT, amount); })});
  ASSERT_EQ(S_OK, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
  amount = 25;
  ASSERT_EQ(S_OK, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
  EXPECT_EQ(10.0, Initial(Totals(), CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(25.0, Total(Totals(), CETT_CE_TOTAL_PRICE));
  ASSERT_EQ(S_OK, totaller->UpdateInitialTotals());
  EXPECT_EQ(25.0, Initial(Totals(), CETT_CE_TOTAL_PRICE));
}

TEST_F(Totaller, ASinkIsToldOnceAndRemovingAStrangerIsFine) {
  Wire({});
  ASSERT_EQ(S_OK, totaller->AddSink(event));  // a second time
  // No object lives at this address, so the sink may only be compared as a pointer; calling
  // through it would crash.
  EXPECT_EQ(S_OK, totaller->RemoveSink(reinterpret_cast<ICETotalsSink*>(0x10)));
  ASSERT_EQ(S_OK, totaller->CalculateTotals(CETO_CHANGEEVENTDETAIL, VARIANT_FALSE));
  EXPECT_EQ(1u, event->heard.size());
  ASSERT_EQ(S_OK, totaller->RemoveSink(event));
  ASSERT_EQ(S_OK, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
  EXPECT_EQ(1u, event->heard.size());
}

TEST_F(Totaller, WithoutContainersTheCalculationFailsAndLeavesNoTotals) {
  EXPECT_EQ(E_FAIL, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
  EXPECT_EQ(0.0, Total(Totals(), CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(E_INVALIDARG, totaller->SetContainerAccess(nullptr));
  Wire({FakeMember::Make(Adds({{CETT_ACCUMULATOR_AMOUNT, 5}}))});
  ASSERT_EQ(S_OK, totaller->ReleaseContainers());
  EXPECT_EQ(E_FAIL, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
}

// A member failing half way must not leave half-summed totals behind for the
// report totals to store: the totals of the last complete calculation stay.
TEST_F(Totaller, AFailingMemberLeavesTheLastCompleteTotals) {
  HRESULT answer = S_OK;
  Wire({FakeMember::Make(Adds({{CETT_ACCUMULATOR_AMOUNT, 100}, {CETT_CED_LABOR_AMOUNT, 100}})),
        FakeMember::Make([&answer](ICETotals* totals) {
          (void)totals->IncrementTotal(CETT_CED_LABOR_AMOUNT, 1);
          return answer;
        })});
  ASSERT_EQ(S_OK, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
  answer = E_ACCESSDENIED;
  EXPECT_EQ(E_ACCESSDENIED, totaller->CalculateTotals(CETO_ADDON, VARIANT_FALSE));
  EXPECT_EQ(100.0, Total(Totals(), CETT_CE_TOTAL_PRICE));
  // 100 from the first member and 1 from the second, summed in the first run; a failed run added
  // on top would give 202.
  EXPECT_EQ(101.0, Total(Totals(), CETT_CED_LABOR_AMOUNT));
  EXPECT_EQ(1u, event->heard.size());  // no sink told of the failed one
}

TEST_F(Totaller, ADetailSetMemberThatIsNoDetailFailsTheCalculation) {
  // The empty first argument is the add-ons; the fake goes into the details, where a plain member
  // is not accepted though it would do as an add-on.
  Wire({}, {FakeMember::Make(Adds({{CETT_ACCUMULATOR_AMOUNT, 9}}))});
  EXPECT_EQ(E_FAIL, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
  EXPECT_TRUE(event->heard.empty());
  EXPECT_EQ(0.0, Initial(Totals(), CETT_CE_TOTAL_PRICE));  // still no snapshot: it tries again and fails
}

// Adds a factory manager to the fixture but does not give it to the totaller; each test does that
// itself, so that one can try to clone without it.
class TotallerClone : public Totaller {
 protected:
  void SetUp() override {
    Totaller::SetUp();
    CComObject<FakeFactoryManager>* made = nullptr;
    ASSERT_EQ(S_OK, CComObject<FakeFactoryManager>::CreateInstance(&made));
    manager = made;
  }
  void TearDown() override {
    manager.Release();
    Totaller::TearDown();
  }
  CComPtr<CComObject<FakeFactoryManager>> manager;
};

TEST_F(TotallerClone, HasTheSameTotalsButNoSinksContainersOrSuspension) {
  Wire({FakeMember::Make(Adds({{CETT_ACCUMULATOR_AMOUNT, 30}, {CETT_ACCUMULATOR_COST, 20}}))});
  ASSERT_EQ(S_OK, totaller->SetFactoryManager(manager));
  ASSERT_EQ(S_OK, totaller->CalculateTotals(CETO_OTHER, VARIANT_FALSE));
  // Set after the calculation, so the 4 is in the current totals but not in the snapshot.
  ASSERT_EQ(S_OK, Totals()->SetTotal(CETT_CED_OTHER_AMOUNT, 4));
  ASSERT_EQ(S_OK, totaller->Suspend(VARIANT_TRUE));

  CComPtr<IUnknown> copy;
  ASSERT_EQ(S_OK, totaller->Clone(&copy));
  EXPECT_EQ(1, manager->initialised);
  CComQIPtr<ICETotals> totals(copy);
  CComQIPtr<ICETotaller> clone(copy);
  ASSERT_TRUE(totals && clone);
  EXPECT_EQ(30.0, Total(totals, CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(4.0, Total(totals, CETT_CED_OTHER_AMOUNT));
  EXPECT_EQ(30.0, Initial(totals, CETT_CE_TOTAL_PRICE));
  EXPECT_EQ(20.0, Initial(totals, CETT_CE_TOTAL_ESTIMATE));
  EXPECT_FALSE(Suspended(clone));
  EXPECT_EQ(E_FAIL, clone->CalculateTotals(CETO_OTHER, VARIANT_FALSE));  // no containers
  EXPECT_EQ(1u, event->heard.size());                                      // the clone told no one
  ASSERT_EQ(S_OK, totaller->Suspend(VARIANT_FALSE));
}

TEST_F(TotallerClone, FailuresGiveTheirCodeAndNoClone) {
  EXPECT_EQ(E_POINTER, totaller->Clone(nullptr));
  CComPtr<IUnknown> copy;
  EXPECT_EQ(E_FAIL, totaller->Clone(&copy));  // no factory manager
  EXPECT_FALSE(copy);
  ASSERT_EQ(S_OK, totaller->SetFactoryManager(manager));
  manager->initResult = E_ACCESSDENIED;
  // copy has to stay empty here too, although the new object was already made and only its
  // initialisation failed.
  EXPECT_EQ(E_ACCESSDENIED, totaller->Clone(&copy));
  EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace totalstest
