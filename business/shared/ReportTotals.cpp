/*
 * Keeps the stored report totals in step with a change event and removes them on request. An
 * update creates a data source, reads the event's previous and present change order, its id and
 * its totals, and passes them to WriteReportTotals, which works out all amounts before it writes
 * any. The public methods run their work inside Guarded, so exceptions become reported error
 * codes. Differences are measured against the event's initial totals, so those must be brought up
 * to date after a successful update; otherwise the next one applies the same difference again.
 */
#include "business/shared/ReportTotals.h"
#include "business/shared/ReportTotalsWriter.h"

#include "business/Alterwise_i.h"
#include "business/IChangeEvent.h"
#include "business/shared/ICETotaller.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"
#include "dataaccess/reporttotals/ReportTotalsDataSource.h"
#include "com/runtime.h"
#include "suite/vyComUtils.h"
#include "vycommon/datafile.h"
#include "vycommon/status.h"
#include "win/module.h"

#include <array>
#include <vector>

namespace {

using vyComUtils::IPairCollection;

constexpr char kDataSourceProgId[] = "Brackwater.ChangeManagement.ReportTotalsDataSource";

// The kinds stored for reports, in the order they are written; lump sums,
// subtotals and the overall accumulators are not stored.
constexpr std::array<EnumCETotalType, 18> kStoredKinds = {
    CETT_CE_TOTAL_PRICE,         CETT_CE_TOTAL_ESTIMATE,     CETT_CED_LABOR_AMOUNT,      CETT_CED_LABOR_COST,
    CETT_CED_MATERIAL_AMOUNT,    CETT_CED_MATERIAL_COST,     CETT_CED_SUBCONTRACT_AMOUNT, CETT_CED_SUBCONTRACT_COST,
    CETT_CED_EQUIPMENT_AMOUNT,   CETT_CED_EQUIPMENT_COST,    CETT_CED_OVERHEAD_AMOUNT,   CETT_CED_OVERHEAD_COST,
    CETT_CED_OTHER_AMOUNT,       CETT_CED_OTHER_COST,        CETT_CEA_ACCUMULATOR_AMOUNT, CETT_CEA_ACCUMULATOR_COST,
    CETT_CED_ACCUMULATOR_AMOUNT, CETT_CED_ACCUMULATOR_COST};

HRESULT NewCollection(CComPtr<IPairCollection>& collection) {
  return CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &collection);
}

// A new pair (kind as decimal text, amount) added to the collection.
HRESULT AddAmount(IPairCollection* collection, EnumCETotalType kind, double amount) {
  CComPtr<vyComUtils::IPair> pair;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = pair->put_Key(CComBSTR(QString::number(static_cast<long>(kind)))))) return hr;
  if (FAILED(hr = pair->put_Value(CComVariant(amount)))) return hr;
  // Add requires somewhere to put the new index; the value is not used.
  long index = -1;
  return collection->Add(pair, &index);
}

// The differences of one change order, and their opposite to take them back.
struct Adjustment {
  CComPtr<IPairCollection> forward;
  CComPtr<IPairCollection> back;
  HRESULT Make() {
    HRESULT hr = NewCollection(forward);
    return FAILED(hr) ? hr : NewCollection(back);
  }
  // Both collections get the same kind with opposite signs, so applying `back` after `forward`
  // adds up to zero for each kind.
  HRESULT Add(EnumCETotalType kind, double amount) {
    const HRESULT hr = AddAmount(forward, kind, amount);
    return FAILED(hr) ? hr : AddAmount(back, kind, -amount);
  }
};

}  // namespace

// Example with one kind, initially 100 and now 130: an event staying on order 7 adds 30 to it.
// Moving from 7 to 9 takes 100 from order 7 and adds 130 to order 9. Leaving order 7 for none only
// takes off the 100, and a first assignment to 9 only adds the 130.
HRESULT WriteReportTotals(IReportTotalsDataSource* source, const ReportTotalsPosition& position, ICETotals* totals) {
  const LONG initialOrder = position.initialChangeOrder, currentOrder = position.currentChangeOrder,
             eventId = position.changeEvent;
  HRESULT hr = S_OK;
  const bool moved = initialOrder != currentOrder;
  Adjustment initial, current;
  CComPtr<IPairCollection> eventTotals;
  if (FAILED(hr = initial.Make()) || FAILED(hr = current.Make()) || FAILED(hr = NewCollection(eventTotals)))
    return hr;
  // All reading and collecting happens in this loop, before the first write, so a failure here
  // returns with the storage untouched. Kinds whose difference is zero are sent as well.
  for (const EnumCETotalType kind : kStoredKinds) {
    double was = 0, now = 0;
    if (FAILED(hr = totals->GetInitialTotal(kind, &was)) || FAILED(hr = totals->GetTotal(kind, &now))) return hr;
    if (!moved && currentOrder != 0 && FAILED(hr = current.Add(kind, now - was))) return hr;
    if (moved && initialOrder != 0 && FAILED(hr = initial.Add(kind, -was))) return hr;
    if (moved && currentOrder != 0 && FAILED(hr = current.Add(kind, now))) return hr;
    if (eventId != 0 && FAILED(hr = AddAmount(eventTotals, kind, now))) return hr;
  }
  // The writes stand or fall together: an adjustment already made is taken
  // back when a later write fails, so that a change order never keeps half
  // of a move (the caller then keeps its initial totals for the next try).
  std::vector<std::pair<LONG, IPairCollection*>> written;
  const auto undo = [&](HRESULT failure) {
    // Adjustments are reversed newest first. A failure while reversing is ignored, so that the
    // caller still gets the error that started it.
    for (auto done = written.rbegin(); done != written.rend(); ++done)
      (void)source->AdjustChangeOrderTotal(done->first, done->second);
    return failure;
  };
  if (moved && initialOrder != 0) {
    // Nothing has been written before this call, so a plain return is enough.
    if (FAILED(hr = source->AdjustChangeOrderTotal(initialOrder, initial.forward))) return hr;
    written.push_back({initialOrder, initial.back});
  }
  if (currentOrder != 0) {
    // Only completed adjustments are in `written`, so the undo reverses the old order's change but
    // not this failed call, which is taken to have changed nothing.
    if (FAILED(hr = source->AdjustChangeOrderTotal(currentOrder, current.forward))) return undo(hr);
    written.push_back({currentOrder, current.back});
  }
  // The event's own totals go last because they are replaced, not adjusted, and have no opposite
  // to take them back with.
  if (eventId != 0 && FAILED(hr = source->ReplaceChangeEventTotal(eventId, eventTotals))) return undo(hr);
  return S_OK;
}

