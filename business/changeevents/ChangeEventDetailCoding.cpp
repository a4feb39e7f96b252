// A detail's job-cost coding: the setters of its cost code, category and
// extra; the one gate (PrefillProperty) through which values are filled in;
// the units of measure and default categories taken from job cost; and the
// job-cost cost type that a category or cost code stands for.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/DetailAmounts.h"
#include "business/changeevents/JobCostKeys.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MethodGuard.h"
#include "com/runtime.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/utils/keyvalues.h"
#include "suite/CostrailLookups.h"
#include "suite/jobcostdata/store.h"
#include "suite/QZSettings.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"

#include <cmath>

namespace {

using namespace changeevents::policies;
using changeevents::LoadByKey;
using changeevents::MakeKey;
using changeevents::StoredValue;

// A job index below this names no job.
constexpr long kFirstJobIndex = 1;

// The result of the read is dropped, so a property that can't be read looks the same to the
// callers as an empty one, as long as the read wrote nothing.
CComBSTR StoredBstr(CChangeEventDetail& detail, const char* name) {
  CComBSTR value;
  (void)StoredValue<Text>(detail, name, &value);
  return value;
}

const CComBSTR kEmptyText(QStringLiteral(""));

// SysStringLen gives 0 for a null BSTR as well as for a zero-length one, so the callers need no
// null test of their own.
bool IsEmpty(const BSTR text) { return SysStringLen(text) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// The coding setters; the cost-type categories take the same steps.

HRESULT CChangeEventDetail::put_CostCode(BSTR v) {
  // The true asks PutCoding to look up the descriptions again once a different cost code is
  // stored; the other three setters pass false.
  return PutCoding("CostCode", v, true, TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL);
}
HRESULT CChangeEventDetail::put_Category(BSTR v) {
  // A category is recorded under the time-and-material group, while the other three codings are
  // recorded under all groups.
  return PutCoding("Category", v, false, TRAN_PROPTYPE_CATEGORY, TRAN_GROUPTYPE_TIME_MAT);
}
HRESULT CChangeEventDetail::put_Extra(BSTR v) {
  return PutCoding("Extra", v, false, TRAN_PROPTYPE_EXTRA, TRAN_GROUPTYPE_ALL);
}
// A new contract item may fix the unit price (ChangeEventDetailContractItem.cpp).
HRESULT CChangeEventDetail::put_ContractItem(BSTR v) {
  return PutCoding("ContractItem", v, false, TRAN_PROPTYPE_CONTRACT_ITEM, TRAN_GROUPTYPE_ALL);
}

// The job-cost coding is recorded also when unchanged, unless both values
// are empty.
HRESULT CChangeEventDetail::PutCoding(const char* name, BSTR value, bool lookUpCostCode,
                                      EnumTransactionPropertyType recorded, EnumTransactionGroupType group) {
  // The name is held in a local because constData() points into it, and the pointer has to stay
  // valid for the whole RunReported call.
  const QByteArray method = QByteArrayLiteral("CChangeEventDetail::put_") + name + QByteArrayLiteral("()");
  return RunReported<CChangeEventDetail, IChangeEventDetail>(method.constData(), [&] {
    // The checks, descriptions, unit and totals of the new coding look up
    // the same cost code and category.
    const vysuite::jc::LookupScope lookups;
    const CComBSTR key(QString::fromLatin1(name));
    // The cast gives null both when there is no such property and when the property holds
    // something other than text, so one test covers both.
    auto* typed = dynamic_cast<CDomainProperty<Text>*>(GetDomainProperty(key));
    if (!typed) return E_UNEXPECTED;
    CComBSTR old;
    (void)typed->GetTypedValue(&old);
    const CComBSTR proposed(value);
    // The old text is compared before anything is stored. Everything below depends on this flag,
    // as typed holds the new value after PutTypedValue and the comparison could not be made then.
    const bool changed = !(old == proposed);
    if (changed) {
      // The check comes before the record and the store, so a refused value leaves neither a
      // transaction nor a changed property behind.
      const HRESULT hr = BeforePropertyPut(key, CComVariant(proposed));
      if (FAILED(hr)) return hr;
    }
    // With old "A" and new "A" a transaction is recorded but nothing is stored; with "A" and then
    // empty it is recorded and stored; with both empty neither happens. A failure to record
    // returns before the store, so the old value stays.
    if (old.Length() != 0 || proposed.Length() != 0) {
      const HRESULT hr = RecordTransaction(recorded, group, CComVariant(old), CComVariant(proposed));
      if (FAILED(hr)) return hr;
    }
    if (changed) {
      ThrowIfFailed(typed->PutTypedValue(proposed, true));
      if (lookUpCostCode) ThrowIfFailed(LookUpCostCodeDescriptions(proposed));
    }
    // The extra and the contract item change nothing that the totals hold;
    // a new contract item may fix the unit price, which recalculates.
    if (qstrcmp(name, "ContractItem") == 0) {
      // The result is ignored on purpose of the flow here: the contract item is already stored and
      // stays so whether or not a unit price could be filled in.
      if (changed) (void)PrefillFromUnitPriceContractItem(CComVariant(proposed));
      return S_OK;
    }
    // The cost code and the categories recalculate even when the value is unchanged, and a failing
    // recalculation becomes the setter's result although the value is stored by then.
    return qstrcmp(name, "Extra") == 0 ? S_OK : CalculateTotals();
  });
}

// The cost code's description (for an empty description) and production-unit
// description, from the job's cost code or else the standard cost code.
HRESULT CChangeEventDetail::LookUpCostCodeDescriptions(BSTR costCode) {
  // The stored description decides at the end whether the one found may be used. Both lookups
  // collect into locals first, so the detail is not touched until the better source is known.
  const CComBSTR keptDescription = StoredBstr(*this, "Description");
  CComBSTR description, productionUnits;
  CComPtr<IUnknown> job;
  // Having no job is no error: the block is skipped and the standard cost code below supplies the
  // texts.
  if (SUCCEEDED(GetJobObject(&job)) && job) {
    CComQIPtr<Costrail::IJCJob> jcJob(job.p);
    CComBSTR jobNumber;
    if (jcJob) (void)jcJob->get_JobID(&jobNumber);
    CComPtr<IUnknown> code;
    HRESULT hr = CreateObjectByProgId(Costrail::kJCCostCodeProgId, &code);
    if (FAILED(hr)) return hr;
    CComVariant key;
    const CComBSTR extra = StoredBstr(*this, "Extra");
    hr = MakeKey({{L"JobID", jobNumber}, {L"ExtraID", extra}, {L"CostCodeID", costCode}}, &key);
    if (FAILED(hr)) return hr;
    // Only S_OK counts as loaded. Any other result, a failure included, leaves both texts null and
    // lets the standard cost code answer.
    if (LoadByKey(code, key) == S_OK) {
      CComQIPtr<Costrail::IJCCostCode> loaded(code.p);
      (void)loaded->get_Description(&description);
      (void)loaded->get_ProductionUnits(&productionUnits);
    }
  }
  // The test is on the description alone. If the job's code has the unit "CY" but no description,
  // and the standard code loads with "EA", then "EA" wins; if the standard code does not load,
  // "CY" stays.
  if (IsEmpty(description)) {
    CComPtr<IUnknown> code;
    HRESULT hr = CreateObjectByProgId(Costrail::kJCSTDCostCodeProgId, &code);
    if (FAILED(hr)) return hr;
    CComVariant key;
    hr = MakeKey({{L"STDCostCodeID", costCode}}, &key);
    if (FAILED(hr)) return hr;
    if (LoadByKey(code, key) == S_OK) {
      CComQIPtr<Costrail::IJCSTDCostCode> loaded(code.p);
      // The getters write a new string through the raw pointer, so what the job's code left in
      // these two must be freed first or it would leak.
      description.Empty();
      productionUnits.Empty();
      (void)loaded->get_Description(&description);
      (void)loaded->get_ProductionUnits(&productionUnits);
    }
  }
  // A description already on the line is kept. The production-unit description below has no such
  // test: it follows the cost code and is cleared when neither source gives one.
  if (!IsEmpty(description) && IsEmpty(keptDescription)) {
    (void)PrefillProperty(CComBSTR(QStringLiteral("Description")), CComVariant(description));
  }
  (void)PrefillProperty(CComBSTR(QStringLiteral("ProductionUnitDescription")),
                        CComVariant(productionUnits ? productionUnits : kEmptyText));
  return S_OK;
}

// Success with a null object is turned into E_FAIL, so callers can use the object after a FAILED
// test alone. The target must be null on entry, as it is checked after the call.
HRESULT CChangeEventDetail::CreateObjectByProgId(const char* progId, IUnknown** made) {
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return E_FAIL;
  const HRESULT hr = factory->CreateObjectByName(CComBSTR(QString::fromLatin1(progId)), made);
  if (FAILED(hr)) return hr;
  return *made ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------------------
// The one gate through which values are filled in.

HRESULT CChangeEventDetail::PrefillIfEmpty(const char* name, const VARIANT& value) {
  // A refused update is not passed on: the caller gets S_OK whether the value was stored, was
  // refused or was not needed.
  if (!IsEmpty(StoredBstr(*this, name))) return S_OK;
  (void)UpdateValue(CComBSTR(QString::fromLatin1(name)), value);
  return S_OK;
}

// An amount filled only while it is zero, marked as typed by the user so
// that the recalculation keeps it.
HRESULT CChangeEventDetail::PrefillUserAmount(const char* name, const char* flag, const VARIANT& value) {
  double current = 0.0;
  (void)StoredValue<Amount>(*this, name, &current);
  // The flag is set before the amount, so that a recalculation set off by storing the amount would
  // already find it marked. An amount that can't be read stays 0.0 here and counts as unfilled.
  if (!changeevents::IsZeroAmount(current)) return S_OK;
  (void)UpdateValue(CComBSTR(QString::fromLatin1(flag)), CComVariant(static_cast<short>(VARIANT_TRUE)));
  (void)UpdateValue(CComBSTR(QString::fromLatin1(name)), value);
  return S_OK;
}

// Picks the rule for filling by the exact, case-sensitive property name. A name with no branch is
// ignored with S_OK, so a new property needs a branch here before it can be filled through this
// method. Most branches also swallow a refusal; the cost-type categories are the exception.
HRESULT CChangeEventDetail::PrefillProperty(BSTR name, VARIANT value) {
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::PrefillProperty()", [&]() -> HRESULT {
    EnumDetailType type = DT_UNKNOWN;
    (void)StoredValue<DetailKind>(*this, "DetailType", &type);
    // A subtotal line takes no filled-in values at all, and the caller sees success.
    if (type == DT_SUBTOTAL) return S_OK;
    const QString property = CComBSTR(name).ToQString();
    const CComBSTR key(name);
    const CComVariant given(value);
    const auto is = [&](const char* candidate) { return property == QLatin1String(candidate); };
    if (is("QZJobID")) {
      LONG job = 0;
      (void)StoredValue<Long>(*this, "QZJobID", &job);
      const CComVariant stored(job);
      if (!(given == static_cast<const VARIANT&>(stored))) (void)UpdateValue(key, given);
    } else if (is("JCJobID") || is("ProductionUnitDescription")) {
      // These two follow their source, so a differing value replaces what is stored. The
      // comparison is made on text, so a number 12 equals a stored "12"; the update itself hands
      // on the value as it was given.
      CComVariant current(StoredBstr(*this, property.toLatin1().constData()));
      CComVariant asText(given);
      (void)asText.ChangeType(VT_BSTR);
      if (!(CComBSTR(current.bstrVal) == CComBSTR(asText.bstrVal))) (void)UpdateValue(key, given);
    } else if (is("Contract")) {
      const CComBSTR current = StoredBstr(*this, "Contract");
      CComVariant asText(given);
      (void)asText.ChangeType(VT_BSTR);
      const bool same = CComBSTR(asText.bstrVal) == current;
      // Stored "100" and given "100" does nothing. Stored "100" and given "200" clears the
      // contract item first, since it belonged to the old contract, and then puts "200". With no
      // contract stored there is no item to clear, and the contract is put even if the given one
      // is empty too.
      if (!(same && !IsEmpty(current))) {
        if (!IsEmpty(current)) (void)UpdateValue(CComBSTR(QStringLiteral("ContractItem")), CComVariant(kEmptyText));
        (void)put_Contract(asText.bstrVal);
        (void)ResetContractItemReadOnlyStatus();
      }
    } else if (is("ContractItem")) {
      // A contract item already chosen is kept, and its read-only status is worked out again only
      // after a fill.
      if (IsEmpty(StoredBstr(*this, "ContractItem"))) {
        (void)UpdateValue(key, given);
        (void)ResetContractItemReadOnlyStatus();
      }
    } else if (is("Extra") || is("Description") || is("UnitOfMeasure")) {
      return PrefillIfEmpty(property.toLatin1().constData(), given);
    } else if (is("Price")) {
      return PrefillUserAmount("Price", "UserPrice", given);
    } else if (is("HaveEstimatesBeenSent") || is("HasRevenueBeenSent")) {
      // A read-only flag is left alone, and so is a value that does not convert to a boolean. The
      // rest goes through the carried setters rather than UpdateValue, which store it without
      // marking the detail changed.
      CDomainPropertyBase* flag = GetDomainProperty(key);
      CComVariant asFlag(given);
      if (flag && !flag->IsReadOnly() && SUCCEEDED(asFlag.ChangeType(VT_BOOL))) {
        (void)(is("HaveEstimatesBeenSent") ? put_HaveEstimatesBeenSent(asFlag.boolVal)
                                           : put_HasRevenueBeenSent(asFlag.boolVal));
      }
    } else if (is("PricingMethod")) {
      // A value that does not convert to a long is skipped, so the previous pricing method stays;
      // the setter's own refusal is ignored as well.
      CComVariant asLong(given);
      if (SUCCEEDED(asLong.ChangeType(VT_I4))) (void)put_PricingMethod(static_cast<EnumCEPricingMethodType>(asLong.lVal));
    } else if (is("CEStatus")) {
      // The contract item's read-only status is reset after the new status is stored, and also
      // when the given value could not be converted.
      CComVariant asLong(given);
      if (SUCCEEDED(asLong.ChangeType(VT_I4))) (void)put_CEStatus(static_cast<EnumCEStatusType>(asLong.lVal));
      (void)ResetContractItemReadOnlyStatus();
    } else if (is("MaterialPriceAmount")) {
      return PrefillUserAmount("MaterialPriceAmount", "UserMaterialPriceAmount", given);
    } else if (is("SubcontractPriceAmount")) {
      return PrefillUserAmount("SubcontractPriceAmount", "UserSubcontractPriceAmount", given);
    } else if (is("LaborCategory") || is("MaterialCategory") || is("EquipmentCategory") || is("SubcontractCategory") ||
               is("OverheadCategory") || is("OtherCategory")) {
      // Unlike the other fills, this one returns what UpdateValue says. _PrefillCostTypeCategory
      // relies on that failure to add the category to the job and try again.
      if (IsEmpty(StoredBstr(*this, property.toLatin1().constData()))) return UpdateValue(key, given);
    }
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// Fills from job cost.

HRESULT CChangeEventDetail::PrefillJCJobID() {
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::PrefillJCJobID()", [&] {
    LONG job = 0;
    (void)StoredValue<Long>(*this, "QZJobID", &job);
    // A line without a job keeps its job-cost number as it is; so does one whose job can't be
    // found or is no job-cost job. All three count as success.
    if (job < kFirstJobIndex) return S_OK;
    CComPtr<IUnknown> found;
    if (FAILED(GetJobObject(&found)) || !found) return S_OK;
    CComQIPtr<Costrail::IJCJob> jcJob(found.p);
    if (!jcJob) return S_OK;
    CComBSTR number;
    const HRESULT hr = jcJob->get_JobID(&number);
    if (FAILED(hr)) return hr;
    auto* typed = dynamic_cast<CDomainProperty<Text>*>(GetDomainProperty(CComBSTR(QStringLiteral("JCJobID"))));
    // The number is stored directly and not through PrefillProperty, so neither the subtotal test
    // nor the comparison with the stored number applies here.
    return typed ? typed->PutTypedValue(number, true) : E_UNEXPECTED;
  });
}

// Creates the two job-cost objects that the lookups below load again and again. Later calls return
// at once.
HRESULT CChangeEventDetail::InitializeJC() {
  if (jobCostReady_) return S_OK;
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return E_FAIL;
  CComPtr<IUnknown> category, code;
  HRESULT hr = factory->CreateObject(Costrail::CLSID_JCSTDCategory, IIDOf<Costrail::IJCSTDCategory>,
                                     reinterpret_cast<void**>(&category));
  if (FAILED(hr)) return hr;
  hr = factory->CreateObject(Costrail::CLSID_JCCostCode, IIDOf<Costrail::IJCCostCode>, reinterpret_cast<void**>(&code));
  if (FAILED(hr)) return hr;
  if (!category || !code) return E_FAIL;
  // The members are set only when both objects exist. After a failure they stay untouched and
  // jobCostReady_ stays false, so the next call tries again from the start.
  standardCategory_ = category;
  costCodeObject_ = code;
  jobCostReady_ = true;
  return S_OK;
}

// Loads the detail's one shared cost code object with the given job and code and the detail's own
// extra. A later call loads the same object anew, so read what you need from the result before
// looking up another code.
HRESULT CChangeEventDetail::LoadJobCostCode(BSTR jcJob, BSTR costCode, IUnknown** loaded) {
  HRESULT hr = InitializeJC();
  if (FAILED(hr)) return hr;
  CComVariant key;
  const CComBSTR extra = StoredBstr(*this, "Extra");
  hr = MakeKey({{L"JobID", jcJob}, {L"ExtraID", extra}, {L"CostCodeID", costCode}}, &key);
  if (FAILED(hr)) return hr;
  hr = LoadByKey(costCodeObject_, key);
  // The temporary pointer adds a reference and Detach hands it to the caller, who must release it;
  // the member keeps its own. Without S_OK the target is not written.
  if (hr == S_OK) *loaded = CComPtr<IUnknown>(costCodeObject_).Detach();
  return hr;
}

// Works like LoadJobCostCode, on the shared standard category: the caller gets an added reference
// to that one object, and its contents last only until the next load.
HRESULT CChangeEventDetail::LoadStandardCategory(BSTR category, IUnknown** loaded) {
  HRESULT hr = InitializeJC();
  if (FAILED(hr)) return hr;
  CComVariant key;
  hr = MakeKey({{L"STDCategoryID", category}}, &key);
  if (FAILED(hr)) return hr;
  hr = LoadByKey(standardCategory_, key);
  if (hr == S_OK) *loaded = CComPtr<IUnknown>(standardCategory_).Detach();
  return hr;
}

namespace {

// The unit of measure of a loaded standard category or job cost code.
HRESULT UnitOf(IUnknown* loaded, BSTR* unit) {
  // The interface found decides which getter is called, so callers need not say what they loaded.
  // An object with neither interface, or none at all, gives E_NOINTERFACE.
  if (CComQIPtr<Costrail::IJCSTDCategory> category{loaded}) return category->get_UnitOfMeasure(unit);
  if (CComQIPtr<Costrail::IJCCostCode> code{loaded}) return code->get_UnitOfMeasure(unit);
  return E_NOINTERFACE;
}

}  // namespace

// The unit of measure that job cost gives: the standard category's when
// categories are in use, else the job cost code's.  S_FALSE when there is
// nothing to look up or nothing loads.
HRESULT CChangeEventDetail::LookUpUnitOfMeasure(bool categories, BSTR category, CComBSTR& unit) {
  CComPtr<IUnknown> loaded;
  HRESULT hr = S_FALSE;
  if (categories) {
    // An empty key is answered before any load, and S_FALSE lets the callers tell "nothing to look
    // up" from a failure.
    if (IsEmpty(category)) return S_FALSE;
    hr = LoadStandardCategory(category, &loaded);
  } else {
    const CComBSTR costCode = StoredBstr(*this, "CostCode");
    if (IsEmpty(costCode)) return S_FALSE;
    hr = LoadJobCostCode(StoredBstr(*this, "JCJobID"), costCode, &loaded);
  }
  if (hr != S_OK) return hr;
  // The getter writes straight into the string's raw pointer, so unit must come in empty or its
  // old text would leak.
  return UnitOf(loaded, &unit.m_str);
}

// The unit of a time-and-material line: its category's when categories are
// used, else its cost code's.
HRESULT CChangeEventDetail::PrefillUnitOfMeasure() {
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::PrefillUnitOfMeasure()", [&] {
    // The job-cost objects are created before the pricing method is looked at, so a failure to
    // create them is returned for lines of other pricing methods too.
    HRESULT hr = InitializeJC();
    if (FAILED(hr)) return hr;
    EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
    (void)StoredValue<Pricing>(*this, "PricingMethod", &pricing);
    if (pricing != CE_PRICINGMETHODTYPE_TIMEANDMATERIAL) return S_OK;
    bool categories = false;
    (void)UsingCategories(&categories);
    CComBSTR unit;
    hr = LookUpUnitOfMeasure(categories, categories ? StoredBstr(*this, "Category") : CComBSTR(), unit);
    // S_FALSE, nothing found, becomes S_OK and leaves the unit alone.
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    // PrefillProperty fills the unit only while it is empty, so a unit already on the line
    // survives.
    return PrefillProperty(CComBSTR(QStringLiteral("UnitOfMeasure")), CComVariant(unit ? unit : kEmptyText));
  });
}

