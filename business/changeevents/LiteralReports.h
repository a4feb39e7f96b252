// How the memory sets of the change events report: a literal text (the
// class and method, a dash and what failed), error info of class T, and an
// event-log entry under the unspecified source with the class's event code.
#pragma once

#include "com/types.h"
#include "vyMiddleLayerException.h"

#include <QString>

namespace changeevents {

template <class T>
HRESULT ReportLiteral(HRESULT hr, const char* text, long eventCode) {
  return T::ReportClasslessError(hr, QString::fromLatin1(text), nullptr, eventCode);
}

// Runs `body`: a middle-layer exception leaves as the HRESULT it carries;
// any other is reported as `reported` with `text`, and `result` answers.
template <class T, class Body>
HRESULT RunLiteral(const char* text, HRESULT reported, HRESULT result, long eventCode, Body&& body) noexcept {
  try {
    return body();
  } catch (const vyMiddleLayerException& carried) {
    return carried.Result();
  } catch (...) {
    try {
      (void)ReportLiteral<T>(reported, text, eventCode);
    } catch (...) {
    }
    return result;
  }
}

}  // namespace changeevents
