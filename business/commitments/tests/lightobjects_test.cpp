// The light objects: loaded by id from the rows of the full objects, their
// few values read, nothing else run; the light change-event detail's
// writable values; the light sets' error-info answer.
#include "commitmentsfixture.h"

#include "business/commitments/ILightObjects.h"
#include "dataaccess/Alterstore_i.h"

namespace commitmentstest {
namespace {

using vyMiddleLayerBusiness::IPersistentObject;

// Loads the light change event, change order and change-event detail by id and compares their
// getters with rows inserted for the full objects. The rows are linked, detail 501 to event 11 and
// event 11 to order 31, but each light object is loaded on its own. Loaded creates an object of
// the requested class and loads it, with the expected result as a parameter so that failing loads
// use the same path. The remaining tests cover the interfaces an object offers, its read-only
// state and the error information of a light set.
class LightObjects : public CommitmentsFixture {
 protected:
  void SetUp() override {
    CommitmentsFixture::SetUp();
    InsertRow(CLSID_ChangeEventDataSource,
              {{"ID", CComVariant(static_cast<LONG>(11))}, {"QZJobID", CComVariant(static_cast<LONG>(1))},
               {"Number", CComVariant(Text("CE-7"))}, {"NumberSortAs", CComVariant(Text("0007"))},
               {"JCJobID", CComVariant(Text("J-100"))}, {"Description", CComVariant(Text("Extra footings"))},
               {"PricingMethod", CComVariant(static_cast<LONG>(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL))},
               {"ChangeOrderID", CComVariant(static_cast<LONG>(31))}});
    InsertRow(CLSID_ChangeOrderDataSource,
              {{"ID", CComVariant(static_cast<LONG>(31))}, {"QZJobID", CComVariant(static_cast<LONG>(1))},
               {"Number", CComVariant(Text("CO-3"))}, {"NumberSortAs", CComVariant(Text("0003"))}});
    InsertRow(CLSID_ChangeEventDetailDataSource,
              {{"ID", CComVariant(static_cast<LONG>(501))}, {"ChangeEventID", CComVariant(static_cast<LONG>(11))},
               {"Sequence", CComVariant(2.0)}, {"CostCode", CComVariant(Text("01-100"))},
               {"CommittmentNumber", CComVariant(Text("SC-1"))}, {"UnitCost", CComVariant(12.5)}});
  }
  // The object is returned whatever the load gave, so after an expected failure the caller holds
  // an object with no record behind it and should not read from it. A result other than the
  // expected one is reported, but the test goes on.
  template <class I>
  CComPtr<I> Loaded(const CLSID& clsid, long id, HRESULT expected = S_OK) {
    CComPtr<I> made = Create<I>(clsid);
    EXPECT_EQ(expected, CComQIPtr<IPersistentObject>(made.p)->Load(ObjectId(id))) << ErrorText();
    return made;
  }
};

TEST_F(LightObjects, ALightChangeEventLoadsByIdWithItsSevenValues) {
  CComPtr<ILightChangeEvent> event = Loaded<ILightChangeEvent>(CLSID_LightChangeEvent, 11);
  // The numbers and the pricing method start at values the row does not have, so a getter that
  // returns S_OK without writing is caught by the comparisons below.
  LONG id = 0, order = 0;
  CComBSTR number, sortAs, job, description;
  EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
  ASSERT_EQ(S_OK, event->get_ID(&id));
  ASSERT_EQ(S_OK, event->get_Number(&number));
  ASSERT_EQ(S_OK, event->get_NumberSortAs(&sortAs));
  ASSERT_EQ(S_OK, event->get_JCJobID(&job));
  ASSERT_EQ(S_OK, event->get_Description(&description));
  ASSERT_EQ(S_OK, event->get_PricingMethod(&pricing));
  ASSERT_EQ(S_OK, event->get_ChangeOrderID(&order));
  EXPECT_EQ(11, id);
  EXPECT_EQ(QStringLiteral("CE-7"), number.ToQString());
  EXPECT_EQ(QStringLiteral("0007"), sortAs.ToQString());
  EXPECT_EQ(QStringLiteral("J-100"), job.ToQString());
  EXPECT_EQ(QStringLiteral("Extra footings"), description.ToQString());
  EXPECT_EQ(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, pricing);
  EXPECT_EQ(31, order);
}

TEST_F(LightObjects, ALightChangeOrderAndALightDetailLoadById) {
  CComPtr<ILightChangeOrder> order = Loaded<ILightChangeOrder>(CLSID_LightChangeOrder, 31);
  CComBSTR number;
  ASSERT_EQ(S_OK, order->get_Number(&number));
  EXPECT_EQ(QStringLiteral("CO-3"), number.ToQString());
  // The detail comes from its own data source by id 501; neither the order loaded above nor its
  // event has to be loaded for it.
  CComPtr<ILightCEDetail> detail = Loaded<ILightCEDetail>(CLSID_LightCEDetail, 501);
  LONG event = 0;
  double sequence = 0, unitCost = 0;
  CComBSTR costCode, commitment;
  ASSERT_EQ(S_OK, detail->get_ChangeEventID(&event));
  ASSERT_EQ(S_OK, detail->get_Sequence(&sequence));
  ASSERT_EQ(S_OK, detail->get_CostCode(&costCode));
  ASSERT_EQ(S_OK, detail->get_CommittmentNumber(&commitment));
  ASSERT_EQ(S_OK, detail->get_UnitCost(&unitCost));
  EXPECT_EQ(11, event);
  EXPECT_DOUBLE_EQ(2.0, sequence);
  EXPECT_EQ(QStringLiteral("01-100"), costCode.ToQString());
  EXPECT_EQ(QStringLiteral("SC-1"), commitment.ToQString());
  EXPECT_DOUBLE_EQ(12.5, unitCost);
}

// Id 99 is in none of the three data sources. Each class must fail the load with E_FAIL rather
// than succeed with an object full of blanks.
TEST_F(LightObjects, AnIdThatNoRecordHasFailsTheLoad) {
  (void)Loaded<ILightChangeEvent>(CLSID_LightChangeEvent, 99, E_FAIL);
  (void)Loaded<ILightChangeOrder>(CLSID_LightChangeOrder, 99, E_FAIL);
  (void)Loaded<ILightCEDetail>(CLSID_LightCEDetail, 99, E_FAIL);
}

TEST_F(LightObjects, ALightObjectIsAlwaysValidAndOffersNoNamedProperties) {
  CComPtr<ILightChangeEvent> event = Loaded<ILightChangeEvent>(CLSID_LightChangeEvent, 11);
  CComPtr<vyMiddleLayerBusiness::INamedProperty> named;
  // QueryInterface is called directly because the exact code matters. A CComQIPtr would only come
  // back null and hide the reason.
  EXPECT_EQ(E_NOINTERFACE, event->QueryInterface(IIDOf<vyMiddleLayerBusiness::INamedProperty>,
                                                 reinterpret_cast<void**>(&named)));
  // Code 0 means that the object test found no failing rule.
  EXPECT_EQ(0, ObjectFailure(event).first);
}

TEST_F(LightObjects, ALightDetailTakesAnyCostCodeButNothingWhileReadOnly) {
  CComPtr<ILightCEDetail> detail = Loaded<ILightCEDetail>(CLSID_LightCEDetail, 501);
  EXPECT_EQ(S_OK, detail->put_CostCode(Text("")));
  EXPECT_EQ(S_OK, detail->put_Description(Text("Before")));
  // Read-only is a state of the whole object, set through IObjectInfo. Until this call the same
  // setter accepted a value.
  ASSERT_EQ(S_OK, CComQIPtr<vyMiddleLayerBusiness::IObjectInfo>(detail.p)->put_ReadOnly(VARIANT_TRUE));
  EXPECT_EQ(E_FAIL, detail->put_Description(Text("After")));
  CComBSTR description;
  // Reading still works while the object is read-only, and "Before" shows that the refused put
  // changed nothing.
  ASSERT_EQ(S_OK, detail->get_Description(&description));
  EXPECT_EQ(QStringLiteral("Before"), description.ToQString());
}

TEST_F(LightObjects, ALightSetCarriesErrorInfoForItsOwnInterfaceAlone) {
  CComPtr<ILightCEDetailMemoryContainer> set = Create<ILightCEDetailMemoryContainer>(CLSID_LightCEDetailMemoryContainer);
  CComQIPtr<ISupportErrorInfo> info(set.p);
  ASSERT_TRUE(info);
  // ISupportErrorInfo tells a COM client whether error information belongs to a given interface.
  // S_FALSE counts as success for SUCCEEDED, so the two answers can only be told apart by
  // comparing the exact codes.
  EXPECT_EQ(S_OK, info->InterfaceSupportsErrorInfo(IIDOf<ILightCEDetailMemoryContainer>));
  EXPECT_EQ(S_FALSE, info->InterfaceSupportsErrorInfo(IIDOf<vyMiddleLayerBusiness::ISupportMemorySet>));
}

}  // namespace
}  // namespace commitmentstest
