// How a detail prices itself: the setters of its amounts, quantities, rates
// and cost-type categories, the user-override flags that let a typed amount
// win over the computed one, the line's amounts and its share of the change
// event's totals, and the tests whether price or cost data exists.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/DetailAmounts.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/utils/qzutils.h"
#include "suite/jobcostdata/store.h"

#include <cmath>

namespace {

using namespace changeevents::policies;
using changeevents::StoredValue;

// The cost types of a lump-sum line (EnumCECostType).
constexpr long kLumpSumCostTypeNone = 0;
// Makes ResetUserFields visit every cost type. The None value above matches no entry of
// kCostTypes, whose numbers run from 2 to 7, so a line price or cost touches no cost-type flag.
constexpr long kLumpSumCostTypeAll = 1;
// What a setter changed (the transaction property types).
constexpr long kChangedPrice = 3;
// The kind decides which user flag may be raised: a price raises the price flag and a cost the
// cost flag.
constexpr long kChangedCost = 4;
// Raises no flag, since a quantity is an input to the computed amounts; it can only lead to flags
// being cleared.
constexpr long kChangedQuantity = 11;

// Ties together the numberings one cost type goes by. They are not interchangeable: Subcontract is
// 5 as costType, 4 as index and 3 as jobCostType.
struct CostType {
  const char* name;
  long costType;      // EnumCECostType
  long index;         // the prefills' cost-type index
  long jobCostType;   // the job-cost cost type of its categories and codes
  EnumCETotalType amountTotal;
  EnumCETotalType costTotal;
  // Answers through the bool whether units are tracked for this cost type; the return value is an
  // HRESULT that RunAmountPrefill checks.
  long (*unitsTracked)(bool*);
};

// In the order of the user flags.
const CostType kCostTypes[] = {
    {"Labor", 2, 1, 1, CETT_CED_LABOR_AMOUNT, CETT_CED_LABOR_COST, &qzJCControls::TrackingLaborUnits},
    {"Material", 3, 2, 2, CETT_CED_MATERIAL_AMOUNT, CETT_CED_MATERIAL_COST, &qzJCControls::TrackingMaterialUnits},
    {"Equipment", 4, 3, 4, CETT_CED_EQUIPMENT_AMOUNT, CETT_CED_EQUIPMENT_COST, &qzJCControls::TrackingEquipmentUnits},
    {"Subcontract", 5, 4, 3, CETT_CED_SUBCONTRACT_AMOUNT, CETT_CED_SUBCONTRACT_COST,
     &qzJCControls::TrackingSubcontractUnits},
    {"Other", 6, 5, 6, CETT_CED_OTHER_AMOUNT, CETT_CED_OTHER_COST, &qzJCControls::TrackingOtherUnits},
    {"Overhead", 7, 6, 5, CETT_CED_OVERHEAD_AMOUNT, CETT_CED_OVERHEAD_COST, &qzJCControls::TrackingOverheadUnits},
};
// The order in which a lump-sum line adds its cost types into the totals.
constexpr int kLumpSumOrder[] = {0, 1, 2, 3, 5, 4};

// Null for a number outside the table, such as the 0 left by a lookup that found nothing; callers
// have to test for it.
const CostType* CostTypeOfJobCost(long jobCostType) {
  for (const CostType& type : kCostTypes) {
    if (type.jobCostType == jobCostType) return &type;
  }
  return nullptr;
}

using changeevents::IsZeroAmount;

QString Named(const CostType& type, const char* part) { return QString::fromLatin1(type.name) + QLatin1String(part); }

// A lenient read: a missing property, one of another policy or a failed get gives the type's zero
// value, so an amount reads 0.0 and a flag VARIANT_FALSE. The tests and totals below therefore
// treat an unreadable value as not set.
template <class Policy>
typename Policy::Value Stored(CDomainPropertyBase* property) {
  typename Policy::Value value{};
  auto* typed = dynamic_cast<CDomainProperty<Policy>*>(property);
  if (typed) (void)typed->GetTypedValue(&value);
  return value;
}
template <class Policy>
typename Policy::Value Stored(CChangeEventDetail& detail, const QString& name) {
  return Stored<Policy>(detail.FindDomainProperty(name));
}
double AmountOf(CChangeEventDetail& detail, const QString& name) { return Stored<Amount>(detail, name); }
double AmountOf(CChangeEventDetail& detail, const char* name) { return Stored<Amount>(changeevents::PropertyNamed(detail, name)); }
bool FlagOf(CChangeEventDetail& detail, const QString& name) { return Stored<Flag>(detail, name) == VARIANT_TRUE; }
EnumCEPricingMethodType PricingOf(CChangeEventDetail& detail) { return Stored<Pricing>(detail, QStringLiteral("PricingMethod")); }

// A put through the property: the before and after events around the
// detail's own setter, so its rules run.
HRESULT PutThrough(CChangeEventDetail& detail, const QString& name, double value) {
  return detail.UpdateValue(CComBSTR(name), CComVariant(value));
}

// Writes a value through the property's own setter, without events.
HRESULT PutBySetter(CChangeEventDetail& detail, const QString& name, const VARIANT& value) {
  CDomainPropertyBase* property = detail.GetDomainProperty(CComBSTR(name));
  // An unknown name is an error here, unlike in the reads above, so a flag that could not be
  // written is noticed.
  return property ? property->GetSpec()->InvokeSetter(&detail, value) : E_UNEXPECTED;
}

}  // namespace

