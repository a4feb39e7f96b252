/*
 * Supplies the COM registration text and error-information answers for the change-event iterator
 * and container. Both classes register under the same application and type library, and their
 * walking and finding come from the base templates.
 */
#include "business/changeevents/ChangeEventContainer.h"

#include "business/framework/BusinessModule.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"

QString CChangeEventIterator::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeEventIterator, "ChangeEventIterator",
                                     "Brackwater Change Management ChangeEventIterator Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

HRESULT CChangeEventIterator::InterfaceSupportsErrorInfo(REFIID iid) {
  qzTiming timing("CChangeEventIterator::InterfaceSupportsErrorInfo", "changeeventiterator");
  // S_FALSE is a success code, so a caller must compare with S_OK; SUCCEEDED would accept any
  // interface.
  return iid == IIDOf<vyMiddleLayerBusiness::IPersistentObjectIterator> ? S_OK : S_FALSE;
}

QString CChangeEventContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_ChangeEventContainer, "ChangeEventContainer",
                                     "Brackwater Change Management ChangeEventContainer Class", APPID_Alterwise,
                                     LIBID_Alterwise);
}

HRESULT CChangeEventContainer::InterfaceSupportsErrorInfo(REFIID iid) {
  qzTiming timing("CChangeEventContainer::InterfaceSupportsErrorInfo", "changeeventcontainer");
  // The container vouches for its own interface alone, not for the iterator's.
  return iid == IIDOf<IChangeEventContainer> ? S_OK : S_FALSE;
}
