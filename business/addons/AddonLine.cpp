// The add-on's line operations: prefills from its change event, the
// completion tests before a send to job costing, copying, and the small
// setters the add-on set calls.
#include "business/addons/Addon.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/framework/MiddleLayerMessages.h"
#include "suite/Costrail.h"
#include "suite/CostrailLookups.h"

#include <QtGlobal>
#include <cmath>

namespace {

// A value that is not a BSTR never matches, so PrefillProperty passes it on to UpdateValue.
bool SameText(const QString& a, const VARIANT& b) {
  return b.vt == VT_BSTR && a == QStringFromBSTR(b.bstrVal);
}

}  // namespace

HRESULT CAddon::GetTotalCostAmount(double*) { return E_NOTIMPL; }
HRESULT CAddon::GetTotalAmount(double*) { return E_NOTIMPL; }
HRESULT CAddon::IsEstimatePrefillable(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CAddon::PrefillEstimate() { return E_NOTIMPL; }

HRESULT CAddon::SetJobBillingMethod(LONG method) {
  jobBillingMethod_ = method;
  return S_OK;
}

// Only the member is set here. The approval checks read the stored CEStatus property, which
// PrefillProperty writes.
HRESULT CAddon::SetCEStatus(EnumCEStatusType status) {
  ceStatus_ = status;
  return S_OK;
}

HRESULT CAddon::SetObjectDirty(VARIANT_BOOL dirty) {
  // Only VARIANT_TRUE (-1) marks the properties dirty; another non-zero value, such as 1, clears
  // them like VARIANT_FALSE.
  for (auto& [name, property] : DomainProperties()) property->SetDirty(dirty == VARIANT_TRUE);
  return S_OK;
}

// The change event shares its job so that the look-ups need not load it again.
HRESULT CAddon::SetSharedObject(IUnknown* shared) {
  if (!shared) return E_INVALIDARG;
  // An object that is not a job is passed over with S_OK. The add-on set offers each of its shared
  // objects to its add-ons, and its own SetSharedObject stops at the first failure, so an
  // unrelated object must not be an error here.
  CComQIPtr<Costrail::IJCJob> job(shared);
  return job ? _ShareJobObject(shared) : S_OK;
}

HRESULT CAddon::CEIDFieldIsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  LONG id = 0;
  // The ID is read through the getter, so a refused read comes back as a failure and *empty is
  // left unwritten.
  const HRESULT hr = get_ChangeEventID(&id);
  if (FAILED(hr)) return hr;
  *empty = id == 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CAddon::IsTransactionRow(VARIANT_BOOL* row) {
  if (!row) return ReportMiddleLayerError<IAddon>(E_FAIL, vyMiddleLayerMessage::kBadMemorySetArgument, "CAddon::IsTransactionRow()");
  *row = _IsTransactionRow() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CAddon::DoEstimatesExist(VARIANT_BOOL* exist) {
  if (!exist) return ReportMiddleLayerError<IAddon>(E_FAIL, vyMiddleLayerMessage::kBadMemorySetArgument, "CAddon::DoEstimatesExist()");
  *exist = VARIANT_FALSE;
  // Asking this of a line that is not a transaction row is an error, not a "no", so callers test
  // IsTransactionRow first. The answer already holds VARIANT_FALSE by then.
  if (!_IsTransactionRow()) {
    return ReportMiddleLayerError<IAddon>(E_FAIL, vyMiddleLayerMessage::kBadMemorySetArgument,
                                          "CAddon::DoEstimatesExist() - Not a transaction row.");
  }
  double cost = 0.0;
  // An estimate exists when the cost amount is at least kZeroTolerance in size. A credit of
  // -120.00 therefore counts, and a cost of 0.00 does not.
  const HRESULT hr = get_CostAmount(&cost);
  if (FAILED(hr)) return hr;
  *exist = std::fabs(cost) >= kZeroTolerance ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Prefills from the change event.  A subtotal line takes none.  The steps'
// results are not passed on: a prefill the line refuses is simply not taken.

HRESULT CAddon::PrefillProperty(BSTR name, VARIANT value) {
  // The result of the whole body is dropped and S_OK is returned below, so a caller cannot tell
  // from the HRESULT whether the value was taken.
  static constexpr char kMethod[] = "CAddon::PrefillProperty()";
  (void)RunReported<CAddon, IAddon>(kMethod, [&] {
    if (StoredType() == AT_SUBTOTAL) return S_OK;
    const QString property = QStringFromBSTR(name);
    if (property == QLatin1String("Contract")) {
      const QString next = value.vt == VT_BSTR ? QStringFromBSTR(value.bstrVal) : QString();
      const QString current = StoredText("Contract");
      // The same non-empty contract changes nothing. Two empty texts do not stop here, so the
      // read-only state of the contract item is still refreshed.
      if (next == current && !next.isEmpty()) return S_OK;
      // The contract item goes with the old contract, so it is emptied before the new contract is
      // stored. Going from "C1" to "C2" clears it; going from no contract to "C2" leaves the item
      // alone.
      if (!current.isEmpty()) (void)Announce("ContractItem", CComVariant(CComBSTR(QString())));
      (void)ResetContractItemReadOnlyStatus();
      (void)put_Contract(CComBSTR(next));
    } else if (property == QLatin1String("ContractItem") || property == QLatin1String("Extra") ||
               property == QLatin1String("Description")) {
      // These three are filled only while they are empty, so an entry the line already has is not
      // overwritten by the change event.
      if (StoredText(property.toLatin1().constData()).isEmpty()) (void)UpdateValue(name, value);
    } else if (property == QLatin1String("QZJobID")) {
      // UpdateValue is skipped for an equal job ID. A value of another variant type is passed on
      // without comparison, because lVal is meaningful only for VT_I4.
      if (value.vt != VT_I4 || value.lVal != StoredLong("QZJobID")) (void)UpdateValue(name, value);
    } else if (property == QLatin1String("JCJobID")) {
      if (!SameText(StoredText("JCJobID"), value)) (void)UpdateValue(name, value);
    } else if (property == QLatin1String("HaveEstimatesBeenSent") || property == QLatin1String("HasRevenueBeenSent")) {
      // The sent flags are written straight to the property as VT_I2, so this branch makes the
      // read-only test and the pre-put check itself. A VT_BOOL true arrives in iVal as -1.
      CDomainPropertyBase& target = Property(property.toLatin1().constData());
      CComVariant flag;
      flag.vt = VT_I2;
      flag.iVal = value.vt == VT_BOOL ? value.boolVal : value.iVal;
      if (!target.IsReadOnly() && SUCCEEDED(BeforePropertyPut(CComBSTR(name), flag))) target.PutValue(flag, true);
    } else if (property == QLatin1String("CEStatus")) {
      // The status is taken from lVal without a type test, so the caller must pass a VT_I4.
      const CComVariant status(static_cast<LONG>(value.lVal));
      // Whether the contract item is locked is worked out again after the status is stored, and
      // also when the pre-put check refused it.
      if (SUCCEEDED(BeforePropertyPut(CComBSTR(name), status))) PutSilently("CEStatus", status);
      (void)ResetContractItemReadOnlyStatus();
    } else if (property == QLatin1String("ChangeEventID")) {
      (void)put_ChangeEventID(value.lVal);
      (void)_InitializeBasedOnType();
    }
    return S_OK;
  });
  return S_OK;
}

// ---------------------------------------------------------------------------
// Completion before a send to job costing.

void CAddon::_LogMessageToSytem(const char* column) {
  qInfo("Change Request Incomplete: Change Request #%ld is missing an entry in the %s column of the add-on grid.",
        static_cast<long>(StoredLong("ChangeEventID")), column);
}

// Finds the first missing entry that would stop the cost from being sent. The cost code is tested
// before the category, so a line that lacks both reports only the cost code. An incomplete line is
// an answer, not an error: the result is S_OK with *complete at VARIANT_FALSE, unless a read or
// the creation of the failure object fails.
HRESULT CAddon::IsEstimateComplete(LONG usingCategory, IValidationFailure** failure, VARIANT_BOOL* complete) {
  static constexpr char kMethod[] = "CAddon::IsEstimateComplete()";
  if (!complete) return ReportMiddleLayerError<IAddon>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *complete = VARIANT_TRUE;
  if (failure) *failure = nullptr;
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    // Rows without a transaction and rows with no cost have nothing to send, so they count as
    // complete even with empty codes.
    if (!_IsTransactionRow()) return S_OK;
    double cost = 0.0;
    ThrowIfFailed(get_CostAmount(&cost));
    if (std::fabs(cost) < kZeroTolerance) return S_OK;
    CComBSTR costCode;
    ThrowIfFailed(get_CostCode(&costCode));
    if (costCode.Length() == 0) {
      *complete = VARIANT_FALSE;
      _LogMessageToSytem("Cost Code");
      // The failure object is optional. A caller that passes null still gets the answer and the
      // log line.
      return failure ? CreateValidationFailure(vfcQZCostCodeRequiredToSendEstimateTran, CComBSTR(QStringLiteral("CostCode")),
                                               CComVariant(costCode), failure)
                     : S_OK;
    }
    if (usingCategory != Costrail::CategoriesUsed) return S_OK;
    CComBSTR category;
    ThrowIfFailed(get_Category(&category));
    if (category.Length() != 0) return S_OK;
    *complete = VARIANT_FALSE;
    _LogMessageToSytem("Category");
    return failure ? CreateValidationFailure(vfcQZCategoryRequiredToSendEstimateTran, CComBSTR(QStringLiteral("Category")),
                                             CComVariant(category), failure)
                   : S_OK;
  });
}

// Works like IsEstimateComplete, but for the price, and the caller says which codes are needed.
// The contract item is tested first: with a price of 250, both codes required and both empty, only
// the contract item is reported.
HRESULT CAddon::IsRevenueComplete(VARIANT_BOOL costCodeRequired, VARIANT_BOOL contractItemRequired,
                                  IValidationFailure** failure, VARIANT_BOOL* complete) {
  static constexpr char kMethod[] = "CAddon::IsRevenueComplete()";
  if (!complete) return ReportMiddleLayerError<IAddon>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *complete = VARIANT_TRUE;
  if (failure) *failure = nullptr;
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    // A line kept out of the contract has no revenue to send, so it is complete whatever its codes
    // hold.
    if (!_IsTransactionRow() || StoredLong("ExcludeFromContract") == VARIANT_TRUE) return S_OK;
    double price = 0.0;
    ThrowIfFailed(get_Price(&price));
    if (std::fabs(price) < kZeroTolerance) return S_OK;
    CComBSTR item;
    VARIANT_BOOL excluded = VARIANT_FALSE;
    ThrowIfFailed(get_ContractItem(&item));
    ThrowIfFailed(get_ExcludeFromContract(&excluded));
    if (contractItemRequired != 0 && item.Length() == 0 && excluded == 0) {
      *complete = VARIANT_FALSE;
      _LogMessageToSytem("Contract Item");
      return failure ? CreateValidationFailure(vfcQZContractItemRequiredToSendRevenueTran,
                                               CComBSTR(QStringLiteral("ContractItem")), CComVariant(item), failure)
                     : S_OK;
    }
    CComBSTR costCode;
    ThrowIfFailed(get_CostCode(&costCode));
    // Reached when the contract item is present or not needed. The cost code then decides alone.
    if (costCodeRequired == 0 || costCode.Length() != 0) return S_OK;
    *complete = VARIANT_FALSE;
    _LogMessageToSytem("Cost Code");
    return failure ? CreateValidationFailure(vfcQZCostCodeRequiredToSendRevenueTran, CComBSTR(QStringLiteral("CostCode")),
                                             CComVariant(costCode), failure)
                   : S_OK;
  });
}

