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

template <class T, class I, class Body>
[[nodiscard]] HRESULT RunReported(const char* method, Body&& body) noexcept {
  try {
    return body();
  } catch (const vyMiddleLayerException& carried) {
    return carried.Result();
  } catch (...) {
    try {
      return T::template ReportMiddleLayerError<I>(E_ABORT, vyMiddleLayerMessage::kUnexpectedException, method);
    } catch (...) {
      return E_ABORT;  // the report itself failed: the result still goes back
    }
  }
}

// Throws the HRESULT of a failed step that the method has nothing to add to.
inline void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) throw vyMiddleLayerException(hr);
}
