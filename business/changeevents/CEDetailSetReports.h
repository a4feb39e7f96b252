// What the two source files of the change-event detail set share: how the
// set reports.
#pragma once

#include "business/changeevents/CEDetailMemoryContainer.h"
#include "business/changeevents/LiteralReports.h"

#include <utility>

namespace changeevents {

// Every report of the detail set carries its own text and goes to the event
// log under the unspecified source with event code 0.
inline constexpr long kDetailSetEventCode = 0;
inline HRESULT DetailSetReport(HRESULT hr, const char* text) {
  return ReportLiteral<CCEDetailMemoryContainer>(hr, text, kDetailSetEventCode);
}
template <class Body>
HRESULT DetailSetGuard(const char* text, HRESULT reported, HRESULT result, Body&& body) noexcept {
  return RunLiteral<CCEDetailMemoryContainer>(text, reported, result, kDetailSetEventCode, std::forward<Body>(body));
}
template <class Body>
HRESULT DetailSetGuard(const char* text, Body&& body) noexcept {
  return DetailSetGuard(text, E_ABORT, E_ABORT, std::forward<Body>(body));
}

}  // namespace changeevents
