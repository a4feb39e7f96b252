// A detail's estimate filled from its price side: the cost side takes the
// prices, the quote goes to material or subcontract by the job's
// commitments, and each priced cost type gets its default category; with
// the two forecasts the change event asks before it offers the prefill.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/DetailAmounts.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "business/framework/MiddleLayerMessages.h"
#include "core/suite/qztiming.h"
#include "suite/QZSettings.h"

#include <array>

namespace {

using namespace changeevents::policies;
using changeevents::IsZeroAmount;
using changeevents::StoredValue;

// Copies a detail's price side into its cost side and forecasts the outcome beforehand.
// PrefillEstimate suspends the totaller, fills by pricing method, resumes the totaller and then
// updates the totals once. WillPrefilledEstimatesExist asks whether there is price data to copy,
// and WillPrefilledEstimateBeComplete walks the same amounts, quote routing and default categories
// without writing. The forecast and the fill each hold their own copy of the routing and category
// rules, so a change to one has to be made in the other.
constexpr char kChangeEventDetailEstimatePrefillSource[] = "changeeventdetailestimateprefill";

// A lump-sum cost type as the estimate prefill sees it: its name and its
// index among the settings' default categories.
struct EstimateCostType {
  // Doubles as the prefix of the property names: "Labor" with "UnitCost" gives "LaborUnitCost".
  const char* name;
  // Has to be unique within kFillOrder and present there for each entry of kForecastOrder, since
  // ForecastCategories matches the two tables by it.
  long settingsIndex;
  // Whether a price amount alone asks for a category (material and
  // subcontract ask by the cost amount the quote may have given them).
  bool categoryByPrice;
};

// In the order the prefill fills them.
constexpr std::array<EstimateCostType, 6> kFillOrder = {{{"Labor", 1, true},
                                                         {"Material", 2, false},
                                                         {"Equipment", 3, true},
                                                         {"Subcontract", 4, false},
                                                         {"Other", 5, true},
                                                         {"Overhead", 6, true}}};
// In the order the completeness forecast checks their categories.
constexpr std::array<EstimateCostType, 6> kForecastOrder = {{{"Labor", 1, true},
                                                             {"Equipment", 3, true},
                                                             {"Material", 2, false},
                                                             {"Overhead", 6, true},
                                                             {"Subcontract", 4, false},
                                                             {"Other", 5, true}}};

QString Named(const EstimateCostType& type, const char* part) {
  return QString::fromLatin1(type.name) + QLatin1String(part);
}

// A failed read throws instead of counting as zero, so callers run inside RunReported.
// EstimateFlagOf differs: there a failed read gives VARIANT_FALSE.
double EstimateAmountOf(CChangeEventDetail& detail, const QString& name) {
  double value = 0.0;
  ThrowIfFailed(StoredValue<Amount>(detail, name.toLatin1().constData(), &value));
  return value;
}
double EstimateAmountOf(CChangeEventDetail& detail, const char* name) { return EstimateAmountOf(detail, QString::fromLatin1(name)); }

QString TextOf(CChangeEventDetail& detail, const QString& name) {
  CComBSTR value;
  ThrowIfFailed(StoredValue<Text>(detail, name.toLatin1().constData(), &value));
  return value.ToQString();
}

VARIANT_BOOL EstimateFlagOf(CChangeEventDetail& detail, const QString& name) {
  VARIANT_BOOL value = VARIANT_FALSE;
  (void)StoredValue<Flag>(detail, name.toLatin1().constData(), &value);
  return value;
}

// A value written with the property's events and rules; its result is not
// looked at.
void Fill(CChangeEventDetail& detail, const QString& name, const CComVariant& value) {
  (void)detail.UpdateValue(CComBSTR(name), value);
}

// A user flag written through its own setter.
void FillFlag(CChangeEventDetail& detail, const QString& name, VARIANT_BOOL value) {
  // An unknown flag name is skipped silently. The setter is invoked directly, without the
  // UpdateValue step that Fill takes.
  CDomainPropertyBase* property = detail.GetDomainProperty(CComBSTR(name));
  if (property) (void)property->GetSpec()->InvokeSetter(&detail, CComVariant(value == VARIANT_TRUE));
}

// Where the job's commitments send a quote: material when the vendor has
// purchase orders only, subcontract when it has subcontracts only.
struct QuoteRoute {
  // Both stay false when the vendor has both kinds of commitment or neither, and the quote then
  // goes to no cost type.
  bool material = false;
  bool subcontract = false;
};

}  // namespace

