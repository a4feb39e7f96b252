#include "business/changeorders/ChangeOrderContainer.h"

#include "business/Alterwise_i.h"
#include "dataaccess/framework/Registration.h"
#include "win/module.h"

QString CChangeOrderIterator::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeOrderIterator, "ChangeOrderIterator",
                                     "Brackwater Change Management ChangeOrderIterator Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

HINSTANCE CChangeOrderIterator::ResourceInstance() { return GetModuleHandleA("Alterwise"); }

QString CChangeOrderContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeOrderContainer, "ChangeOrderContainer",
                                     "Brackwater Change Management ChangeOrderContainer Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

HINSTANCE CChangeOrderContainer::ResourceInstance() { return GetModuleHandleA("Alterwise"); }