HRESULT CChangeEventDetail::_CostTypeCategoryPropertyFromCostType(long costTypeIndex, QString* name) {
  static const char* const kNames[] = {"LaborCategory", "MaterialCategory", "EquipmentCategory",
                                       "SubcontractCategory", "OtherCategory", "OverheadCategory"};
  // The index counts from 1 while the table counts from 0: 1 gives LaborCategory, 5 OtherCategory
  // and 6 OverheadCategory. The order must match the table in _CostTypeUOMPropertyFromCostType,
  // because the unit fill uses one index for both.
  if (costTypeIndex < 1 || costTypeIndex > 6) return E_FAIL;
  *name = QString::fromLatin1(kNames[costTypeIndex - 1]);
  return S_OK;
}

HRESULT CChangeEventDetail::_CostTypeUOMPropertyFromCostType(long costTypeIndex, QString* name) {
  static const char* const kNames[] = {"LaborUnitOfMeasure", "MaterialUnitOfMeasure", "EquipmentUnitOfMeasure",
                                       "SubcontractUnitOfMeasure", "OtherUnitOfMeasure", "OverheadUnitOfMeasure"};
  if (costTypeIndex < 1 || costTypeIndex > 6) return E_FAIL;
  *name = QString::fromLatin1(kNames[costTypeIndex - 1]);
  return S_OK;
}

