#include "mfc/vytask.h"

#include "mfc/vygetapp.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"

bool vyTask::RemoveFromSecurity() const {
  const QString right = QStringLiteral("%1:%2").arg(VYGetApp()->ProductCode()).arg(ID());
  return vysuite::RightsStore(vysuite::CurrentDataFolder()).Remove(QStringLiteral("XS_TASK"), right);
}
