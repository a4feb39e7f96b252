// What every navigation, sorting and filtering operation of a data source
// does first and last: the opened and connection tests, and the catch of any
// exception, each reported through the data source's error reporting for
// the interface of the operation.
#pragma once

#include "com/errorinfo.h"
#include "com/types.h"

#include <exception>

namespace vyDataSourceOperation {

inline constexpr long kMessageUnexpected = 151;
inline constexpr long kMessageNullPointer = 153;
inline constexpr long kMessageConnectionClosed = 205;
inline constexpr long kMessageNotOpened = 206;

// S_OK when the data source is opened and its connection not closed; else
// E_FAIL reported with message 206 or 205 and the operation's name.
template <class I, class T>
[[nodiscard]] HRESULT Preamble(const T& source, const char* operation) {
  if (!source.IsOpenedFlag()) return T::template ReportMiddleLayerError<I>(E_FAIL, kMessageNotOpened, operation);
  if (source.IsConnectionClosed()) {
    return T::template ReportMiddleLayerError<I>(E_FAIL, kMessageConnectionClosed, operation);
  }
  return S_OK;
}

// Runs `body`; an exception becomes E_ABORT reported with message 151.
template <class I, class T, class Body>
[[nodiscard]] HRESULT Guarded(const char* method, Body&& body) {
  try {
    return body();
  } catch (...) {
    return T::template ReportMiddleLayerError<I>(E_ABORT, kMessageUnexpected, method);
  }
}

// Runs `call`, an operation of the data source's accessor, with the
// thread's error info cleared first; its failure is reported for interface
// I with message `id` followed by what the accessor left as its cause (the
// data-file layer's words: a file another program holds, a damaged one),
// never by the words of an earlier failure.
template <class I, class T, class Call>
[[nodiscard]] HRESULT ReportingCause(long id, const char* method, Call&& call) {
  (void)SetErrorInfo(0, nullptr);
  const HRESULT hr = call();
  return FAILED(hr) ? T::template ReportMiddleLayerErrorWithCause<I>(hr, id, method) : hr;
}

}  // namespace vyDataSourceOperation
