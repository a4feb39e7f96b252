/*
 * Collects change-event details and builds, one index at a time, the key-value record that
 * prefills a commitment change-order detail. A caller sets the object factory, adds details, and
 * then asks for records by position. Each request loads the detail's change event through that
 * factory and passes both to the fill step, which adds the number of the event's change order and
 * picks amounts by the event's pricing method. Lump-sum events may also load the commitment, whose
 * type decides which of the detail's columns count. Loaded objects are not kept between requests,
 * so each record reads them anew.
 */
#include "business/commitments/CEDetailMapper.h"

#include "business/AlterwiseConstants.h"
#include "business/Alterwise_i.h"
#include "business/IChangeEventDetail.h"
#include "business/changeevents/DetailAmounts.h"
#include "business/commitments/CompanySettings.h"
#include "business/commitments/ILightObjects.h"
#include "business/commitments/ObjectKeys.h"
#include "business/commitments/PrefillRecord.h"
#include "business/framework/BusinessModule.h"
#include "com/runtime.h"
#include "core/suite/qzsuitemanager.h"
#include "core/suite/qztiming.h"
#include "core/utils/keyvalues.h"
#include "dataaccess/framework/Registration.h"
#include "suite/Costrail.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace {

using changeevents::IsZeroAmount;

constexpr char kCEDetailMapperSource[] = "cedetailmapper";
// Alterwise's own messages.
constexpr long kNoObjectFactory = 118;

// The values of a detail that a record is made of.
struct WorkingValues {
  // An event that is neither time-and-material nor lump-sum keeps these starting values, so its
  // record still carries an amount of 0. The two texts start as empty strings, not as null.
  double units = 0.0;
  double unitCost = 0.0;
  double amount = 0.0;
  CComBSTR unitDescription{QString()};
  CComBSTR category{QString()};
};

// `first`, or `second` when `first` is near zero.
double OrElse(double first, double second) { return IsZeroAmount(first) ? second : first; }

}  // namespace

QString CCEDtoCCODMapper::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CEDtoCCODMapper, "CEDtoCCODMapper", "CEDtoCCODMapper Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

// Drops the details but keeps the factory, so the mapper can be filled again without another
// SetObjectFactory.
HRESULT CCEDtoCCODMapper::Clear() {
  details_.clear();
  return S_OK;
}

// Null, or an object without IObjectFactory, leaves the earlier factory in place and still answers
// S_OK. A factory that was never set shows up only when a record is asked for, as
// kNoObjectFactory.
HRESULT CCEDtoCCODMapper::SetObjectFactory(IUnknown* objectFactory) {
  CComQIPtr<IObjectFactory> factory(objectFactory);
  if (factory) factory_ = factory;
  return S_OK;
}

// A null detail is skipped with S_OK and takes no index, so callers should rely on GetCount rather
// than on their number of calls. The same detail added twice gives two entries.
HRESULT CCEDtoCCODMapper::AddChangeEventDetail(IChangeEventDetail* detail) {
  const qzTiming timing("CCEDtoCCODMapper::AddChangeEventDetail", kCEDetailMapperSource);
  try {
    if (detail) details_.emplace_back(detail);
    return S_OK;
  } catch (...) {
    // Growing the list can throw, and no C++ exception may cross the COM interface, so it becomes
    // a reported error.
    return ReportModuleError<ICEDtoCCODMapper>(E_ABORT, kUnhandledException, "CCEDtoCCODMapper::AddChangeEventDetail()");
  }
}

HRESULT CCEDtoCCODMapper::GetCount(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(details_.size());
  return S_OK;
}

HRESULT CCEDtoCCODMapper::GetCCODPrefill(long index, vyComUtils::IPairCollection** prefills) {
  const qzTiming timing("CCEDtoCCODMapper::GetCCODPrefill", kCEDetailMapperSource);
  // Indexes start at 0: with two details, 0 and 1 are accepted and 2 is refused. A null
  // out-pointer gets the same E_INVALIDARG, unlike GetCount, which answers E_POINTER.
  if (!prefills || index < 0 || index >= static_cast<long>(details_.size())) return E_INVALIDARG;
  try {
    *prefills = nullptr;
    IChangeEventDetail* detail = details_[static_cast<size_t>(index)];
    if (!detail) {
      commitments::PrefillRecord empty;
      return empty.Detach(prefills);
    }
    LONG eventId = 0;
    // The pricing method and the change order belong to the event, not to the detail, so the event
    // must be loaded before the fill.
    HRESULT hr = detail->get_ChangeEventID(&eventId);
    if (FAILED(hr)) return hr;
    CComPtr<ILightChangeEvent> event;
    hr = _FetchChangeEvent(eventId, &event);
    if (FAILED(hr)) return hr;
    return _GetCCODPrefill(detail, event, prefills);
  } catch (...) {
    return ReportModuleError<ICEDtoCCODMapper>(E_ABORT, kUnhandledException, "CCEDtoCCODMapper::GetCCODPrefill()");
  }
}

