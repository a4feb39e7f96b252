/*
 * Builds the name of a task's right and removes that right from the current data folder's rights
 * store.
 */
#include "mfc/vytask.h"

#include "mfc/vygetapp.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"

QString vyTaskRightName(long commandId) { return QStringLiteral("%1:%2").arg(VYGetApp()->ProductCode()).arg(commandId); }

bool vyTask::RemoveFromSecurity() const {
  return vysuite::RightsStore(vysuite::CurrentDataFolder()).Remove(QStringLiteral("XS_TASK"), vyTaskRightName(ID()));
}
