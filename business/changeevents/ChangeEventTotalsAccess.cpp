// The change event's pass-throughs to its totaller: recalculate, suspend,
// listen and read the totals.  Each reaches the totaller through
// Initialize when the event has none yet.
#include "business/changeevents/ChangeEvent.h"

#include "business/framework/MiddleLayerMessages.h"
#include "core/suite/qztiming.h"

namespace {
constexpr char kSource[] = "changeeventtotalsaccess";
}  // namespace

CComPtr<ICETotaller> CChangeEvent::Totaller() {
  if (!totaller_) ThrowIfFailed(Initialize());
  if (!totaller_) throw vyMiddleLayerException(E_FAIL);
  return totaller_;
}

HRESULT CChangeEvent::UpdateTotals() {
  const qzTiming timing("CChangeEvent::UpdateTotals", kSource);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::UpdateTotals()", [&] {
    return Totaller()->CalculateTotals(CETO_OTHER, VARIANT_FALSE);
  });
}

HRESULT CChangeEvent::SuspendTotaling(VARIANT_BOOL suspend) {
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::SuspendTotaling()", [&] {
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
  if (!totals) return ReportMiddleLayerError<IChangeEvent>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *totals = nullptr;
  return RunReported<CChangeEvent, IChangeEvent>(kMethod, [&] {
    return Totaller()->QueryInterface(IIDOf<ICETotals>, reinterpret_cast<void**>(totals));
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