// The result code runs through the steps, each working only while the earlier ones succeeded. The
// out-pointer is written only on success, and the caller then owns the reference.
HRESULT CCEDtoCCODMapper::_FetchChangeEvent(long changeEventId, ILightChangeEvent** event) {
  static constexpr char kMethod[] = "CCEDtoCCODMapper::_FetchChangeEvent";
  if (!factory_) return ReportModuleError<ICEDtoCCODMapper>(E_FAIL, kNoObjectFactory, kMethod);
  CComPtr<ILightChangeEvent> made;
  HRESULT hr = factory_->CreateObject(CLSID_LightChangeEvent, IIDOf<ILightChangeEvent>, reinterpret_cast<void**>(&made));
  // A factory may succeed and still hand out nothing; this turns that into a failure before the
  // object is used.
  if (SUCCEEDED(hr) && !made) hr = E_FAIL;
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(made.p);
  // A failed creation leaves this pointer null too. Testing the result code first keeps that case
  // for the fetch error below, with its own code.
  if (SUCCEEDED(hr) && !persistent) return ReportModuleError<ICEDtoCCODMapper>(E_FAIL, kFailedToQueryInterface, kMethod);
  CComVariant key;
  if (SUCCEEDED(hr)) hr = commitments::ObjectId(changeEventId, &key);
  if (SUCCEEDED(hr)) hr = persistent->Load(key);
  if (FAILED(hr)) {
    return ReportError<ICEDtoCCODMapper>(hr, QStringLiteral("CCEDtoCCODMapper::_FetchChangeEvent - Failed to fetch Change Event"),
                                         nullptr);
  }
  *event = made.Detach();
  return S_OK;
}

// Follows the same steps as _FetchChangeEvent and needs the same factory. The fill calls it only
// for a positive order id and takes just the number from the result.
HRESULT CCEDtoCCODMapper::_FetchChangeOrder(long changeOrderId, ILightChangeOrder** order) {
  static constexpr char kMethod[] = "CCEDtoCCODMapper::_FetchChangeOrder";
  if (!factory_) return ReportModuleError<ICEDtoCCODMapper>(E_FAIL, kNoObjectFactory, kMethod);
  CComPtr<ILightChangeOrder> made;
  HRESULT hr = factory_->CreateObject(CLSID_LightChangeOrder, IIDOf<ILightChangeOrder>, reinterpret_cast<void**>(&made));
  if (SUCCEEDED(hr) && !made) hr = E_FAIL;
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(made.p);
  if (SUCCEEDED(hr) && !persistent) return ReportModuleError<ICEDtoCCODMapper>(E_FAIL, kFailedToQueryInterface, kMethod);
  CComVariant key;
  if (SUCCEEDED(hr)) hr = commitments::ObjectId(changeOrderId, &key);
  if (SUCCEEDED(hr)) hr = persistent->Load(key);
  if (FAILED(hr)) {
    return ReportError<ICEDtoCCODMapper>(hr, QStringLiteral("CCEDtoCCODMapper::_FetchChangeOrder - Failed to fetch Change Order"),
                                         nullptr);
  }
  *order = made.Detach();
  return S_OK;
}