// Builds a failure with the code, an empty description, the property name and the offending value.
// The caller owns the reference it receives.
HRESULT CAddon::CreateValidationFailure(long code, BSTR property, VARIANT value, IValidationFailure** failure) {
  static constexpr char kMethod[] = "CAddon::CreateValidationFailure()";
  if (!failure) return ReportMiddleLayerError<IAddon>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  CComPtr<IValidationFailure> made;
  HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, CLSCTX_ALL, &made);
  // The chain stops at the first call that fails and hr keeps that result. The half-filled object
  // is then released by the smart pointer, and *failure is not touched.
  if (FAILED(hr) || FAILED(hr = made->put_Code(code)) || FAILED(hr = made->put_Description(CComBSTR(QString()))) ||
      FAILED(hr = made->put_PropertyName(property)) || FAILED(hr = made->put_PropertyValue(value))) {
    return hr;
  }
  *failure = made.Detach();
  return S_OK;
}

// ---------------------------------------------------------------------------
// Copying: a new numbered line with every other value and lock of this one.

HRESULT CAddon::CopyObject(IAddon** copy) {
  // Each value and lock is carried over property by property, without the put_ setters, so copying
  // does not set off their recalculations or prefills.
  static constexpr char kMethod[] = "CAddon::CopyObject()";
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return RunReported<CAddon, IAddon>(kMethod, [&] {
    CComObject<CAddon>* made = nullptr;
    ThrowIfFailed(CComObject<CAddon>::CreateInstance(&made));
    // CreateInstance returns an object with a reference count of zero. This pointer holds the
    // first reference, so an early return destroys the copy and the calls below cannot release it
    // by accident.
    CComPtr<IUnknown> keep(made->GetUnknown());
    CComQIPtr<IObjectInitializer> initializer(GetFactoryManager());
    if (!initializer) return E_FAIL;
    // The object is initialised through the factory manager before New is called on it.
    if (FAILED(initializer->InitObject(keep))) return E_FAIL;
    ThrowIfFailed(made->New());
    for (auto& [name, property] : DomainProperties()) {
      // The ID is left out so that the copy keeps its own and does not pass for the original line.
      if (name.ToQString() == QLatin1String("ID")) continue;
      CDomainPropertyBase* target = made->GetDomainProperty(name);
      if (!target) continue;
      CComVariant value;
      (void)property->GetValue(&value);
      target->PutValue(value, true);
      // The lock is set after the value, so a property that is read-only in this line still gets
      // its value in the copy.
      target->SetReadOnly(property->IsReadOnly());
    }
    // QueryInterface adds the caller's reference before the local one is released on return.
    return made->QueryInterface(IIDOf<IAddon>, reinterpret_cast<void**>(copy));
  });
}