// What differs between the double setters.
struct CChangeEventDetail::AmountSetter {
  // Names what RunAmountPrefill fills after a nonzero value: the line's unit, or a cost type's
  // category, unit or both.
  enum class Prefill { kNone, kLineUnit, kCostTypeCategoryAndUnit, kCostTypeUnit, kCostTypeCategory };
  // Not owned. It has to outlive the setter, which is static in the methods that use it, so it
  // points to a literal or to CostTypeSetter's static map.
  const char* method;
  QString name;
  long resetCostType;  // -1: the setter leaves the user flags alone
  long changedKind;
  Prefill prefill;
  long costTypeIndex;
  // Null for the line setters, so kCostTypeCategoryAndUnit, which calls it, may only be used with
  // a cost type's setter.
  long (*unitsTracked)(bool*);
  // The transaction data it records (none: TRAN_PROPTYPE_UNKNOWN), and the
  // group; the line quantity's group follows the pricing method.
  EnumTransactionPropertyType recorded = TRAN_PROPTYPE_UNKNOWN;
  EnumTransactionGroupType group = TRAN_GROUPTYPE_UNKNOWN;
  bool groupFollowsPricing = false;
};

namespace {
using Setter = CChangeEventDetail::AmountSetter;
}  // namespace

// ---------------------------------------------------------------------------
// The double setters.

HRESULT CChangeEventDetail::PutAmount(const AmountSetter& setter, double value) {
  // The common path of the double setters: before-event, transaction record, store, user flags,
  // prefill, totals. The order matters, because a refusal by the event or a failed record returns
  // before the value is stored, and the flags are judged on the stored value.
  return RunReported<CChangeEventDetail, IChangeEventDetail>(setter.method, [&] {
    // The unit it fills in and the totals it recalculates look up the same
    // cost code or category: one open of the job-cost file for both.
    const vysuite::jc::LookupScope lookups;
    const CComBSTR key(setter.name);
    auto* typed = dynamic_cast<CDomainProperty<Amount>*>(GetDomainProperty(key));
    if (!typed) return E_UNEXPECTED;
    double old = 0.0;
    (void)typed->GetTypedValue(&old);
    const bool changed = changeevents::AmountChanged(old, value);
    if (changed) {
      const HRESULT hr = BeforePropertyPut(key, CComVariant(value));
      if (FAILED(hr)) return hr;
    }
    // Recorded also when unchanged, unless both values are zero.
    if (setter.recorded != TRAN_PROPTYPE_UNKNOWN && !(IsZeroAmount(old) && IsZeroAmount(value))) {
      EnumTransactionGroupType group = setter.group;
      if (setter.groupFollowsPricing) {
        // The same line quantity is recorded under the time-and-material group or, with any other
        // pricing method, under the group for all.
        group = PricingOf(*this) == CE_PRICINGMETHODTYPE_TIMEANDMATERIAL ? TRAN_GROUPTYPE_TIME_MAT : TRAN_GROUPTYPE_ALL;
      }
      const HRESULT hr = RecordTransaction(setter.recorded, group, CComVariant(old), CComVariant(value));
      if (FAILED(hr)) return hr;
    }
    if (changed) {
      ThrowIfFailed(typed->PutTypedValue(value, true));
      // Comes after the store because ResetUserFields reads the amounts back from the properties;
      // run earlier, it would judge the old value.
      if (setter.resetCostType >= 0) ThrowIfFailed(ResetUserFields(setter.resetCostType, setter.changedKind));
      ThrowIfFailed(RunAmountPrefill(setter, value));
    }
    // Runs for an unchanged value too, so putting the same amount again still recalculates the
    // totals.
    return CalculateTotals();
  });
}

// The unit and category that follow a rate or quantity once it is not zero.
HRESULT CChangeEventDetail::RunAmountPrefill(const AmountSetter& setter, double value) {
  using Prefill = AmountSetter::Prefill;
  // Clearing a value to zero fills nothing in and leaves the unit and category that are already
  // there.
  if (IsZeroAmount(value) || setter.prefill == Prefill::kNone) return S_OK;
  switch (setter.prefill) {
    case Prefill::kLineUnit:
      (void)PrefillUnitOfMeasure();
      return S_OK;
    case Prefill::kCostTypeCategoryAndUnit: {
      bool tracked = false;
      const HRESULT hr = setter.unitsTracked(&tracked);
      if (FAILED(hr)) return hr;
      // The category is filled only when units are tracked for this cost type, while the unit is
      // filled either way. A failed category prefill is ignored, a failed unit prefill is returned
      // and ends the put.
      if (tracked) (void)_PrefillCostTypeCategory(setter.costTypeIndex);
      return _PrefillCostTypeUnitOfMeasure(setter.costTypeIndex);
    }
    case Prefill::kCostTypeUnit:
      return _PrefillCostTypeUnitOfMeasure(setter.costTypeIndex);
    case Prefill::kCostTypeCategory:
      (void)_PrefillCostTypeCategory(setter.costTypeIndex);
      return S_OK;
    case Prefill::kNone:
      break;
  }
  return S_OK;
}

