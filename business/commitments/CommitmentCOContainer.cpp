/*
 * Supplies the registry scripts for the commitment change-order iterator and container, passing
 * each class's CLSID and names to one shared script builder under the same application and type
 * library ids.
 */
#include "business/commitments/CommitmentCOContainer.h"

#include "business/Alterwise_i.h"
#include "dataaccess/framework/Registration.h"
#include "win/module.h"

QString CCommitmentCOIterator::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CommitmentCOIterator, "CommitmentCOIterator", "CommitmentCOIterator Class",
                                     APPID_Alterwise, LIBID_Alterwise);
}

QString CCommitmentCOContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CommitmentCOContainer, "CommitmentCOContainer",
                                     "CommitmentCOContainer Class", APPID_Alterwise, LIBID_Alterwise);
}

