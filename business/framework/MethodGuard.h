// The two handlers around every COM method body of the business library: a
// middle-layer exception leaves the method as the HRESULT it carries, with no
// report; any other exception is reported as E_ABORT with message 151 for
// interface I of class T under the method's text.
//
//   HRESULT CFoo::Bar() {
//     return RunReported<CFoo, IFoo>("CFoo::Bar()", [&] { ...; return S_OK; });
//   }
#pragma once

#include "business/framework/MiddleLayerMessages.h"
#include "com/types.h"
#include "vyMiddleLayerException.h"

#include <utility>

// The same guard, where an unexpected exception answers `unexpected`
// (E_FAIL for the few methods whose callers take E_ABORT for a cancel).
template <class T, class I, class Body>
[[nodiscard]] HRESULT RunReportedAs(HRESULT unexpected, const char* method, Body&& body) noexcept {
  try {
    return body();
  } catch (const vyMiddleLayerException& carried) {
    return carried.Result();
  } catch (...) {
    try {
      return T::template ReportMiddleLayerError<I>(unexpected, vyMiddleLayerMessage::kUnexpectedException, method);
    } catch (...) {
      return unexpected;  // the report itself failed: the result still goes back
    }
  }
}

template <class T, class I, class Body>
[[nodiscard]] HRESULT RunReported(const char* method, Body&& body) noexcept {
  return RunReportedAs<T, I>(E_ABORT, method, std::forward<Body>(body));
}

// Throws the HRESULT of a failed step that the method has nothing to add to.
inline void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) throw vyMiddleLayerException(hr);
}