// The LONG argument is not used. *exist is set to false before the tests, so a failure in them
// leaves false behind.
HRESULT CChangeEventDetail::WillPrefilledEstimatesExist(LONG, VARIANT_BOOL* exist) {
  const qzTiming timing("CChangeEventDetail::WillPrefilledEstimatesExist", kChangeEventDetailEstimatePrefillSource);
  if (!exist) return E_INVALIDARG;
  *exist = VARIANT_FALSE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::CanPrefillEstimate()", [&] {
    VARIANT_BOOL timeAndMaterial = VARIANT_FALSE;
    VARIANT_BOOL lumpSum = VARIANT_FALSE;
    ThrowIfFailed(DoesTMPriceDataExist(&timeAndMaterial));
    ThrowIfFailed(DoesLSPriceDataExist(&lumpSum));
    if (timeAndMaterial == VARIANT_TRUE || lumpSum == VARIANT_TRUE) *exist = VARIANT_TRUE;
    return S_OK;
  });
}

// *complete starts as true and is lowered only after a forecast that succeeded, so after a failed
// call it still reads true and the HRESULT has to be checked first.
HRESULT CChangeEventDetail::WillPrefilledEstimateBeComplete(VARIANT_BOOL usingCategories, VARIANT_BOOL* complete) {
  static constexpr char kMethod[] = "CChangeEventDetail::WillPrefilledEstimateBeComplete()";
  const qzTiming timing("CChangeEventDetail::WillPrefilledEstimateBeComplete", kChangeEventDetailEstimatePrefillSource);
  if (!complete) return E_INVALIDARG;
  *complete = VARIANT_TRUE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    bool whole = true;
    ThrowIfFailed(ForecastEstimate(usingCategories == VARIANT_TRUE, &whole));
    if (!whole) *complete = VARIANT_FALSE;
    return S_OK;
  });
}

// Only ever lowers *complete; the caller has to preset it to true. The checks run from the cost
// code, which any production units or price data need, through the cost types' categories to the
// line's own category.
HRESULT CChangeEventDetail::ForecastEstimate(bool usingCategories, bool* complete) {
  const bool noCostCode = TextOf(*this, QStringLiteral("CostCode")).isEmpty();
  if (!IsZeroAmount(EstimateAmountOf(*this, "ProductionUnits")) && noCostCode) return *complete = false, S_OK;
  VARIANT_BOOL lumpSum = VARIANT_FALSE;
  VARIANT_BOOL timeAndMaterial = VARIANT_FALSE;
  (void)DoesLSPriceDataExist(&lumpSum);
  (void)DoesTMPriceDataExist(&timeAndMaterial);
  if ((lumpSum == VARIANT_TRUE || timeAndMaterial == VARIANT_TRUE) && noCostCode) return *complete = false, S_OK;
  bool anyQuantity = false;
  // The |= does not short-circuit, so all six quantities are read, and a failed read of any of
  // them ends the forecast.
  for (const EstimateCostType& type : kFillOrder) anyQuantity |= !IsZeroAmount(EstimateAmountOf(*this, Named(type, "Quantity")));
  // Categories matter only when they are in use, and a cost-type quantity alone is enough to ask
  // for one, even without a price.
  if ((lumpSum == VARIANT_TRUE || anyQuantity) && usingCategories) {
    bool categories = true;
    ThrowIfFailed(ForecastCategories(&categories));
    if (!categories) return *complete = false, S_OK;
  }
  (void)DoesTMPriceDataExist(&timeAndMaterial);
  // A line counts once it has a quantity and at least one rate: quantity 5 with unit cost 3 and no
  // unit price is a line, quantity 5 with both rates zero is not.
  const bool noLine = IsZeroAmount(EstimateAmountOf(*this, "Quantity")) ||
                      (IsZeroAmount(EstimateAmountOf(*this, "UnitPrice")) && IsZeroAmount(EstimateAmountOf(*this, "UnitCost")));
  if (noLine && timeAndMaterial != VARIANT_TRUE) return S_OK;
  if (noCostCode) return *complete = false, S_OK;
  // The line's own category has no settings default here, so an empty one makes the estimate
  // incomplete.
  if (usingCategories && TextOf(*this, QStringLiteral("Category")).isEmpty()) *complete = false;
  return S_OK;
}

