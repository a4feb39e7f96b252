// The IAddon property accessors.  Every getter runs the read check and
// copies the typed value out; the plain setters run the pre-put check and
// store the value marked changed.  The setters of amounts, bases and codes
// also keep the totals current and record transaction rows (AddonTotals.cpp).
#include "business/addons/Addon.h"

#include "business/changeevents/PlainAccessors.h"
#include "suite/CostrailLookups.h"

namespace {

using namespace changeevents::policies;
using AddonKind = Enum_DomainPropertyPolicies<EnumAddonType>;

// The six cost-type choices of a percentage line, in the order a cumulative
// line locks them.
constexpr const char* kPercentageCostTypes[] = {"Labor", "Material", "Equipment", "Subcontract", "Other", "Overhead"};

}  // namespace

using changeevents::PlainGet;
using changeevents::PlainPut;

#define ADDON_PROPERTY(Name, CType, Policy, Dispid) \
  HRESULT CAddon::get_##Name(CType* v) { return PlainGet<Policy>(*this, #Name, v); }
#include "business/addons/AddonProperties.inc"
#undef ADDON_PROPERTY

#define ADDON_PLAIN_SETTER(Name, CType, Policy) \
  HRESULT CAddon::put_##Name(CType v) { return PlainPut<Policy>(*this, #Name, v); }
ADDON_PLAIN_SETTER(ID, LONG, Long)
ADDON_PLAIN_SETTER(ChangeEventID, LONG, Long)
ADDON_PLAIN_SETTER(Sequence, double, Amount)
ADDON_PLAIN_SETTER(Contract, BSTR, Text)
ADDON_PLAIN_SETTER(JCJobID, BSTR, Text)
ADDON_PLAIN_SETTER(UserBase, VARIANT_BOOL, Flag)
ADDON_PLAIN_SETTER(UserCostBase, VARIANT_BOOL, Flag)
ADDON_PLAIN_SETTER(UserPrice, VARIANT_BOOL, Flag)
ADDON_PLAIN_SETTER(UserCostAmount, VARIANT_BOOL, Flag)
#undef ADDON_PLAIN_SETTER

// Bases, percentages and cost-type choices: stored, then the totals.
#define ADDON_RECALCULATED_SETTER(Name, CType, Policy)                   \
  HRESULT CAddon::put_##Name(CType v) {                                  \
    const HRESULT hr = PlainPut<Policy>(*this, #Name, v);                \
    return FAILED(hr) ? hr : CalculateTotals();                          \
  }
ADDON_RECALCULATED_SETTER(Base, double, Amount)
ADDON_RECALCULATED_SETTER(CostBase, double, Amount)
ADDON_RECALCULATED_SETTER(Percentage, double, Amount)
ADDON_RECALCULATED_SETTER(CostPercentage, double, Amount)
ADDON_RECALCULATED_SETTER(Labor, VARIANT_BOOL, Flag)
ADDON_RECALCULATED_SETTER(Material, VARIANT_BOOL, Flag)
ADDON_RECALCULATED_SETTER(Equipment, VARIANT_BOOL, Flag)
ADDON_RECALCULATED_SETTER(Subcontract, VARIANT_BOOL, Flag)
ADDON_RECALCULATED_SETTER(Other, VARIANT_BOOL, Flag)
ADDON_RECALCULATED_SETTER(Overhead, VARIANT_BOOL, Flag)
#undef ADDON_RECALCULATED_SETTER

// A cumulative line takes the running total as its base, so its cost-type
// choices are cleared and locked; a line that is not cumulative opens them.
HRESULT CAddon::put_Cumulate(VARIANT_BOOL v) {
  static constexpr char kMethod[] = "CAddon::put_Cumulate()";
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    ThrowIfFailed(PlainPut<Flag>(*this, "Cumulate", v));
    for (const char* name : kPercentageCostTypes) {
      if (v == VARIANT_TRUE) {
        CComVariant cleared;
        cleared.vt = VT_I2;
        cleared.iVal = 0;
        (void)Announce(name, cleared);
        (void)AnnounceReadOnly(name, true);
      } else {
        (void)AnnounceReadOnly(name, false);
      }
    }
    return CalculateTotals();
  });
}

HRESULT CAddon::put_QZJobID(LONG v) {
  const HRESULT hr = PlainPut<Long>(*this, "QZJobID", v);
  return FAILED(hr) ? hr : PrefillJCJobID();
}

// The job-cost job of the project job, when the job is known.
HRESULT CAddon::PrefillJCJobID() {
  LONG job = 0;
  if (FAILED(changeevents::StoredValue<Long>(*this, "QZJobID", &job)) || job < 1) return S_OK;
  CComPtr<IUnknown> jobObject;
  HRESULT hr = GetJobObject(&jobObject);
  if (FAILED(hr) || !jobObject) return hr;
  CComQIPtr<Costrail::IJCJob> typed(jobObject.p);
  if (!typed) return S_OK;
  CComBSTR jcJob;
  if (SUCCEEDED(typed->get_JobID(&jcJob))) PutSilently("JCJobID", CComVariant(jcJob));
  return S_OK;
}

// Setting the type re-shapes the line: which fields its type opens and
// which it clears and locks.
HRESULT CAddon::put_AddonType(EnumAddonType v) {
  static constexpr char kMethod[] = "CAddon::put_AddonType()";
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    if (v != AT_PERCENTAGE && v != AT_AMOUNT && v != AT_SUBTOTAL) {
      return ReportError<IAddon>(E_FAIL, QStringLiteral("CAddon::put_AddonType() - Unexpected add-on type."), kMethod);
    }
    (void)ShapeForType(v);
    (void)BeforePropertyPut(CComBSTR(QStringLiteral("AddonType")), CComVariant(static_cast<LONG>(v)));
    PutSilently("AddonType", CComVariant(static_cast<LONG>(v)));
    return CalculateTotals();
  });
}