namespace {

// A property's text and whether it is read-only; E_FAIL for a value that is
// no text.
HRESULT TextAndLock(CChangeEventDetail& detail, const QString& name, CComBSTR& text, bool* readOnly) {
  // On a failure neither output is written, so callers must return before using them.
  VARIANT_BOOL locked = VARIANT_FALSE;
  CComVariant value;
  const HRESULT hr = detail.GetProperty(CComBSTR(name), &locked, &value);
  if (FAILED(hr)) return hr;
  if (value.vt != VT_BSTR) return E_FAIL;
  text = value.bstrVal;
  *readOnly = locked == VARIANT_TRUE;
  return S_OK;
}

}  // namespace

// Fills one cost type's category from the default in the settings. It does so only when categories
// are in use and the property is empty and not read-only; the settings are not loaded before these
// tests pass.
HRESULT CChangeEventDetail::_PrefillCostTypeCategory(long costTypeIndex) {
  static constexpr char kMethod[] = "CChangeEventDetail::_PrefillCostTypeCategory()";
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    bool categories = false;
    (void)UsingCategories(&categories);
    if (!categories) return S_OK;
    QString name;
    HRESULT hr = _CostTypeCategoryPropertyFromCostType(costTypeIndex, &name);
    if (FAILED(hr)) return hr;
    CComBSTR current;
    bool readOnly = false;
    hr = TextAndLock(*this, name, current, &readOnly);
    if (FAILED(hr)) return hr;
    if (readOnly || !IsEmpty(current)) return S_OK;
    CComPtr<QZSettings::ISettings> settings;
    if (FAILED(_GetDefaultSettings(&settings))) {
      return ReportMiddleLayerError<IChangeEventDetail>(
          E_FAIL, vyMiddleLayerMessage::kUnexpectedException,
          "CChangeEventDetail::_PrefillCostTypeCategory() on CoCreate ISettings");
    }
    CComBSTR category;
    // A cost type with no default category, or one that can't be read, is simply left empty; only
    // failing to get the settings is reported.
    if (FAILED(settings->GetDefaultCategory(costTypeIndex, &category)) || IsEmpty(category)) return S_OK;
    const CComBSTR key(name);
    // The first try fails when the property refuses the category. The category is then added to
    // the job from the standard list, and the second try's result is final. If it can't be added,
    // the property stays empty and the caller sees S_OK.
    if (SUCCEEDED(PrefillProperty(key, CComVariant(category)))) return S_OK;
    if (FAILED(_AddCategoryIfStandard(category))) return S_OK;
    return PrefillProperty(key, CComVariant(category));
  });
}