// Works without SetObjectFactory, since the factory comes from the suite manager. If no commitment
// object can be made, the answer is S_OK with a null pointer and the fill goes on without it; a
// commitment that is made but cannot be loaded is an error.
HRESULT CCEDtoCCODMapper::_FetchCommitment(BSTR commitmentId, IUnknown** commitment) {
  *commitment = nullptr;
  CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  CComPtr<Costrail::IJCCommitment> made;
  if (factory) {
    (void)factory->CreateObject(Costrail::CLSID_JCCommitment, IIDOf<Costrail::IJCCommitment>,
                                reinterpret_cast<void**>(&made));
  }
  if (!made) return S_OK;
  CComPtr<vyComUtils::IPairCollection> pairs;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &pairs);
  if (SUCCEEDED(hr)) {
    // A null id is sent as an empty text, so the pair always holds a string.
    hr = static_cast<HRESULT>(
        Fieldcore::AddKeyValue(L"CommitmentID", CComVariant(commitmentId ? commitmentId : CComBSTR(QString()).m_str), pairs));
  }
  // The pairs travel to LoadFromPairs inside a variant, which needs their IDispatch.
  CComQIPtr<IDispatch> dispatch(pairs.p);
  if (SUCCEEDED(hr)) hr = made->LoadFromPairs(CComVariant(dispatch.p));
  if (FAILED(hr)) {
    return ReportError<ICEDtoCCODMapper>(hr, QStringLiteral("CCEDtoCCODMapper::_FetchCommitment - Failed to fetch Commitment"),
                                         nullptr);
  }
  *commitment = made.Detach();
  return S_OK;
}

// The first failing read ends the fill.
#define CEDM_READ(call)        \
  do {                         \
    const HRESULT read = call; \
    if (FAILED(read)) return read; \
  } while (false)

