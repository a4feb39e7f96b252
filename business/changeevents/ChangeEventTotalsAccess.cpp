// The change event's pass-throughs to its totaller: recalculate, suspend,
// listen and read the totals.  Each reaches the totaller through
// Initialize when the event has none yet.
#include "business/changeevents/ChangeEvent.h"

#include "business/framework/MiddleLayerMessages.h"
#include "core/suite/qztiming.h"

namespace {
constexpr char kChangeEventTotalsAccessSource[] = "changeeventtotalsaccess";
}  // namespace

// Throws where the other methods return a code, so it must be called inside a RunReported body, as
// the methods below do. The returned pointer holds its own reference to the totaller.
CComPtr<ICETotaller> CChangeEvent::Totaller() {
  if (!totaller_) ThrowIfFailed(Initialize());
  // Initialize may succeed and still leave no totaller; the callers dereference the result without
  // a test of their own.
  if (!totaller_) throw vyMiddleLayerException(E_FAIL);
  return totaller_;
}

HRESULT CChangeEvent::UpdateTotals() {
  const qzTiming timing("CChangeEvent::UpdateTotals", kChangeEventTotalsAccessSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::UpdateTotals()", [&] {
    return Totaller()->CalculateTotals(CETO_OTHER, VARIANT_FALSE);
  });
}

HRESULT CChangeEvent::SuspendTotaling(VARIANT_BOOL suspend) {
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::SuspendTotaling()", [&] {
    // Does not create a totaller just to suspend it. With none yet the call succeeds and the
    // request is not kept for one made later.
    return totaller_ ? totaller_->Suspend(suspend) : S_OK;
  });
}

HRESULT CChangeEvent::AddTotalSink(ICETotalsSink* sink) {
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::AddTotalSink()",
                                                 [&] { return Totaller()->AddSink(sink); });
}

HRESULT CChangeEvent::RemoveTotalSink(ICETotalsSink* sink) {
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::RemoveTotalSink()",
                                                 [&] { return Totaller()->RemoveSink(sink); });
}

HRESULT CChangeEvent::GetTotals(ICETotals** totals) {
  static constexpr char kMethod[] = "CChangeEvent::GetTotals()";
  // Checked before the pointer is cleared; after that, a failure leaves the caller with null.
  if (!totals) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *totals = nullptr;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    // The query adds the reference that the caller has to release.
    return Totaller()->QueryInterface(IIDOf<ICETotals>, reinterpret_cast<void**>(totals));
  });
}

namespace {

// The price column that holds the total at a status level; none for the
// statuses beyond approval.
const char* StatusPriceColumn(EnumCEStatusType status) {
  // The three approved statuses share one column, so moving between them does not change where the
  // total goes.
  switch (status) {
    case CES_NOT_ISSUED: return "NotIssuedPrice";
    case CES_PENDING_1: return "Pending_1_Price";
    case CES_PENDING_2: return "Pending_2_Price";
    case CES_PENDING_3: return "Pending_3_Price";
    case CES_APPROVED_NOT_RELEASED:
    case CES_APPROVED_RELEASED:
    case CES_APPROVED_POSTED: return "ApprovedPrice";
    default: return nullptr;
  }
}

}  // namespace

// Copies the new totals into the event, then the price into the column of the current status. At
// CES_PENDING_2 with a price of 500, TotalPrice and Pending_2_Price both become 500, and the other
// level prices are not written here.
HRESULT CChangeEvent::OnTotalsChange(ICETotals* totals, EnumCETotallerOriginator, VARIANT_BOOL) {
  const qzTiming timing("CChangeEvent::OnTotalsChange", kChangeEventTotalsAccessSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::OnTotalsChanged()", [&] {
    // Comes before the pointer test, so a read-only event answers S_OK even to null totals.
    if (GetReadOnly()) return S_OK;
    if (!totals) return E_POINTER;
    // Stores without the BeforePropertyPut check that the setters make, and fires the update only
    // after the store, so listeners that read back find the new total.
    const auto copy = [&](EnumCETotalType kind, const char* name) {
      double total = 0.0;
      ThrowIfFailed(totals->GetTotal(kind, &total));
      StoreDirect(name, CComVariant(total));
      FirePropertyUpdateEvent(CComBSTR(QString::fromLatin1(name)), VARIANT_TRUE, CComVariant(total));
      return total;
    };
    (void)copy(CETT_CE_TOTAL_ESTIMATE, "TotalEstimate");
    const double price = copy(CETT_CE_TOTAL_PRICE, "TotalPrice");
    EnumCEStatusType status = CES_UNKNOWN;
    ThrowIfFailed(get_Status(&status));
    const char* column = StatusPriceColumn(status);
    // At a status without a column, such as CES_VOIDED, both totals are already updated and the
    // level prices stay as they were.
    if (!column) return S_OK;
    return UpdateValue(CComBSTR(QString::fromLatin1(column)), CComVariant(price));
  });
}

// The change order the event had when it was loaded or last saved; the
// report totals move the event's totals from it to the current one.
HRESULT CChangeEvent::GetInitialChangeOrderID(LONG* id) {
  if (!id) {
    return ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer,
                                                "CChangeEvent::GetInitialChangeOrderID()");
  }
  *id = initialChangeOrderId_;
  return S_OK;
}
