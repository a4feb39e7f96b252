/*
 * Supplies the registry script that registers the change order container class, built from its
 * class, application and type library ids.
 */
#include "business/changeorders/ChangeOrderContainer.h"

#include "business/Alterwise_i.h"
#include "dataaccess/framework/Registration.h"
#include "win/module.h"

QString CChangeOrderContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeOrderContainer, "ChangeOrderContainer",
                                     "Brackwater Change Management ChangeOrderContainer Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

