/*
 * Passes an event from a COM caller to the suite's event-log writer and turns its answer into an
 * HRESULT.
 */
#include "suite/eventlogger/Logger.h"

#include "com/bstr.h"
#include "suite/eventlog.h"

HRESULT CLogger::LogEvent(long code, long type, BSTR source, BSTR description) {
  return vysuite::WriteSuiteEvent(static_cast<WORD>(type), 0, static_cast<DWORD>(code), QStringFromBSTR(source),
                                  QStringFromBSTR(description))
             ? S_OK
             : E_FAIL;
}