namespace {

using Prefill = CChangeEventDetail::AmountSetter::Prefill;
// Any negative value fails the resetCostType >= 0 test in PutAmount. Zero would not do, since it
// stands for resetting the line's flags alone.
constexpr long kNoReset = -1;

// Without the last two arguments the setter records nothing, because PutAmount skips the record
// for TRAN_PROPTYPE_UNKNOWN whatever the group is.
Setter LineSetter(const char* method, const char* name, long reset, long kind, Prefill prefill,
                  EnumTransactionPropertyType recorded = TRAN_PROPTYPE_UNKNOWN,
                  EnumTransactionGroupType group = TRAN_GROUPTYPE_TIME_MAT) {
  return Setter{method, QString::fromLatin1(name), reset, kind, prefill, 0, nullptr, recorded, group};
}

// The five double setters of one cost type, by the part of their name.
Setter CostTypeSetter(const CostType& type, const char* part) {
  const QString name = Named(type, part);
  const QByteArray method = QByteArrayLiteral("CChangeEventDetail::put_") + name.toLatin1() + QByteArrayLiteral("()");
  static std::map<QString, QByteArray> methods;  // the method texts live as long as the process
  // emplace keeps an entry that already exists, and map nodes do not move when others are added,
  // so the pointer stays valid for the setter that keeps it.
  const char* text = methods.emplace(name, method).first->second.constData();
  const QLatin1String which(part);
  // The cost type's number is its transaction group.
  const auto group = static_cast<EnumTransactionGroupType>(type.costType);
  // A quantity prefills both category and unit, and its kind clears flags without raising any: for
  // Labor it carries cost type 2 and transaction group 2.
  if (which == QLatin1String("Quantity")) {
    return Setter{text, name, type.costType, kChangedQuantity, Prefill::kCostTypeCategoryAndUnit, type.index,
                  type.unitsTracked, TRAN_PROPTYPE_QUANTITY, group};
  }
  // A typed price amount raises the cost type's price flag and prefills nothing.
  if (which == QLatin1String("PriceAmount")) {
    return Setter{text, name, type.costType, kChangedPrice, Prefill::kNone, type.index, type.unitsTracked,
                  TRAN_PROPTYPE_PRICE_AMOUNT, group};
  }
  // A typed cost amount raises the cost flag and asks for a category, but for no unit.
  if (which == QLatin1String("CostAmount")) {
    return Setter{text, name, type.costType, kChangedCost, Prefill::kCostTypeCategory, type.index, type.unitsTracked,
                  TRAN_PROPTYPE_COST_AMOUNT, group};
  }
  // Rates leave the user flags alone, so a typed amount goes on winning over a changed rate.
  if (which == QLatin1String("UnitCost")) {
    return Setter{text, name, kNoReset, 0, Prefill::kCostTypeUnit, type.index, type.unitsTracked,
                  TRAN_PROPTYPE_UNIT_COST, group};
  }
  // The unit price records nothing.
  return Setter{text, name, kNoReset, 0, Prefill::kCostTypeUnit, type.index, type.unitsTracked};
}

// These accessors rely on the positions in kCostTypes; reordering the table means changing them
// and kLumpSumOrder with it. The setter macro calls them by the cost type's name.
const CostType& Labor() { return kCostTypes[0]; }
const CostType& Material() { return kCostTypes[1]; }
const CostType& Equipment() { return kCostTypes[2]; }
const CostType& Subcontract() { return kCostTypes[3]; }
const CostType& Other() { return kCostTypes[4]; }
const CostType& Overhead() { return kCostTypes[5]; }

}  // namespace

// Typing a price on a time-and-material line raises UserPrice, so the next totals keep it instead
// of UnitPrice times Quantity. On a lump-sum line the None cost type leaves all flags as they are.
HRESULT CChangeEventDetail::put_Price(double v) {
  static const Setter s = LineSetter("CChangeEventDetail::put_Price()", "Price", kLumpSumCostTypeNone, kChangedPrice,
                                     Prefill::kNone, TRAN_PROPTYPE_PRICE_AMOUNT);
  return PutAmount(s, v);
}
// Resets all cost types because the line's quantity stands in for a cost type's quantity that is
// zero, so a change here can bear on each of them.
HRESULT CChangeEventDetail::put_Quantity(double v) {
  static const Setter s = [] {
    Setter made = LineSetter("CChangeEventDetail::put_Quantity()", "Quantity", kLumpSumCostTypeAll, kChangedQuantity,
                             Prefill::kLineUnit, TRAN_PROPTYPE_QUANTITY);
    made.groupFollowsPricing = true;
    return made;
  }();
  return PutAmount(s, v);
}
// Records no transaction, unlike the unit cost below, and leaves UserPrice alone.
HRESULT CChangeEventDetail::put_UnitPrice(double v) {
  static const Setter s = LineSetter("CChangeEventDetail::put_UnitPrice()", "UnitPrice", kNoReset, 0, Prefill::kLineUnit);
  return PutAmount(s, v);
}
HRESULT CChangeEventDetail::put_UnitCost(double v) {
  static const Setter s = LineSetter("CChangeEventDetail::put_UnitCost()", "UnitCost", kNoReset, 0, Prefill::kLineUnit,
                                     TRAN_PROPTYPE_UNIT_COST);
  return PutAmount(s, v);
}
// The cost-side twin of put_Price: on a time-and-material line it may raise UserCostAmount.
HRESULT CChangeEventDetail::put_CostAmount(double v) {
  static const Setter s = LineSetter("CChangeEventDetail::put_CostAmount()", "CostAmount", kLumpSumCostTypeNone, kChangedCost,
                                     Prefill::kNone, TRAN_PROPTYPE_COST_AMOUNT);
  return PutAmount(s, v);
}
// Takes no part in the computed amounts here, so it resets no flags and prefills nothing; it is
// recorded under the production group.
HRESULT CChangeEventDetail::put_ProductionUnits(double v) {
  static const Setter s = LineSetter("CChangeEventDetail::put_ProductionUnits()", "ProductionUnits", kNoReset, 0,
                                     Prefill::kNone, TRAN_PROPTYPE_PRODUCTION_UNITS, TRAN_GROUPTYPE_PRODUCTION);
  return PutAmount(s, v);
}