HRESULT CChangeEventDetail::_PrefillCostTypeUnitOfMeasure(long costTypeIndex) {
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::_PrefillCostTypeUnitOfMeasure()", [&] {
    QString unitName;
    HRESULT hr = _CostTypeUOMPropertyFromCostType(costTypeIndex, &unitName);
    if (FAILED(hr)) return hr;
    CComBSTR current;
    bool readOnly = false;
    hr = TextAndLock(*this, unitName, current, &readOnly);
    if (FAILED(hr)) return hr;
    if (readOnly || !IsEmpty(current)) return S_OK;
    hr = InitializeJC();
    if (FAILED(hr)) return hr;
    bool categories = false;
    (void)UsingCategories(&categories);
    CComBSTR category;
    if (categories) {
      QString categoryName;
      // The index has already passed the same 1 to 6 range test for the unit's name, so this call
      // is not expected to fail. The next one reuses readOnly, whose value for the unit is no
      // longer needed by then.
      ThrowIfFailed(_CostTypeCategoryPropertyFromCostType(costTypeIndex, &categoryName));
      hr = TextAndLock(*this, categoryName, category, &readOnly);
      if (FAILED(hr)) return hr;
    }
    CComBSTR unit;
    hr = LookUpUnitOfMeasure(categories, category, unit);
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    if (IsEmpty(unit)) return S_OK;
    // The unit goes straight to UpdateValue because PrefillProperty has no branch for the units of
    // the single cost types and would drop it with S_OK.
    return UpdateValue(CComBSTR(unitName), CComVariant(unit));
  });
}