// The record is handed over only at the end, so a failing read gives the caller an error and no
// half-filled record. Which keys it holds depends on the company settings, the event's order and
// the commitment.
HRESULT CCEDtoCCODMapper::_GetCCODPrefill(IChangeEventDetail* detail, ILightChangeEvent* event,
                                          vyComUtils::IPairCollection** record) {
  commitments::PrefillRecord prefill;
  if (!detail || !event) return prefill.Detach(record);
  commitments::CompanySettings settings;
  CEDM_READ(settings.Read());

  LONG id = 0, job = 0, orderId = 0;
  CComBSTR extra, costCode, description, quote;
  CEDM_READ(detail->get_ID(&id));
  CEDM_READ(prefill.Add("ChangeRequestDetailID", CComVariant(id)));
  CEDM_READ(event->get_ChangeOrderID(&orderId));
  // For an event without a change order the ChangeOrderNumber key is left out altogether.
  if (orderId > 0) {
    CComPtr<ILightChangeOrder> order;
    CEDM_READ(_FetchChangeOrder(orderId, &order));
    CComBSTR number;
    CEDM_READ(order->get_Number(&number));
    CEDM_READ(prefill.Add("ChangeOrderNumber", CComVariant(number)));
  }
  CEDM_READ(detail->get_QZJobID(&job));
  CEDM_READ(prefill.Add("QZJobID", CComVariant(job)));
  if (settings.trackingExtras) {
    CEDM_READ(detail->get_Extra(&extra));
    CEDM_READ(prefill.Add("Extra", CComVariant(extra)));
  }
  CEDM_READ(detail->get_CostCode(&costCode));
  CEDM_READ(prefill.Add("CostCode", CComVariant(costCode)));
  CEDM_READ(detail->get_Description(&description));
  CEDM_READ(prefill.Add("Description", CComVariant(description)));

  WorkingValues values;
  EnumCEPricingMethodType pricing = CE_PRICINGMETHODTYPE_UNKNOWN;
  CEDM_READ(event->get_PricingMethod(&pricing));
  CComBSTR commitmentNumber;
  CEDM_READ(detail->get_CommittmentNumber(&commitmentNumber));
  if (pricing == CE_PRICINGMETHODTYPE_TIMEANDMATERIAL) {
    double unitCost = 0.0, unitPrice = 0.0, quoteAmount = 0.0, costAmount = 0.0, price = 0.0;
    CEDM_READ(detail->get_Quantity(&values.units));
    CEDM_READ(detail->get_UnitCost(&unitCost));
    CEDM_READ(detail->get_UnitPrice(&unitPrice));
    // A unit cost near zero gives way to the unit price: cost 0 and price 12.5 give 12.5.
    values.unitCost = OrElse(unitCost, unitPrice);
    // The getter overwrites the raw string pointer, so the starting text must be freed first or it
    // would leak.
    values.unitDescription.Empty();
    CEDM_READ(detail->get_UnitOfMeasure(&values.unitDescription));
    values.category.Empty();
    CEDM_READ(detail->get_Category(&values.category));
    CEDM_READ(detail->get_QuoteAmount(&quoteAmount));
    CEDM_READ(detail->get_CostAmount(&costAmount));
    CEDM_READ(detail->get_Price(&price));
    // The quote comes first, then the cost, then the price: quote 0, cost 250 and price 300 give
    // 250.
    values.amount = OrElse(quoteAmount, OrElse(costAmount, price));
  } else if (pricing == CE_PRICINGMETHODTYPE_LUMPSUM) {
    CEDM_READ(detail->get_QuoteAmount(&values.amount));
    if (commitmentNumber.Length() > 0) {
      CComPtr<IUnknown> commitment;
      CEDM_READ(_FetchCommitment(commitmentNumber, &commitment));
      CComQIPtr<Costrail::IJCCommitment> typed(commitment.p);
      long type = Costrail::CommitmentSubcontract;
      if (typed) CEDM_READ(typed->get_Type(&type));
      double unitCost = 0.0, unitPrice = 0.0, costAmount = 0.0, priceAmount = 0.0;
      values.unitDescription.Empty();
      values.category.Empty();
      // The commitment's type chooses the columns: subcontract or material. With any other type,
      // or no commitment object, neither branch runs and the numbers stay 0.
      if (typed && type == Costrail::CommitmentSubcontract) {
        CEDM_READ(detail->get_SubcontractQuantity(&values.units));
        CEDM_READ(detail->get_SubcontractUnitCost(&unitCost));
        CEDM_READ(detail->get_SubcontractUnitPrice(&unitPrice));
        CEDM_READ(detail->get_SubcontractUnitOfMeasure(&values.unitDescription));
        CEDM_READ(detail->get_SubcontractCategory(&values.category));
        CEDM_READ(detail->get_SubcontractCostAmount(&costAmount));
        CEDM_READ(detail->get_SubcontractPriceAmount(&priceAmount));
      } else if (typed && type == Costrail::CommitmentPurchaseOrder) {
        CEDM_READ(detail->get_MaterialQuantity(&values.units));
        CEDM_READ(detail->get_MaterialUnitCost(&unitCost));
        CEDM_READ(detail->get_MaterialUnitPrice(&unitPrice));
        CEDM_READ(detail->get_MaterialUnitOfMeasure(&values.unitDescription));
        CEDM_READ(detail->get_MaterialCategory(&values.category));
        CEDM_READ(detail->get_MaterialCostAmount(&costAmount));
        CEDM_READ(detail->get_MaterialPriceAmount(&priceAmount));
      }
      // The texts were emptied above, so they are null when neither branch ran; they go back to
      // empty strings before they enter the record.
      if (!values.unitDescription.m_str) values.unitDescription = CComBSTR(QString());
      if (!values.category.m_str) values.category = CComBSTR(QString());
      values.unitCost = OrElse(unitCost, unitPrice);
      // Cost and price stand in only for a missing quote: quote 0, cost 0 and price 900 give 900,
      // while a quote of 500 stays 500.
      if (IsZeroAmount(values.amount)) values.amount = OrElse(costAmount, priceAmount);
    }
    // Applies with or without a commitment: if no units were found, the detail's own quantity is
    // used.
    if (IsZeroAmount(values.units)) CEDM_READ(detail->get_Quantity(&values.units));
  }

  if (settings.usingCategories) CEDM_READ(prefill.Add("Category", CComVariant(values.category)));
  // Without a commitment number this stays false, and the three unit keys are left out even when
  // the values above were found.
  bool units = false;
  if (commitmentNumber.Length() > 0) CEDM_READ(commitments::CommitmentUsesUnits(commitmentNumber.ToQString(), &units));
  if (units) {
    CEDM_READ(prefill.Add("Units", CComVariant(values.units)));
    CEDM_READ(prefill.Add("UnitCost", CComVariant(values.unitCost)));
    CEDM_READ(prefill.Add("UnitDescription", CComVariant(values.unitDescription)));
  }
  // The amount is the same either way; the tax setting changes only the key it is stored under.
  CEDM_READ(prefill.Add(settings.apTrackingTaxes ? "PreTaxAmount" : "Amount", CComVariant(values.amount)));
  CEDM_READ(detail->get_QuoteNumber(&quote));
  // A missing quote number is stored as an empty text, so the key is present in every completed
  // fill.
  CEDM_READ(prefill.Add("ReferenceNumber", quote.m_str ? CComVariant(quote) : CComVariant(CComBSTR(QString()))));
  return prefill.Detach(record);
}
#undef CEDM_READ