// Defines six setters per cost type by pasting its name: Labor gives put_LaborQuantity through
// put_LaborCategory, and Labor() supplies the table entry. Each double setter builds its static
// Setter on first use; the category goes to PutCoding instead of PutAmount.
#define CED_COST_TYPE_SETTERS(Type)                                                                  \
  HRESULT CChangeEventDetail::put_##Type##Quantity(double v) {                                      \
    static const Setter s = CostTypeSetter(Type(), "Quantity");                                     \
    return PutAmount(s, v);                                                                         \
  }                                                                                                 \
  HRESULT CChangeEventDetail::put_##Type##UnitPrice(double v) {                                     \
    static const Setter s = CostTypeSetter(Type(), "UnitPrice");                                    \
    return PutAmount(s, v);                                                                         \
  }                                                                                                 \
  HRESULT CChangeEventDetail::put_##Type##PriceAmount(double v) {                                   \
    static const Setter s = CostTypeSetter(Type(), "PriceAmount");                                  \
    return PutAmount(s, v);                                                                         \
  }                                                                                                 \
  HRESULT CChangeEventDetail::put_##Type##UnitCost(double v) {                                      \
    static const Setter s = CostTypeSetter(Type(), "UnitCost");                                     \
    return PutAmount(s, v);                                                                         \
  }                                                                                                 \
  HRESULT CChangeEventDetail::put_##Type##CostAmount(double v) {                                    \
    static const Setter s = CostTypeSetter(Type(), "CostAmount");                                   \
    return PutAmount(s, v);                                                                         \
  }                                                                                                 \
  HRESULT CChangeEventDetail::put_##Type##Category(BSTR v) {                                        \
    return PutCoding(#Type "Category", v, false, TRAN_PROPTYPE_CATEGORY,                            \
                     static_cast<EnumTransactionGroupType>(Type().costType));                       \
  }
CED_COST_TYPE_SETTERS(Labor)
CED_COST_TYPE_SETTERS(Material)
CED_COST_TYPE_SETTERS(Equipment)
CED_COST_TYPE_SETTERS(Subcontract)
CED_COST_TYPE_SETTERS(Other)
CED_COST_TYPE_SETTERS(Overhead)
#undef CED_COST_TYPE_SETTERS

// The quote prefills the price it stands for: the line's price under time
// and material (unless a unit-price contract item fixes it), or under lump
// sum the material or subcontract amount when the vendor has only a purchase
// order or only a subcontract on the job.
HRESULT CChangeEventDetail::put_QuoteAmount(double v) {
  // Does not go through PutAmount: the before-event and the store run even for an unchanged quote,
  // and no transaction is recorded for the quote itself.
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::put_QuoteAmount()", [&] {
    const CComBSTR key(QStringLiteral("QuoteAmount"));
    HRESULT hr = BeforePropertyPut(key, CComVariant(v));
    if (FAILED(hr)) return hr;
    auto* typed = dynamic_cast<CDomainProperty<Amount>*>(GetDomainProperty(key));
    if (!typed) return E_UNEXPECTED;
    ThrowIfFailed(typed->PutTypedValue(v, true));
    const EnumCEPricingMethodType pricing = PricingOf(*this);
    // The get event comes before the flag is read. If it fails the put ends here, with the new
    // quote already stored but no price prefilled.
    hr = BeforePropertyGet(CComBSTR(QStringLiteral("UnitPriceContractItem")));
    if (FAILED(hr)) return hr;
    const bool unitPriceItem = FlagOf(*this, QStringLiteral("UnitPriceContractItem"));
    if (pricing == CE_PRICINGMETHODTYPE_TIMEANDMATERIAL && !unitPriceItem) {
      (void)PrefillProperty(CComBSTR(QStringLiteral("Price")), CComVariant(v));
    } else if (pricing == CE_PRICINGMETHODTYPE_LUMPSUM) {
      VARIANT_BOOL purchaseOrder = VARIANT_FALSE;
      VARIANT_BOOL subcontract = VARIANT_FALSE;
      // The commitments are looked up only for a nonzero quote and while at least one of the two
      // amounts is still zero. With Material at 200 and Subcontract at 300 both answers stay false
      // and neither amount is touched.
      if (!IsZeroAmount(v) && (IsZeroAmount(AmountOf(*this, "MaterialPriceAmount")) || IsZeroAmount(AmountOf(*this, "SubcontractPriceAmount")))) {
        (void)DoesJobHavePOorSubcontract(&purchaseOrder, &subcontract);
      }
      // Exactly one kind of commitment has to exist; with both or neither the quote's place is
      // undecided and nothing is prefilled.
      if (purchaseOrder == VARIANT_TRUE && subcontract != VARIANT_TRUE) {
        (void)PrefillProperty(CComBSTR(QStringLiteral("MaterialPriceAmount")), CComVariant(v));
      } else if (subcontract == VARIANT_TRUE && purchaseOrder != VARIANT_TRUE) {
        (void)PrefillProperty(CComBSTR(QStringLiteral("SubcontractPriceAmount")), CComVariant(v));
      }
    }
    return CalculateTotals();
  });
}

