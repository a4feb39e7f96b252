// The suite's event logger: one entry of the event log per call.
#pragma once

#include "com/dispatch.h"

namespace vyEventLogger {

struct ILogger : IDispatch {
  // Writes one entry: the caller's event code and entry type (1 error,
  // 2 warning, 4 information, others as given), under the event source
  // "Brackwater" with the text "Message Source: <source>\n\n<description>".
  // E_FAIL when the event log cannot be written.
  virtual HRESULT LogEvent(long code, long type, BSTR source, BSTR description) = 0;
};

}  // namespace vyEventLogger

template <> inline constexpr IID IIDOf<vyEventLogger::ILogger> = MakeGuid("520E1786-2F9D-49C6-A4F5-B3AB1D35F269");

namespace vyEventLogger {
inline constexpr GUID LIBID_vyEventLogger = MakeGuid("37C89381-8CB7-4B06-B66B-E1D2210CCD32");
inline constexpr CLSID CLSID_Logger = MakeGuid("51FFF99E-092D-4E3E-A348-3E5B1A367B1E");
inline constexpr char kLoggerProgId[] = "vyEventLogger.Logger";
// The event source of the suite's entries.
inline constexpr char kEventSource[] = "Brackwater";
}  // namespace vyEventLogger

VY_DISPATCH_TABLE(vyEventLogger::ILogger, DispMethod<&vyEventLogger::ILogger::LogEvent>("LogEvent", 1))
