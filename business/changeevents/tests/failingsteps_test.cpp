// A step of a change event's making, load or save that answers E_NOTIMPL,
// or fails, fails the whole operation like any other failure: no step is
// passed over.  The steps answer through the library's own stand-in seam.
#include "changeeventfixture.h"

#include "business/changeevents/ChangeEventSteps.h"
#include "dataaccess/Alterstore_i.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "win/module.h"

#include <QString>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;

// The step that answers for itself in the running case, and its answer.
struct FailingStep {
  QString step;
  HRESULT answer = S_OK;
};
FailingStep& Failing() {
  static FailingStep failing;
  return failing;
}
bool AnswerForTheFailingStep(const char* step, HRESULT* answer) {
  if (Failing().step != QLatin1String(step)) return false;
  *answer = Failing().answer;
  return true;
}

class FailingSteps : public ChangeEventFixture {
 protected:
  void SetUp() override {
    ChangeEventFixture::SetUp();
    Failing() = {};
    library_ = LoadLibraryA("Alterwise");
    ASSERT_NE(nullptr, library_);
    standIn_ = reinterpret_cast<void (*)(ChangeEventStepStandIn)>(
        GetProcAddress(library_, "AlterwiseStandInForChangeEventSteps"));
    ASSERT_NE(nullptr, standIn_);
    standIn_(&AnswerForTheFailingStep);
  }
  void TearDown() override {
    if (standIn_) standIn_(nullptr);
    Failing() = {};
    if (library_) FreeLibrary(library_);
    ChangeEventFixture::TearDown();
  }
  // An event saved with that id, job 1 and that change order, made before
  // any step fails.
  void SaveEvent(long id, long changeOrder) {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    ASSERT_TRUE(event);
    StoreValues(event, {{"ID", CComVariant(static_cast<LONG>(id))},
                        {"QZJobID", CComVariant(static_cast<LONG>(1))},
                        {"ChangeOrderID", CComVariant(static_cast<LONG>(changeOrder))}});
    ASSERT_EQ(S_OK, CComQIPtr<IPersistentObject>(event.p)->Save()) << ErrorText();
  }
  // What making a new event, loading the saved one or saving a new one
  // answers.
  HRESULT Run(const char* operation) {
    CComPtr<IChangeEvent> event = NewChangeEvent();
    if (!event) return E_UNEXPECTED;
    CComQIPtr<IPersistentObject> persistent(event.p);
    const QString run = QLatin1String(operation);
    if (run == QLatin1String("load")) return persistent->Load(ObjectId(kLinked));
    HRESULT hr = persistent->New();
    if (FAILED(hr) || run == QLatin1String("new")) return hr;
    QZChangeManagementObjectReadOnlyStatusEnum status = qzcorosREADONLY_OTHER;
    hr = event->EnableObjectForWrites(VARIANT_TRUE, &status);
    if (FAILED(hr)) return hr;
    StoreValues(event, {{"QZJobID", CComVariant(static_cast<LONG>(1))}});
    return persistent->Save();
  }

  static constexpr long kLinked = 41;
  static constexpr long kOrder = 7;

 private:
  HMODULE library_ = nullptr;
  void (*standIn_)(ChangeEventStepStandIn) = nullptr;
};

TEST_F(FailingSteps, AStepThatIsNotImplementedOrFailsFailsTheOperationThatRunsIt) {
  InsertRow(CLSID_ChangeOrderDataSource, {{"ID", CComVariant(static_cast<LONG>(kOrder))},
                                          {"QZJobID", CComVariant(static_cast<LONG>(1))},
                                          {"Number", CComVariant(Text("CO-7"))}});
  SaveEvent(kLinked, kOrder);
  const struct {
    const char* step;
    const char* operation;
  } cases[] = {{"SetNextID", "new"},
               {"PrefillFromField", "new"},
               {"PrefillCustomLists", "new"},
               {"_PrefillTotallerJCJobID", "new"},
               {"_PopulatePrefillMap", "load"},
               {"UpdateChangeOrderNumber", "load"},
               {"PrefillSequence", "save"}};
  // Each operation runs whole while no step fails.
  for (const char* operation : {"new", "load", "save"}) EXPECT_EQ(S_OK, Run(operation)) << operation << ErrorText();
  for (const HRESULT answer : {E_NOTIMPL, E_FAIL}) {
    for (const auto& c : cases) {
      Failing() = {QLatin1String(c.step), answer};
      EXPECT_TRUE(FAILED(Run(c.operation))) << c.step << " answering " << std::hex << answer << " in " << c.operation;
    }
  }
}

}  // namespace
}  // namespace changeeventtest