// ---------------------------------------------------------------------------
// User-override flags.

HRESULT CChangeEventDetail::ResetUserFlag(const QString& flag, bool amountsZero, bool setWhenNotZero) {
  // Clears a set flag once its amounts are all zero, and raises a clear one only when an amount is
  // nonzero and the caller allows it. In the remaining cases the flag is left alone. The write
  // uses the setter without events.
  const VARIANT_BOOL current = Stored<Flag>(*this, flag);
  if (amountsZero && current == VARIANT_TRUE) return PutBySetter(*this, flag, CComVariant(false));
  if (!amountsZero && current == VARIANT_FALSE && setWhenNotZero) {
    return PutBySetter(*this, flag, CComVariant(true));
  }
  return S_OK;
}

// Brings the override flags in line with the stored amounts after a put. On a time-and-material
// line with quantity 0 and cost 0, putting a price of 100 raises UserPrice and clears
// UserCostAmount if it was set.
HRESULT CChangeEventDetail::ResetUserFields(long costType, long changedKind) {
  // During a recalculation the totaller is suspended and the computed amounts are put back through
  // the same setters. Without this return they would be taken for typed amounts and raise the
  // flags.
  if (!totaller_ || TotallerSuspended()) return S_OK;
  const double quantity = AmountOf(*this, "Quantity");
  const EnumCEPricingMethodType pricing = PricingOf(*this);
  if (pricing == CE_PRICINGMETHODTYPE_TIMEANDMATERIAL) {
    HRESULT hr = ResetUserFlag(QStringLiteral("UserPrice"), IsZeroAmount(AmountOf(*this, "Price")) && IsZeroAmount(quantity),
                               changedKind == kChangedPrice);
    if (FAILED(hr)) return hr;
    return ResetUserFlag(QStringLiteral("UserCostAmount"), IsZeroAmount(AmountOf(*this, "CostAmount")) && IsZeroAmount(quantity),
                         changedKind == kChangedCost);
  }
  // With an unknown pricing method neither set of flags is touched.
  if (pricing != CE_PRICINGMETHODTYPE_LUMPSUM) return S_OK;
  for (const CostType& type : kCostTypes) {
    // put_LaborPriceAmount passes 2 and so reaches Labor alone, while put_Quantity passes 1 and
    // reaches all six.
    if (costType != kLumpSumCostTypeAll && costType != type.costType) continue;
    // Both the cost type's own quantity and the line's have to be zero, since CalculateLumpSum can
    // use either.
    const bool quantitiesZero = IsZeroAmount(AmountOf(*this, Named(type, "Quantity"))) && IsZeroAmount(quantity);
    HRESULT hr = ResetUserFlag(QStringLiteral("User") + Named(type, "PriceAmount"),
                               quantitiesZero && IsZeroAmount(AmountOf(*this, Named(type, "PriceAmount"))),
                               changedKind == kChangedPrice);
    if (FAILED(hr)) return hr;
    hr = ResetUserFlag(QStringLiteral("User") + Named(type, "CostAmount"),
                       quantitiesZero && IsZeroAmount(AmountOf(*this, Named(type, "CostAmount"))),
                       changedKind == kChangedCost);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// The line's amounts and its share of the totals.

double CChangeEventDetail::CalculateLumpSum(double lineQuantity, double typeQuantity, double lineRate, double typeRate) {
  // A cost type with neither a quantity nor a rate contributes nothing; otherwise the line's
  // values fill the missing one. With line quantity 10 and line rate 5, a type rate of 7 alone
  // gives 70.00, a type quantity of 3 alone gives 15.00, and neither gives 0 rather than 50.00.
  if (IsZeroAmount(typeQuantity) && IsZeroAmount(typeRate)) return 0.0;
  const double rate = typeRate == 0.0 ? lineRate : typeRate;
  const double quantity = typeQuantity == 0.0 ? lineQuantity : typeQuantity;
  return Round(rate * quantity, 2);
}

// Without a totaller, or when the question fails, the answer is false, so callers that need a
// totaller test for it separately.
bool CChangeEventDetail::TotallerSuspended() {
  VARIANT_BOOL suspended = VARIANT_FALSE;
  return totaller_ && SUCCEEDED(totaller_->IsSuspended(&suspended)) && suspended == VARIANT_TRUE;
}

// Called at the end of the amount setters. A detail without a totaller has nothing to recalculate
// and succeeds.
HRESULT CChangeEventDetail::CalculateTotals() {
  if (!totaller_) return S_OK;
  VARIANT_BOOL persisted = VARIANT_FALSE;
  HRESULT hr = IsPersisted(&persisted);
  if (FAILED(hr)) return hr;
  const bool setTotalsOwnRow = doTotalling_ == VARIANT_FALSE;
  // An unsaved row with doTotalling_ off computes its own amounts first, and the recalculation
  // below is then told so by its last argument.
  if (persisted != VARIANT_TRUE && setTotalsOwnRow) {
    CComBSTR jcJob;
    (void)StoredValue<Text>(*this, "JCJobID", &jcJob);
    CComQIPtr<ICETotals> totals(totaller_.p);
    if (!totals) return E_FAIL;
    // Skipped while suspended. This also stops the recursion, as UpdateTotals suspends the
    // totaller and then puts amounts whose setters come back here.
    if (!TotallerSuspended()) {
      ICETotals* given = totals;
      hr = UpdateTotals(jcJob, &given);
      if (FAILED(hr)) return hr;
    }
  }
  return RecalculateAfterMemberChange(totaller_, GetUnknown(), CETO_CHANGEEVENTDETAIL, setTotalsOwnRow ? 1 : 0);
}

namespace {

// Adds one line's price and cost to four running pairs. The CETT_CED_SUBTOTAL pair is the one a
// later subtotal line shows and sets back to zero, so the others keep running past it.
void AddToAccumulators(ICETotals* totals, double price, double cost) {
  for (const auto& [amountKind, costKind] :
       {std::pair{CETT_ACCUMULATOR_AMOUNT, CETT_ACCUMULATOR_COST}, std::pair{CETT_CED_SUBTOTAL_AMOUNT, CETT_CED_SUBTOTAL_COST},
        std::pair{CETT_CED_ACCUMULATOR_AMOUNT, CETT_CED_ACCUMULATOR_COST},
        std::pair{CETT_CEA_SUBTOTAL_AMOUNT, CETT_CEA_SUBTOTAL_COST}}) {
    (void)totals->IncrementTotal(amountKind, price);
    (void)totals->IncrementTotal(costKind, cost);
  }
}

// Suspends the totaller and opens every property for the length of one
// recalculation, and undoes both on every way out, so that neither the
// totals nor the read-only states can stay behind after a failure.
class RecalculationScope {
 public:
  // Uses the totaller without a null test, so the caller has to check it first, as UpdateTotals
  // does.
  RecalculationScope(CChangeEventDetail& detail, ICETotaller* totaller) : detail_(detail), totaller_(totaller) {
    (void)totaller_->Suspend(VARIANT_TRUE);
    detail_.SaveReadOnlyStateAndAllowWrite();
  }
  // The totaller is resumed before the read-only states go back.
  ~RecalculationScope() {
    (void)totaller_->Suspend(VARIANT_FALSE);
    detail_.RestoreReadOnlyState();
  }
  // A copy would resume the totaller and restore the states a second time, while the first scope
  // still needs them open.
  RecalculationScope(const RecalculationScope&) = delete;
  RecalculationScope& operator=(const RecalculationScope&) = delete;

 private:
  CChangeEventDetail& detail_;
  // Holds its own reference, so the totaller that was suspended is the one resumed even if the
  // detail is given another meanwhile.
  CComPtr<ICETotaller> totaller_;
};

}  // namespace

// Adds the line's share to the totals and writes the computed amounts back into the detail. An
// amount line adds its price and cost. A subtotal line adds nothing: after lines of 100 and 250 it
// shows 350 and clears that pair for the next one. Other detail types change nothing.
HRESULT CChangeEventDetail::UpdateTotals(BSTR jcJob, ICETotals** totals) {
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::UpdateTotals()", [&] {
    if (!totals || !*totals) return E_POINTER;
    // Tested before the scope is built, since the scope needs a totaller. A read-only detail is
    // passed over and the call still succeeds.
    if (!totaller_ || GetReadOnly()) return S_OK;
    RecalculationScope scope(*this, totaller_);
    const EnumDetailType type = Stored<DetailKind>(*this, QStringLiteral("DetailType"));
    if (type == DT_AMOUNT) {
      const EnumCEPricingMethodType pricing = PricingOf(*this);
      // The job is passed on only here, where a cost code may have to be looked up; the lump-sum
      // branch already knows its cost types.
      if (pricing == CE_PRICINGMETHODTYPE_TIMEANDMATERIAL) AddTimeAndMaterialTotals(*totals, jcJob);
      if (pricing == CE_PRICINGMETHODTYPE_LUMPSUM) AddLumpSumTotals(*totals);
    } else if (type == DT_SUBTOTAL) {
      // A subtotal line shows the amount lines since the one before it.
      double price = 0.0, cost = 0.0;
      (void)(*totals)->GetTotal(CETT_CED_SUBTOTAL_AMOUNT, &price);
      (void)(*totals)->GetTotal(CETT_CED_SUBTOTAL_COST, &cost);
      (void)PutThrough(*this, QStringLiteral("Price"), price);
      (void)PutThrough(*this, QStringLiteral("CostAmount"), cost);
      (void)(*totals)->SetTotal(CETT_CED_SUBTOTAL_AMOUNT, 0.0);
      (void)(*totals)->SetTotal(CETT_CED_SUBTOTAL_COST, 0.0);
    }
    return S_OK;
  });
}

