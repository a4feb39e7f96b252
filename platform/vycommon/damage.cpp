/*
 * Writes an error entry to the event log, with the source registered just for that entry; if
 * registering fails, the report is dropped silently.
 */
#include "vycommon/damage.h"

#include "win/eventlog.h"

namespace {

const QString kSource = QStringLiteral("Data files");

}  // namespace

void vyioDamage::Report(const QString& path, const QString& what) {
  HANDLE source = RegisterEventSource(kSource);
  if (!source) return;
  (void)ReportEvent(source, EVENTLOG_ERROR_TYPE, 0, kDamagedFileEvent,
                    {QStringLiteral("The data file %1 is damaged: %2.").arg(path, what)});
  (void)DeregisterEventSource(source);
}