QString CReportTotals::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ReportTotals, "ReportTotals", "Brackwater Change Management ReportTotals Class",
                                     APPID_Alterwise, LIBID_Alterwise);
}

template <class Body>
HRESULT CReportTotals::Guarded(const char* method, Body&& body) {
  // No C++ exception may cross a COM method boundary. The abort type is caught first because the
  // catch-all would otherwise swallow its description and its separate code. Failure codes that
  // the body returns pass through unchanged, without a report from here.
  try {
    return body();
  } catch (const x_abort_exception& abort) {
    return ReportError<IReportTotals>(VYIO_E_ABORT, vyioDescribeAbort(abort), method);
  } catch (...) {
    return ReportMiddleLayerError<IReportTotals>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, method);
  }
}

HRESULT CReportTotals::CreateDataSource(IUnknown** source) {
  // The source is made through the factory manager given to this object; if there is none, or it
  // is not an object factory, the call ends in E_FAIL. Each operation makes its own source, so
  // none is shared between calls.
  CComQIPtr<IObjectFactory> factory(GetFactoryManager());
  if (!factory) return E_FAIL;
  return factory->CreateObjectByName(CComBSTR(QString::fromLatin1(kDataSourceProgId)), source);
}

HRESULT CReportTotals::UpdateReportTotals(IChangeEvent* changeEvent) {
  qzTiming timing("CReportTotals::UpdateReportTotals", __FILE__);
  if (!changeEvent) return E_POINTER;
  return Guarded("CReportTotals::UpdateReportTotals()", [&]() -> HRESULT {
    CComPtr<IUnknown> made;
    HRESULT hr = CreateDataSource(&made);
    if (FAILED(hr)) return hr;
    CComQIPtr<IReportTotalsDataSource> source(made.p);
    if (!source) return E_NOINTERFACE;
    LONG initialOrder = 0, currentOrder = 0, eventId = 0;
    CComPtr<ICETotals> totals;
    if (FAILED(hr = changeEvent->GetInitialChangeOrderID(&initialOrder)) ||
        FAILED(hr = changeEvent->get_ChangeOrderID(&currentOrder)) || FAILED(hr = changeEvent->get_ID(&eventId)) ||
        FAILED(hr = changeEvent->GetTotals(&totals)))
      return hr;
    // An event without totals counts as success and leaves the storage as it was.
    if (!totals) return S_OK;
    return WriteReportTotals(source, {initialOrder, currentOrder, eventId}, totals);
  });
}

// The two delete methods differ only in the data source member they pass in `remove`, and share
// creation, query and exception handling here.
HRESULT CReportTotals::DeleteTotal(const char* method, HRESULT (IReportTotalsDataSource::*remove)(long), LONG id) {
  return Guarded(method, [&]() -> HRESULT {
    CComPtr<IUnknown> made;
    const HRESULT hr = CreateDataSource(&made);
    if (FAILED(hr)) return hr;
    CComQIPtr<IReportTotalsDataSource> source(made.p);
    // The raw pointer is needed because the smart pointer's arrow operator does not cover calls
    // through a member pointer.
    return source ? (source.p->*remove)(id) : E_NOINTERFACE;
  });
}

HRESULT CReportTotals::DeleteChangeOrderTotal(LONG changeOrderId) {
  qzTiming timing("CReportTotals::DeleteChangeOrderTotal", __FILE__);
  return DeleteTotal("CReportTotals::DeleteChangeOrderTotals()", &IReportTotalsDataSource::DeleteChangeOrderTotal,
                     changeOrderId);
}

// This asks the source to delete by event id only; unlike an update, it makes no adjustment to a
// change order's totals.
HRESULT CReportTotals::DeleteChangeEventTotal(LONG changeEventId) {
  qzTiming timing("CReportTotals::DeleteChangeEventTotal", __FILE__);
  return DeleteTotal("CReportTotals::DeleteChangeEventTotal()", &IReportTotalsDataSource::DeleteChangeEventTotal,
                     changeEventId);
}
