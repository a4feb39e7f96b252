/*
 * Writes the text as one error event with a fixed category and id, and turns the writer's bool
 * into S_OK or E_FAIL.
 */
#include "ReportEventLog.h"

#include "suite/eventlog.h"
#include "win/eventlog.h"

namespace {
constexpr char kModuleName[] = "Letterhook.dll";
constexpr WORD kCategory = 4;
constexpr DWORD kEventId = 100;
}  // namespace

HRESULT ReportEventLog(const QString& text) {
  const bool written =
      vysuite::WriteSuiteEvent(EVENTLOG_ERROR_TYPE, kCategory, kEventId, QString::fromLatin1(kModuleName), text);
  return written ? S_OK : E_FAIL;
}