// Adds the category to the job, extra and cost code that the detail holds now, so those must be
// stored before the call.
HRESULT CChangeEventDetail::_AddCategoryIfStandard(BSTR category) {
  HRESULT hr = InitializeJC();
  if (FAILED(hr)) return hr;
  if (!standardCategory_ || IsEmpty(category)) return E_FAIL;
  CComPtr<IUnknown> loaded;
  hr = LoadStandardCategory(category, &loaded);
  // S_FALSE from the load becomes E_FAIL, since the caller tests only for failure and must not
  // take an unknown category for an added one.
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  CComQIPtr<Costrail::IJCSTDCategory> standard(loaded.p);
  return standard->AddToJob(StoredBstr(*this, "JCJobID"), StoredBstr(*this, "Extra"), StoredBstr(*this, "CostCode"));
}

HRESULT CChangeEventDetail::_GetDefaultSettings(QZSettings::ISettings** settings) {
  CComPtr<QZSettings::ISettings> made;
  HRESULT hr = CoCreateInstance(QZSettings::CLSID_Settings, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) {
    return ReportError<IChangeEventDetail>(hr, QStringLiteral("CChangeEventDetail::_GetDefaultSettings() on CoCreate ISettings"),
                                           nullptr);
  }
  // The settings are handed over only after their values have loaded; on a failure the local
  // pointer releases them and the target is not written.
  hr = made->LoadValues();
  if (FAILED(hr)) {
    return ReportError<IChangeEventDetail>(hr, QStringLiteral("CChangeEventDetail::_GetDefaultSettings() on LoadValues()"),
                                           nullptr);
  }
  *settings = made.Detach();
  return S_OK;
}

