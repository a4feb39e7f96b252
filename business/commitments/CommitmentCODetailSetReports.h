// What the two source files of the commitment change-order detail set
// share: how the set reports, and the set as its own member walk sees it.
#pragma once

#include "business/changeevents/LiteralReports.h"
#include "business/commitments/CommitmentCODetailMemoryContainer.h"

namespace commitments::detailset {

using T = CCommitmentCODetailMemoryContainer;

// Every report of the set carries its own text and goes to the event log
// with event code 0.
inline constexpr long kEventCode = 0;
inline HRESULT SetReport(HRESULT hr, const char* text) {
  return changeevents::ReportLiteral<T>(hr, text, kEventCode);
}
template <class Body>
HRESULT SetGuard(const char* text, Body&& body) noexcept {
  return changeevents::RunLiteral<T>(text, E_ABORT, E_ABORT, kEventCode, std::forward<Body>(body));
}
inline vyMiddleLayerBusiness::IPersistentObjectSet* AsSet(T& self) {
  return static_cast<vyMiddleLayerBusiness::IPersistentObjectSet*>(&self);
}

}  // namespace commitments::detailset
