/*
 * Builds the registry scripts for the entry iterator and its container. Both hand their own class
 * id, name and description to ChangeManagementClassScript with the same application and type
 * library ids, so a change of either shared id belongs in both.
 */
#include "business/corrlog/CorrLogEntryContainer.h"

#include "business/Alterwise_i.h"
#include "dataaccess/framework/Registration.h"
#include "win/module.h"

QString CCorrLogEntryIterator::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CorrLogEntryIterator, "CorrLogEntryIterator",
                                     "Brackwater Correspondence Log Entry Iterator Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

QString CCorrLogEntryContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CorrLogEntryContainer, "CorrLogEntryContainer",
                                     "Brackwater Correspondence Log Entry Container Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}