// Takes the typed price and cost where the user flags are set and rate times quantity elsewhere,
// rounded to two decimals: 3 at 19.999 gives 60.00. The cost type that receives them is found
// through the line's category or cost code.
void CChangeEventDetail::AddTimeAndMaterialTotals(ICETotals* totals, BSTR jcJob) {
  const double quantity = AmountOf(*this, "Quantity");
  double price = FlagOf(*this, QStringLiteral("UserPrice")) ? AmountOf(*this, "Price")
                                                            : Round(AmountOf(*this, "UnitPrice") * quantity, 2);
  double cost = FlagOf(*this, QStringLiteral("UserCostAmount")) ? AmountOf(*this, "CostAmount")
                                                                : Round(AmountOf(*this, "UnitCost") * quantity, 2);
  AddToAccumulators(totals, price, cost);
  // Stays 0 when the lookup finds nothing. No table entry has that number, so the line then goes
  // into the accumulators but into no cost type's total.
  long jobCostType = 0;
  bool categories = false;
  (void)UsingCategories(&categories);
  // The category settles the cost type when categories are in use; otherwise the cost code does,
  // and that lookup needs the job as well.
  if (categories) {
    (void)CostTypeFromCategory(&jobCostType);
  } else {
    (void)CostTypeFromCostCode(&jobCostType, jcJob);
  }
  if (const CostType* type = CostTypeOfJobCost(jobCostType)) {
    if (FlagOf(*this, QStringLiteral("User") + Named(*type, "PriceAmount"))) price = AmountOf(*this, Named(*type, "PriceAmount"));
    (void)totals->IncrementTotal(type->amountTotal, price);
    if (FlagOf(*this, QStringLiteral("User") + Named(*type, "CostAmount"))) cost = AmountOf(*this, Named(*type, "CostAmount"));
    (void)totals->IncrementTotal(type->costTotal, cost);
  }
  (void)PutThrough(*this, QStringLiteral("Price"), price);
  (void)PutThrough(*this, QStringLiteral("CostAmount"), cost);
}

