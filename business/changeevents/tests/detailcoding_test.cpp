// A detail's job-cost coding against the job-cost data of a real data
// folder: the cost type its cost code or category stands for, the units of
// measure it takes from them, the cost-code setter under its rules, and the
// one gate through which values are filled in.
#include "detailtesthelpers.h"

#include "com/bstr.h"
#include "suite/companysettings.h"
#include "suite/jobcostdata/fixture.h"

namespace changeeventtest {
namespace {

// Units of measure and a labor cost code beside the fixture's codes.
constexpr char kUnits[] = R"([costcodes]
JobID | ExtraID | CostCodeID | Description | ProductionUnits | UnitOfMeasure | CostType
J-100 |         | 01-100     | Concrete    | CY placed       | CY            | 2
J-100 |         | 02-200     | Framing     |                 | LF            | 1

[stdcategories]
STDCategoryID | Description | UnitOfMeasure | CostType
M             | Material    | EA            | 2
S             | Subcontract | LS            | 3
L             | Labor       | HR            | 1
)";

class DetailCoding : public DetailRulesFixture {
 protected:
  void SetUp() override {
    DetailRulesFixture::SetUp();
    const vysuite::jc::FixtureResult loaded = vysuite::jc::FixtureLoader(Folder()).LoadText(QString::fromLatin1(kUnits));
    ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
  }

  // The company's job-cost settings, before anything has read them.
  void UseSettings(bool categories, bool trackLabor = false) {
    vysuite::JobCostSettings settings;
    settings.categoryUsage = categories ? 1 : 2;
    settings.trackLaborUnits = trackLabor;
    ASSERT_TRUE(settings.Write(Folder()));
  }

  CComPtr<IChangeEventDetail> LineOnJob(LONG pricing) {
    CComPtr<IChangeEventDetail> detail = NewDetail();
    MakeNew(detail);
    Store(detail, {{"PricingMethod", CComVariant(pricing)},
                   {"QZJobID", CComVariant(static_cast<LONG>(1))},
                   {"JCJobID", CComVariant("J-100")}});
    return detail;
  }