// Each priced or counted cost type needs a category, its own or the
// settings' default for it.
HRESULT CChangeEventDetail::ForecastCategories(bool* complete) {
  // Indexed in kFillOrder's order, so 1 is Material and 3 is Subcontract; the quote assignments
  // below depend on those positions.
  std::array<double, kFillOrder.size()> priced{};
  for (size_t index = 0; index < kFillOrder.size(); ++index) priced[index] = EstimateAmountOf(*this, Named(kFillOrder[index], "PriceAmount"));
  const double quote = EstimateAmountOf(*this, "QuoteAmount");
  if (!IsZeroAmount(quote)) {
    VARIANT_BOOL purchaseOrder = VARIANT_FALSE;
    VARIANT_BOOL subcontract = VARIANT_FALSE;
    (void)DoesJobHavePOorSubcontract(&purchaseOrder, &subcontract);
    // The quote replaces the price amount, as it will in PrefillLumpSumEstimate: with purchase
    // orders only, a quote of 500 makes Material priced even if its price amount is 0.
    if (purchaseOrder == VARIANT_TRUE && subcontract != VARIANT_TRUE) priced[1] = quote;
    if (subcontract == VARIANT_TRUE && purchaseOrder != VARIANT_TRUE) priced[3] = quote;
  }
  CComPtr<QZSettings::ISettings> settings;
  if (FAILED(_GetDefaultSettings(&settings))) {
    return ReportMiddleLayerError<IChangeEventDetail>(E_FAIL, vyMiddleLayerMessage::kUnexpectedException,
                                                      "CChangeEventDetail::WillPrefilledEstimateBeComplete() on CoCreate ISettings");
  }
  for (const EstimateCostType& type : kForecastOrder) {
    // Translates the forecast order into a position in priced: Material is third in kForecastOrder
    // but at index 1 here. The search has no end check, so a cost type missing from kFillOrder
    // would run past the array.
    size_t index = 0;
    while (kFillOrder[index].settingsIndex != type.settingsIndex) ++index;
    if (IsZeroAmount(EstimateAmountOf(*this, Named(type, "Quantity"))) && IsZeroAmount(priced[index])) continue;
    if (!TextOf(*this, Named(type, "Category")).isEmpty()) continue;
    CComBSTR fallback;
    // A failed lookup and an empty default both count as no category, and the first cost type
    // without one settles the answer.
    if (FAILED(settings->GetDefaultCategory(type.settingsIndex, &fallback)) || fallback.Length() == 0) {
      *complete = false;
      return S_OK;
    }
  }
  return S_OK;
}

HRESULT CChangeEventDetail::PrefillEstimate() {
  static constexpr char kMethod[] = "CChangeEventDetail::PrefillEstimate()";
  const qzTiming timing("CChangeEventDetail::PrefillEstimate", kChangeEventDetailEstimatePrefillSource);
  CComPtr<QZSettings::ISettings> settings;
  // Fetched before the totaller is suspended, so this early return has nothing to resume.
  if (FAILED(_GetDefaultSettings(&settings))) {
    return ReportMiddleLayerError<IChangeEventDetail>(E_FAIL, vyMiddleLayerMessage::kUnexpectedException,
                                                      "CChangeEventDetail::PrefillEstimate() on CoCreate ISettings");
  }
  // The totaller is resumed on every way out, an exception's too.
  struct Resume {
    // A borrowed pointer: the detail's totaller_ has to keep the object alive until the inner
    // block ends.
    ICETotaller* totaller;
    ~Resume() {
      if (totaller) (void)totaller->Suspend(VARIANT_FALSE);
    }
  };
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    {
      // While suspended, ResetUserFields returns at once and CalculateTotals skips the detail's
      // own update. Otherwise the amounts filled below could raise or clear the user flags that
      // the fill sets itself.
      if (totaller_) (void)totaller_->Suspend(VARIANT_TRUE);
      const Resume resume{totaller_};
      EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
      (void)StoredValue<Pricing>(*this, "PricingMethod", &pricing);
      if (pricing == CE_PRICINGMETHODTYPE_TIMEANDMATERIAL) PrefillTimeAndMaterialEstimate();
      if (pricing == CE_PRICINGMETHODTYPE_LUMPSUM) PrefillLumpSumEstimate(settings);
    }
    if (!totaller_) return S_OK;
    CComBSTR jcJob;
    (void)StoredValue<Text>(*this, "JCJobID", &jcJob);
    CComQIPtr<ICETotals> totals(totaller_.p);
    if (!totals) return ReportMiddleLayerError<IChangeEventDetail>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, kMethod);
    // UpdateTotals takes a pointer to a pointer, so it gets a plain copy while the smart pointer
    // keeps the reference.
    ICETotals* given = totals;
    // Runs after the inner block has closed and resumed the totaller, so the totals are worked out
    // once from the finished estimate.
    return UpdateTotals(jcJob, &given);
  });
}