// ---------------------------------------------------------------------------
// Job-cost cost types and units.

HRESULT CChangeEventDetail::CostTypeFromCategory(long* jcCostType) {
  // A result of 0 with S_OK means that no cost type was found: the category is empty or no such
  // standard category loads.
  if (!jcCostType) return E_INVALIDARG;
  *jcCostType = 0;
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::CostTypeFromCategory()", [&] {
    const CComBSTR category = StoredBstr(*this, "Category");
    HRESULT hr = InitializeJC();
    if (FAILED(hr)) return hr;
    if (IsEmpty(category)) return S_OK;
    CComPtr<IUnknown> loaded;
    hr = LoadStandardCategory(category, &loaded);
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    return CComQIPtr<Costrail::IJCSTDCategory>(loaded.p)->get_CostType(jcCostType);
  });
}

// The job comes from the caller and not from the stored JCJobID, while the cost code and the extra
// are the detail's own. As with CostTypeFromCategory, 0 with S_OK means nothing loaded.
HRESULT CChangeEventDetail::CostTypeFromCostCode(long* jcCostType, BSTR jcJob) {
  if (!jcCostType) return E_INVALIDARG;
  *jcCostType = 0;
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::CostTypeFromCostCode()", [&] {
    CComPtr<IUnknown> loaded;
    const HRESULT hr = LoadJobCostCode(jcJob, StoredBstr(*this, "CostCode"), &loaded);
    if (hr != S_OK) return FAILED(hr) ? hr : S_OK;
    return CComQIPtr<Costrail::IJCCostCode>(loaded.p)->get_CostType(jcCostType);
  });
}