// Prices each cost type by itself and sums them into the line. With line quantity 10 and unit
// price 5, Labor with quantity 4 and no rate gives 20.00, Material with rate 8 and no quantity
// gives 80.00, and the untouched types give 0, so TotalAmount becomes 100.00.
void CChangeEventDetail::AddLumpSumTotals(ICETotals* totals) {
  const double quantity = AmountOf(*this, "Quantity");
  const double unitPrice = AmountOf(*this, "UnitPrice");
  const double unitCost = AmountOf(*this, "UnitCost");
  double priceSum = 0.0, costSum = 0.0;
  // Walks positions in kCostTypes, with Overhead (5) before Other (4).
  for (int at : kLumpSumOrder) {
    const CostType& type = kCostTypes[at];
    const double typeQuantity = AmountOf(*this, Named(type, "Quantity"));
    // A typed amount wins even if the rate and quantity would give another figure; it is then put
    // back unchanged.
    const double price = FlagOf(*this, QStringLiteral("User") + Named(type, "PriceAmount"))
                             ? AmountOf(*this, Named(type, "PriceAmount"))
                             : CalculateLumpSum(quantity, typeQuantity, unitPrice, AmountOf(*this, Named(type, "UnitPrice")));
    const double cost = FlagOf(*this, QStringLiteral("User") + Named(type, "CostAmount"))
                            ? AmountOf(*this, Named(type, "CostAmount"))
                            : CalculateLumpSum(quantity, typeQuantity, unitCost, AmountOf(*this, Named(type, "UnitCost")));
    (void)totals->IncrementTotal(type.amountTotal, price);
    (void)totals->IncrementTotal(type.costTotal, cost);
    priceSum += price;
    costSum += cost;
    (void)PutThrough(*this, Named(type, "PriceAmount"), price);
    (void)PutThrough(*this, Named(type, "CostAmount"), cost);
  }
  // The lump-sum kinds take the line's whole price and cost, as its totals do.
  (void)totals->IncrementTotal(CETT_CED_LUMP_SUM_PRICE, priceSum);
  (void)totals->IncrementTotal(CETT_CED_LUMP_SUM_COST, costSum);
  // Called once with the sums, after the loop, so the running pairs count the whole line a single
  // time.
  AddToAccumulators(totals, priceSum, costSum);
  (void)PutThrough(*this, QStringLiteral("TotalAmount"), priceSum);
  (void)PutThrough(*this, QStringLiteral("TotalCost"), costSum);
}

// ---------------------------------------------------------------------------
// The detail's hold on the totaller and its read-only states.

HRESULT CChangeEventDetail::SetTotaller(ICETotaller* totaller) {
  // Passing null detaches the detail: CalculateTotals and UpdateTotals then succeed without doing
  // anything, and ResetUserFields leaves the flags alone.
  totaller_ = totaller;
  return S_OK;
}

// The carried properties are switched back silently.
void CChangeEventDetail::SaveReadOnlyStateAndAllowWrite() {
  // Carried properties are left out by the first function, so their states are neither saved nor
  // opened here; the second gives the order of names the saved states are kept in.
  savedReadOnlyStates_.SaveAndAllowWrite(
      DomainProperties(), [](QStringView name) { return !IsCarriedProperty(name.toString()); },
      [](QStringView left, QStringView right) { return left.compare(right) < 0; });
}