// A quote wins over the price: with quote 900 and price 1000 the cost becomes 900 and is marked as
// a user amount. Without a quote the cost is 1000 and takes over the UserPrice flag, so a computed
// price gives a cost that is computed again from UnitCost and Quantity.
void CChangeEventDetail::PrefillTimeAndMaterialEstimate() {
  Fill(*this, QStringLiteral("UnitCost"), CComVariant(EstimateAmountOf(*this, "UnitPrice")));
  const double quote = EstimateAmountOf(*this, "QuoteAmount");
  const bool quoted = !IsZeroAmount(quote);
  const double cost = quoted ? quote : EstimateAmountOf(*this, "Price");
  const VARIANT_BOOL user = quoted ? VARIANT_TRUE : EstimateFlagOf(*this, QStringLiteral("UserPrice"));
  FillFlag(*this, QStringLiteral("UserCostAmount"), user);
  Fill(*this, QStringLiteral("CostAmount"), CComVariant(cost));
}

void CChangeEventDetail::PrefillLumpSumEstimate(QZSettings::ISettings* settings) {
  const double quote = EstimateAmountOf(*this, "QuoteAmount");
  QuoteRoute route;
  if (!IsZeroAmount(quote)) {
    VARIANT_BOOL purchaseOrder = VARIANT_FALSE;
    VARIANT_BOOL subcontract = VARIANT_FALSE;
    (void)DoesJobHavePOorSubcontract(&purchaseOrder, &subcontract);
    route.material = purchaseOrder == VARIANT_TRUE && subcontract != VARIANT_TRUE;
    route.subcontract = subcontract == VARIANT_TRUE && purchaseOrder != VARIANT_TRUE;
  }
  for (const EstimateCostType& type : kFillOrder) {
    // The cost side inherits the price side's override, so a typed price amount gives a cost that
    // the recalculation keeps.
    FillFlag(*this, QStringLiteral("User") + Named(type, "CostAmount"),
             EstimateFlagOf(*this, QStringLiteral("User") + Named(type, "PriceAmount")));
    Fill(*this, Named(type, "UnitCost"), CComVariant(EstimateAmountOf(*this, Named(type, "UnitPrice"))));
    // 2 is Material and 4 is Subcontract in kFillOrder's settings indexes.
    const bool quoteHere = (type.settingsIndex == 2 && route.material) || (type.settingsIndex == 4 && route.subcontract);
    if (quoteHere) {
      Fill(*this, Named(type, "CostAmount"), CComVariant(quote));
      // Without this flag the next AddLumpSumTotals would replace the quote with rate times
      // quantity.
      FillFlag(*this, QStringLiteral("User") + Named(type, "CostAmount"), VARIANT_TRUE);
    } else {
      Fill(*this, Named(type, "CostAmount"), CComVariant(EstimateAmountOf(*this, Named(type, "PriceAmount"))));
    }
    // For Material and Subcontract this reads the cost amount just filled, so a routed quote asks
    // for a category even when the price amount is zero.
    const double amount = type.categoryByPrice ? EstimateAmountOf(*this, Named(type, "PriceAmount"))
                                               : EstimateAmountOf(*this, Named(type, "CostAmount"));
    const bool priced = !IsZeroAmount(EstimateAmountOf(*this, Named(type, "UnitPrice"))) || !IsZeroAmount(amount);
    // A category that is already set is kept, and a cost type without a rate or amount gets none.
    if (!priced || !TextOf(*this, Named(type, "Category")).isEmpty()) continue;
    CComBSTR fallback;
    // A failed lookup leaves the category empty and the loop goes on with the next cost type.
    if (SUCCEEDED(settings->GetDefaultCategory(type.settingsIndex, &fallback))) {
      Fill(*this, Named(type, "Category"), CComVariant(fallback));
    }
  }
}
