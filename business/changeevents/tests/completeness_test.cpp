// Whether a change event's estimates may be sent: the first amount detail,
// then the first add-on, that lacks its coding names itself in a
// contained-object failure; and whether the event holds any estimate.
#include "changeeventfixture.h"

#include "business/ICEDetailMemoryContainer.h"
#include "business/framework/ValidationErrorXML.h"
#include "core/suite/qzjcapcontrols.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace changeeventtest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::ISupportMemorySet;

// Each test builds one unsaved change event, adds detail lines to the container the event hands
// out, and then questions the event itself. IsChangeEventComplete looks for a line that lacks its
// coding, while AreAllDetailEstimatesMissing asks whether no line has an estimate to send. The two
// answers are independent: an event without lines is complete and still has every estimate
// missing.
constexpr LONG kAmountLine = 1;
constexpr LONG kSubtotalLine = 2;

class Completeness : public ChangeEventFixture {
 protected:
  // The shared job-cost controls go first, while the fixture is still up, so that the next test
  // does not inherit them.
  void TearDown() override {
    qzJCControls::DeleteInstance();
    ChangeEventFixture::TearDown();
  }
  CComPtr<IChangeEvent> Event() {
    CComPtr<IChangeEvent> event = NewWritableChangeEvent();
    PutDirect(event, {{"QZJobID", CComVariant(static_cast<LONG>(1))},
                      {"PricingMethod", CComVariant(static_cast<LONG>(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL))}});
    return event;
  }
  // Adds a line to the event's own set and returns its ID, which a failure later reports as its
  // instance. Lines accumulate, so each call changes what the event answers next.
  static LONG AddDetail(IChangeEvent* event, LONG type, double cost, const char* costCode) {
    CComPtr<ICEDetailMemoryContainer> details;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetailAccess>(event)->GetDetailContainer(&details));
    CComPtr<IPersistentObject> detail;
    long lockStatus = 0;
    EXPECT_EQ(S_OK, CComQIPtr<ISupportMemorySet>(details.p)->AddToSet(CComVariant(), &lockStatus, &detail));
    StoreValues(detail, {{"DetailType", CComVariant(type)},
                         {"PricingMethod", CComVariant(static_cast<LONG>(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL))},
                         {"CostAmount", CComVariant(cost)},
                         {"CostCode", CComVariant(costCode)}});
    LONG id = 0;
    EXPECT_EQ(S_OK, CComQIPtr<IChangeEventDetail>(detail.p)->get_ID(&id));
    return id;
  }
  // The failures listed by a contained-object failure.
  static CValidationErrorXML Listed(IValidationFailure* failure) {
    // The failure's description is itself an XML list of the inner failures, so it is parsed here;
    // 105 is the code of the outer failure only.
    CValidationErrorXML listed;
    long code = 0;
    EXPECT_EQ(S_OK, failure->get_Code(&code));
    EXPECT_EQ(105, code);
    CComBSTR description;
    EXPECT_EQ(S_OK, failure->get_Description(&description));
    EXPECT_TRUE(listed.LoadXML(description.ToQString()));
    return listed;
  }
  static bool Missing(IChangeEvent* event) {
    VARIANT_BOOL missing = VARIANT_FALSE;
    EXPECT_EQ(S_OK, event->AreAllDetailEstimatesMissing(&missing)) << ErrorText();
    return missing == VARIANT_TRUE;
  }
};

TEST_F(Completeness, TheFirstAmountLineWithoutItsCostCodeNamesItself) {
  CComPtr<IChangeEvent> event = Event();
  VARIANT_BOOL complete = VARIANT_FALSE;
  EXPECT_EQ(S_OK, event->IsChangeEventComplete(nullptr, &complete));
  EXPECT_EQ(VARIANT_TRUE, complete);
  EXPECT_TRUE(Missing(event));

  // The uncoded subtotal line comes before the amount lines, so the single failure below also
  // shows that subtotals need no cost code.
  AddDetail(event, kSubtotalLine, 0.0, "");
  AddDetail(event, kAmountLine, 100.0, "01-100");
  EXPECT_FALSE(Missing(event));
  const LONG uncoded = AddDetail(event, kAmountLine, 50.0, "");

  CComPtr<IValidationFailure> failure;
  ASSERT_EQ(S_OK, event->IsChangeEventComplete(&failure, &complete)) << ErrorText();
  EXPECT_EQ(VARIANT_FALSE, complete);
  ASSERT_TRUE(failure);
  const CValidationErrorXML listed = Listed(failure);
  ASSERT_EQ(1, listed.ItemCount());
  const CValidationErrorXML::Failure first = listed.FailureAt(0);
  EXPECT_EQ(QStringLiteral("ChangeEventDetail"), first.entity);
  EXPECT_EQ(QString::number(uncoded), first.instance);
  EXPECT_EQ(QStringLiteral("129"), first.code);
  EXPECT_EQ(QStringLiteral("CostCode"), first.propertyName);

  // Without a failure pointer only the answer comes back.
  complete = VARIANT_TRUE;
  EXPECT_EQ(S_OK, event->IsChangeEventComplete(nullptr, &complete));
  EXPECT_EQ(VARIANT_FALSE, complete);
  EXPECT_NE(S_OK, event->IsChangeEventComplete(nullptr, nullptr));
}

// A line counts only when it is an amount line with both a cost and a cost code. The subtotal,
// 50.0 without a code and 0.0 with "01-100" each fall short, even together; adding 10.0 with
// "01-100" turns the answer.
TEST_F(Completeness, AnEventWhoseEstimatesCannotBeSentHasNone) {
  CComPtr<IChangeEvent> event = Event();
  AddDetail(event, kSubtotalLine, 0.0, "");
  EXPECT_TRUE(Missing(event));
  AddDetail(event, kAmountLine, 50.0, "");
  EXPECT_TRUE(Missing(event));
  AddDetail(event, kAmountLine, 0.0, "01-100");
  EXPECT_TRUE(Missing(event));
  AddDetail(event, kAmountLine, 10.0, "01-100");
  EXPECT_FALSE(Missing(event));
  EXPECT_EQ(E_INVALIDARG, event->AreAllDetailEstimatesMissing(nullptr));
}

}  // namespace
}  // namespace changeeventtest
