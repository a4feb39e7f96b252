// A step of a change event's load or save that answers E_NOTIMPL fails the
// load or save like any other failure: no step is passed over.
#include "changeeventfixture.h"
#include "childdoubles.h"

#include "business/changeevents/ChangeEvent.h"
#include "dataaccess/Alterstore_i.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <QString>

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;

// The step of the event that answers E_NOTIMPL in the running case; the
// others run as built.
QString& FailingStep() {
  static QString step;
  return step;
}

class CEventWithAFailingStep : public CChangeEvent {
 public:
  static HRESULT CreateInstance(IUnknown*, REFIID iid, void** out) {
    CComObject<CEventWithAFailingStep>* made = nullptr;
    const HRESULT hr = CComObject<CEventWithAFailingStep>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    CComPtr<IUnknown> held(made->GetUnknown());
    return held->QueryInterface(iid, out);
  }
  HRESULT SetNextID() override { return Step("SetNextID", [&] { return CChangeEvent::SetNextID(); }); }
  HRESULT PrefillFromField() override {
    return Step("PrefillFromField", [&] { return CChangeEvent::PrefillFromField(); });
  }
  HRESULT PrefillCustomLists() override {
    return Step("PrefillCustomLists", [&] { return CChangeEvent::PrefillCustomLists(); });
  }
  HRESULT _PopulatePrefillMap() override {
    return Step("_PopulatePrefillMap", [&] { return CChangeEvent::_PopulatePrefillMap(); });
  }
  HRESULT UpdateChangeOrderNumber() override {
    return Step("UpdateChangeOrderNumber", [&] { return CChangeEvent::UpdateChangeOrderNumber(); });
  }
  HRESULT _PrefillTotallerJCJobID() override {
    return Step("_PrefillTotallerJCJobID", [&] { return CChangeEvent::_PrefillTotallerJCJobID(); });
  }
  HRESULT PrefillSequence() override {
    return Step("PrefillSequence", [&] { return CChangeEvent::PrefillSequence(); });
  }

 private:
  template <class Built>
  static HRESULT Step(const char* name, Built built) {
    return FailingStep() == QLatin1String(name) ? E_NOTIMPL : built();
  }
};

class FailingSteps : public ChangeEventFixture {
 protected:
  void SetUp() override {
    ChangeEventFixture::SetUp();
    FailingStep().clear();
  }
  void TearDown() override {
    FailingStep().clear();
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
  // What making a new event, loading a saved one or saving a new one
  // answers, with the event class whose step fails.
  HRESULT Run(const char* operation) {
    const ClassOverride failing(CLSID_ChangeEvent, &CEventWithAFailingStep::CreateInstance);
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
};

TEST_F(FailingSteps, AStepThatIsNotImplementedFailsTheLoadOrSaveThatRunsIt) {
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
  for (const auto& c : cases) {
    FailingStep() = QLatin1String(c.step);
    EXPECT_TRUE(FAILED(Run(c.operation))) << c.step << " in " << c.operation;
  }
}

}  // namespace
}  // namespace changeeventtest
