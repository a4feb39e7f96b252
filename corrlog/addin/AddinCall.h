// How the add-ins call Office and the log: a failed call ends the operation
// as an exception does, and every operation catches all of them.
#pragma once

#include "ReportEventLog.h"

#include "com/types.h"

#include <exception>

// A failed call inside an add-in operation.
struct AddinCallFailed : std::exception {
  explicit AddinCallFailed(HRESULT result) : hr(result) {}
  const char* what() const noexcept override { return "add-in call failed"; }
  HRESULT hr;
};

// `hr` when it succeeded; else ends the operation.
inline HRESULT Check(HRESULT hr) {
  if (FAILED(hr)) throw AddinCallFailed(hr);
  return hr;
}

// Runs `body(last)`, which keeps its latest result in `last`; any exception
// is written to the event log as "Exception in <where>".  The latest result
// is the answer either way.
template <class Body>
HRESULT GuardedResult(const char* where, Body&& body) {
  HRESULT last = S_OK;
  try {
    body(last);
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in ") + QLatin1String(where));
  }
  return last;
}