void CChangeEventDetail::RestoreReadOnlyState() {
  // Each state goes back through UpdateReadOnlyStatus, and a property that fails does not keep the
  // rest from being restored.
  savedReadOnlyStates_.Restore([this](BSTR name, bool readOnly) { (void)UpdateReadOnlyStatus(name, readOnly); });
}

// Only amount lines count as transaction rows; a subtotal line does not.
bool CChangeEventDetail::_IsTransactionRow() {
  return Stored<DetailKind>(*this, QStringLiteral("DetailType")) == DT_AMOUNT;
}

// ---------------------------------------------------------------------------
// Whether price or cost data exists.

namespace {

// Stops at the first nonzero amount. A property that cannot be read counts as zero, because
// AmountOf is lenient, so a misspelt name would go unnoticed.
HRESULT AnyNonZero(CChangeEventDetail& detail, VARIANT_BOOL* exist, std::initializer_list<const char*> names) {
  if (!exist) return E_FAIL;
  *exist = VARIANT_FALSE;
  for (const char* name : names) {
    if (!IsZeroAmount(AmountOf(detail, name))) {
      *exist = VARIANT_TRUE;
      break;
    }
  }
  return S_OK;
}

}  // namespace

// A price counts under any pricing method, but a quote only under time and material, where the
// prefill turns it into the cost.
HRESULT CChangeEventDetail::DoesTMPriceDataExist(VARIANT_BOOL* exist) {
  if (!exist) return E_FAIL;
  *exist = VARIANT_FALSE;
  if (!IsZeroAmount(AmountOf(*this, "Price")) ||
      (PricingOf(*this) == CE_PRICINGMETHODTYPE_TIMEANDMATERIAL && !IsZeroAmount(AmountOf(*this, "QuoteAmount")))) {
    *exist = VARIANT_TRUE;
  }
  return S_OK;
}
HRESULT CChangeEventDetail::DoesTMCostDataExist(VARIANT_BOOL* exist) { return AnyNonZero(*this, exist, {"CostAmount"}); }
HRESULT CChangeEventDetail::DoesTMUnitPriceDataExist(VARIANT_BOOL* exist) {
  return AnyNonZero(*this, exist, {"UnitPrice"});
}
HRESULT CChangeEventDetail::DoesTMUnitCostDataExist(VARIANT_BOOL* exist) { return AnyNonZero(*this, exist, {"UnitCost"}); }

// The six price amounts are asked first. If they are all zero, a quote counts as price data only
// when it can be routed, by the same rule of one kind of commitment that the estimate prefill
// follows.
HRESULT CChangeEventDetail::DoesLSPriceDataExist(VARIANT_BOOL* exist) {
  if (!exist) return E_FAIL;
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::DoesPriceDataExist()", [&] {
    ThrowIfFailed(AnyNonZero(*this, exist,
                             {"LaborPriceAmount", "SubcontractPriceAmount", "MaterialPriceAmount", "OtherPriceAmount",
                              "EquipmentPriceAmount", "OverheadPriceAmount"}));
    // A price amount settles the answer and saves the commitment lookup.
    if (*exist == VARIANT_TRUE) return S_OK;
    if (PricingOf(*this) != CE_PRICINGMETHODTYPE_LUMPSUM || AmountOf(*this, "QuoteAmount") == 0.0) return S_OK;
    VARIANT_BOOL purchaseOrder = VARIANT_FALSE;
    VARIANT_BOOL subcontract = VARIANT_FALSE;
    (void)DoesJobHavePOorSubcontract(&purchaseOrder, &subcontract);
    // True when the two answers differ: purchase orders alone or a subcontract alone give the
    // quote a place, both or neither do not.
    const bool onlyOne = (purchaseOrder == VARIANT_TRUE) != (subcontract == VARIANT_TRUE);
    *exist = onlyOne ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}
HRESULT CChangeEventDetail::DoesLSCostDataExist(VARIANT_BOOL* exist) {
  return AnyNonZero(*this, exist,
                    {"LaborCostAmount", "SubcontractCostAmount", "MaterialCostAmount", "OtherCostAmount",
                     "EquipmentCostAmount", "OverheadCostAmount"});
}
HRESULT CChangeEventDetail::DoesLSUnitPriceDataExist(VARIANT_BOOL* exist) {
  return AnyNonZero(*this, exist,
                    {"LaborUnitPrice", "SubcontractUnitPrice", "MaterialUnitPrice", "OtherUnitPrice",
                     "EquipmentUnitPrice", "OverheadUnitPrice"});
}
HRESULT CChangeEventDetail::DoesLSUnitCostDataExist(VARIANT_BOOL* exist) {
  return AnyNonZero(*this, exist,
                    {"LaborUnitCost", "SubcontractUnitCost", "MaterialUnitCost", "OtherUnitCost", "EquipmentUnitCost",
                     "OverheadUnitCost"});
}

// The interface's form of _IsTransactionRow; a null pointer is reported as E_FAIL instead of being
// written through.
HRESULT CChangeEventDetail::IsTransactionRow(VARIANT_BOOL* row) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsTransactionRow()";
  if (!row) return ReportMiddleLayerError<IChangeEventDetail>(E_FAIL, vyMiddleLayerMessage::kBadMemorySetArgument, kMethod);
  *row = _IsTransactionRow() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