  // The cost-type totals a typed time-and-material line adds under a coding.
  std::map<EnumCETotalType, double> TotalsOf(std::initializer_list<std::pair<const char*, CComVariant>> coding,
                                             const char* job = "J-100") {
    CComPtr<IChangeEventDetail> detail = LineOnJob(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL);
    Store(detail, {{"UserPrice", CComVariant(true)},
                   {"Price", CComVariant(10.0)},
                   {"UserCostAmount", CComVariant(true)},
                   {"CostAmount", CComVariant(4.0)}});
    Store(detail, coding);
    CComPtr<RecordingTotaller> totaller = NewTotaller();
    EXPECT_EQ(S_OK, detail->SetTotaller(totaller));
    CComPtr<RecordingTotaller> totals = NewTotaller();
    ICETotals* given = totals;
    EXPECT_EQ(S_OK, detail->UpdateTotals(Text(job), &given)) << ErrorText();
    EXPECT_DOUBLE_EQ(10.0, totals->totals[CETT_ACCUMULATOR_AMOUNT]);
    std::map<EnumCETotalType, double> costTypes;
    for (const auto& [kind, total] : totals->totals) {
      if (kind >= CETT_CED_LABOR_AMOUNT && kind <= CETT_CED_OTHER_COST && total != 0.0) costTypes[kind] = total;
    }
    return costTypes;
  }
};

using Totals = std::map<EnumCETotalType, double>;

TEST_F(DetailCoding, ATimeAndMaterialLineCountsToTheCostTypeOfItsCostCode) {
  UseSettings(false);
  EXPECT_EQ((Totals{{CETT_CED_MATERIAL_AMOUNT, 10.0}, {CETT_CED_MATERIAL_COST, 4.0}}),
            TotalsOf({{"CostCode", CComVariant("01-100")}}));
  EXPECT_EQ((Totals{{CETT_CED_LABOR_AMOUNT, 10.0}, {CETT_CED_LABOR_COST, 4.0}}),
            TotalsOf({{"CostCode", CComVariant("02-200")}}));
  // Known on the extra's list only, so not under the job without an extra.
  EXPECT_EQ(Totals{}, TotalsOf({{"CostCode", CComVariant("03-300")}}));
  EXPECT_EQ((Totals{{CETT_CED_SUBCONTRACT_AMOUNT, 10.0}, {CETT_CED_SUBCONTRACT_COST, 4.0}}),
            TotalsOf({{"CostCode", CComVariant("03-300")}, {"Extra", CComVariant("E1")}}));
  EXPECT_EQ(Totals{}, TotalsOf({{"CostCode", CComVariant("77-777")}}));
  // The cost code is looked up on the job the totaller names.
  EXPECT_EQ(Totals{}, TotalsOf({{"CostCode", CComVariant("01-100")}}, "J-200"));
  // A category counts for nothing while categories are not in use.
  EXPECT_EQ(Totals{}, TotalsOf({{"Category", CComVariant("S")}}));
}

TEST_F(DetailCoding, WithCategoriesInUseTheCategoryGivesTheCostType) {
  UseSettings(true);
  EXPECT_EQ((Totals{{CETT_CED_SUBCONTRACT_AMOUNT, 10.0}, {CETT_CED_SUBCONTRACT_COST, 4.0}}),
            TotalsOf({{"Category", CComVariant("S")}, {"CostCode", CComVariant("02-200")}}));
  EXPECT_EQ((Totals{{CETT_CED_LABOR_AMOUNT, 10.0}, {CETT_CED_LABOR_COST, 4.0}}), TotalsOf({{"Category", CComVariant("L")}}));
  EXPECT_EQ(Totals{}, TotalsOf({{"Category", CComVariant("Q")}}));
  EXPECT_EQ(Totals{}, TotalsOf({{"CostCode", CComVariant("01-100")}}));
}

TEST_F(DetailCoding, ATypedCostTypeAmountReplacesTheLinesAmountForItsCostType) {
  UseSettings(false);
  EXPECT_EQ((Totals{{CETT_CED_MATERIAL_AMOUNT, 7.0}, {CETT_CED_MATERIAL_COST, 4.0}}),
            TotalsOf({{"CostCode", CComVariant("01-100")},
                      {"UserMaterialPriceAmount", CComVariant(true)},
                      {"MaterialPriceAmount", CComVariant(7.0)}}));
}

TEST_F(DetailCoding, TheLineUnitComesFromTheCostCodeOnceThereIsAQuantity) {
  UseSettings(false);
  struct Case {
    const char* what;
    LONG pricing;
    const char* costCode;
    const char* unit;
    const char* expected;
  } cases[] = {
      {"the job's cost code", CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, "01-100", "", "CY"},
      {"a unit already entered", CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, "01-100", "TN", "TN"},
      {"an unknown cost code", CE_PRICINGMETHODTYPE_TIMEANDMATERIAL, "77-777", "", ""},
      {"a lump-sum line", CE_PRICINGMETHODTYPE_LUMPSUM, "01-100", "", ""},
  };
  for (const Case& c : cases) {
    CComPtr<IChangeEventDetail> detail = LineOnJob(c.pricing);
    Store(detail, {{"CostCode", CComVariant(c.costCode)}, {"UnitOfMeasure", CComVariant(c.unit)}});
    ASSERT_EQ(S_OK, detail->put_Quantity(2.0)) << c.what << ": " << ErrorText();
    EXPECT_EQ(QString::fromLatin1(c.expected), TextValue(detail, "UnitOfMeasure")) << c.what;
  }
}

TEST_F(DetailCoding, ACostTypeUnitComesFromItsCategoryOrTheCostCode) {
  UseSettings(true);
  CComPtr<IChangeEventDetail> detail = LineOnJob(CE_PRICINGMETHODTYPE_LUMPSUM);
  Store(detail, {{"MaterialCategory", CComVariant("M")}, {"CostCode", CComVariant("02-200")}});
  ASSERT_EQ(S_OK, detail->put_MaterialUnitPrice(3.0)) << ErrorText();
  EXPECT_EQ(QStringLiteral("EA"), TextValue(detail, "MaterialUnitOfMeasure"));
  // A zero rate fills nothing.
  ASSERT_EQ(S_OK, detail->put_LaborUnitCost(0.0));
  EXPECT_EQ(QString(), TextValue(detail, "LaborUnitOfMeasure"));
  // Without a category of its own the cost type's unit stays empty.
  ASSERT_EQ(S_OK, detail->put_LaborUnitCost(4.0));
  EXPECT_EQ(QString(), TextValue(detail, "LaborUnitOfMeasure"));
}

TEST_F(DetailCoding, ACostTypeUnitFollowsTheCostCodeWithoutCategories) {
  UseSettings(false);
  CComPtr<IChangeEventDetail> detail = LineOnJob(CE_PRICINGMETHODTYPE_LUMPSUM);
  Store(detail, {{"CostCode", CComVariant("02-200")}});
  ASSERT_EQ(S_OK, detail->put_LaborQuantity(5.0)) << ErrorText();
  EXPECT_EQ(QStringLiteral("LF"), TextValue(detail, "LaborUnitOfMeasure"));
}

TEST_F(DetailCoding, ACostCodeIsStoredOnlyWhenTheJobKnowsIt) {
  UseSettings(false);
  CComPtr<RecordingTotaller> totaller = NewTotaller();
  CComPtr<IChangeEventDetail> detail = LineOnJob(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL);
  ASSERT_EQ(S_OK, detail->SetTotaller(totaller));
  EXPECT_EQ(S_OK, detail->put_CostCode(Text("01-100"))) << ErrorText();
  EXPECT_EQ(QStringLiteral("01-100"), TextValue(detail, "CostCode"));
  // A standard cost code the job may take is known too.
  EXPECT_EQ(S_OK, detail->put_CostCode(Text("09-900"))) << ErrorText();
  EXPECT_EQ(E_FAIL, detail->put_CostCode(Text("77-777")));
  EXPECT_NE(std::string::npos, ErrorText().find("(QZ1930)")) << ErrorText();
  EXPECT_EQ(QStringLiteral("09-900"), TextValue(detail, "CostCode"));
  // The same code again is not checked, but the totals are asked for again.
  const int before = totaller->recalculations;
  EXPECT_EQ(S_OK, detail->put_CostCode(Text("09-900")));
  EXPECT_EQ(before + 1, totaller->recalculations);
  // The extra is checked on the job as well, and changes no totals.
  EXPECT_EQ(E_FAIL, detail->put_Extra(Text("E9")));
  EXPECT_EQ(S_OK, detail->put_Extra(Text("E1"))) << ErrorText();
  EXPECT_EQ(before + 1, totaller->recalculations);
}

TEST_F(DetailCoding, PrefillFillsOnlyWhatIsStillEmptyAndNothingOnASubtotal) {
  UseSettings(false);
  CComPtr<IChangeEventDetail> detail = LineOnJob(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL);
  Store(detail, {{"Price", CComVariant(0.000001)}, {"UnitOfMeasure", CComVariant("LF")}});
  EXPECT_EQ(S_OK, detail->PrefillProperty(Text("Price"), CComVariant(42.0)));
  EXPECT_DOUBLE_EQ(42.0, Amount(detail, "Price"));
  EXPECT_TRUE(FlagSet(detail, "UserPrice"));
  EXPECT_EQ(S_OK, detail->PrefillProperty(Text("Price"), CComVariant(7.0)));
  EXPECT_DOUBLE_EQ(42.0, Amount(detail, "Price"));
  EXPECT_EQ(S_OK, detail->PrefillProperty(Text("UnitOfMeasure"), CComVariant("CY")));
  EXPECT_EQ(QStringLiteral("LF"), TextValue(detail, "UnitOfMeasure"));
  EXPECT_EQ(S_OK, detail->PrefillProperty(Text("Extra"), CComVariant("E1")));
  EXPECT_EQ(QStringLiteral("E1"), TextValue(detail, "Extra"));
  EXPECT_EQ(S_OK, detail->PrefillProperty(Text("MaterialPriceAmount"), CComVariant(12.0)));
  EXPECT_DOUBLE_EQ(12.0, Amount(detail, "MaterialPriceAmount"));
  EXPECT_TRUE(FlagSet(detail, "UserMaterialPriceAmount"));
  EXPECT_EQ(S_OK, detail->PrefillProperty(Text("NoSuchProperty"), CComVariant(1.0)));

  CComPtr<IChangeEventDetail> subtotal = LineOnJob(CE_PRICINGMETHODTYPE_TIMEANDMATERIAL);
  Store(subtotal, {{"DetailType", CComVariant(static_cast<LONG>(DT_SUBTOTAL))}});
  EXPECT_EQ(S_OK, subtotal->PrefillProperty(Text("Price"), CComVariant(42.0)));
  EXPECT_EQ(S_OK, subtotal->PrefillProperty(Text("UnitOfMeasure"), CComVariant("CY")));
  EXPECT_DOUBLE_EQ(0.0, Amount(subtotal, "Price"));
  EXPECT_EQ(QString(), TextValue(subtotal, "UnitOfMeasure"));
}

// After estimates were sent a cost code is required for a quantity of a
// cost type whose units job cost tracks.
TEST_F(DetailCoding, OnlyATrackedCostTypeWithAQuantityRequiresACostCode) {
  UseSettings(false, true);
  struct Case {
    const char* quantity;
    double value;
    VARIANT_BOOL valid;
  } cases[] = {
      {"LaborQuantity", -0.00001, VARIANT_FALSE},  // negative quantities count
      {"LaborQuantity", 0.000009, VARIANT_TRUE},   // below the tolerance
      {"MaterialQuantity", 5.0, VARIANT_TRUE},     // material units are not tracked
  };
  for (const Case& c : cases) {
    CComPtr<IChangeEventDetail> detail = LineOnJob(CE_PRICINGMETHODTYPE_LUMPSUM);
    Store(detail, {{c.quantity, CComVariant(c.value)}, {"HaveEstimatesBeenSent", CComVariant(true)}});
    CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(detail.p);
    CComPtr<IValidationFailure> failure;
    VARIANT_BOOL valid = 5;
    EXPECT_EQ(S_OK, named->IsValidValueForProperty(Text("CostCode"), CComVariant(""), &failure, &valid));
    EXPECT_EQ(c.valid, valid) << c.quantity << " " << c.value;
  }
}

}  // namespace
}  // namespace changeeventtest