// A failure of the underlying query is not passed on. Unless the query wrote true, the answer is
// then false and callers fall back on the cost code.
HRESULT CChangeEventDetail::UsingCategories(bool* used) {
  if (!used) return E_INVALIDARG;
  *used = false;
  (void)qzJCControls::UsingCategories(used);
  return S_OK;
}

HRESULT CChangeEventDetail::IsTrackedWithQuantity(VARIANT_BOOL* tracked) {
  static constexpr char kMethod[] = "CChangeEventDetail::IsTrackedWithQuantity()";
  if (!tracked) return ReportMiddleLayerError<IChangeEventDetail>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *tracked = VARIANT_FALSE;
  return RunReported<CChangeEventDetail, IChangeEventDetail>(kMethod, [&] {
    // Pairs each question about unit tracking with the quantity it applies to. This order is not
    // the cost type index order of the name tables above.
    const std::pair<long (*)(bool*), const char*> kOrder[] = {
        {&qzJCControls::TrackingLaborUnits, "LaborQuantity"},
        {&qzJCControls::TrackingEquipmentUnits, "EquipmentQuantity"},
        {&qzJCControls::TrackingMaterialUnits, "MaterialQuantity"},
        {&qzJCControls::TrackingSubcontractUnits, "SubcontractQuantity"},
        {&qzJCControls::TrackingOverheadUnits, "OverheadQuantity"},
        {&qzJCControls::TrackingOtherUnits, "OtherQuantity"}};
    for (const auto& [trackingOf, quantityName] : kOrder) {
      bool unitsTracked = false;
      HRESULT hr = static_cast<HRESULT>(trackingOf(&unitsTracked));
      if (FAILED(hr)) return hr;
      double quantity = 0.0;
      hr = StoredValue<Amount>(*this, quantityName, &quantity);
      if (FAILED(hr)) return hr;
      // Both conditions must hold for the same cost type. With labor tracked at quantity 0 and
      // material tracked at 12, the third pair answers true; a labor quantity of 40 counts for
      // nothing if labor units are not tracked.
      if (unitsTracked && !changeevents::IsZeroAmount(quantity)) {
        *tracked = VARIANT_TRUE;
        // The first match settles the answer, so later pairs are not queried and a failure in one
        // of them would not show.
        break;
      }
    }
    return S_OK;
  });
}
