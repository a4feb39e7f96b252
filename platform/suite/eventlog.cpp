/*
 * Writes one suite entry to the event log: registers the source, reports the composed text as a
 * single string and returns whether that worked.
 */
#include "suite/eventlog.h"

#include "suite/vyEventLogger.h"
#include "win/eventlog.h"

namespace vysuite {

QString SuiteEventText(const QString& source, const QString& message) {
  return QStringLiteral("Message Source: ") + source + QStringLiteral("\n\n") + message;
}

bool WriteSuiteEvent(WORD type, WORD category, DWORD eventId, const QString& source, const QString& message) {
  HANDLE log = RegisterEventSource(QString::fromLatin1(vyEventLogger::kEventSource));
  if (!log) return false;
  // Kept in a variable so that the handle is released after a failure too.
  const BOOL written = ReportEvent(log, type, category, eventId, {SuiteEventText(source, message)});
  DeregisterEventSource(log);
  return written != FALSE;
}

}  // namespace vysuite
