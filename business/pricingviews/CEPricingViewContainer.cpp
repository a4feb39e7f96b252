/*
 * Gives the pricing-view set and its iterator their registration scripts and error-info answers;
 * walking and finding come from the data-source templates they derive from.
 */
#include "business/pricingviews/CEPricingViewContainer.h"

#include "business/Alterwise_i.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/Registration.h"
#include "win/module.h"

QString CCEPricingViewIterator::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CEPricingViewIterator, "CEPricingViewIterator", "CEPricingViewIterator Class",
                                     APPID_Alterwise, LIBID_Alterwise);
}

// Answers for the generic iterator interface, since the iterator has no interface of its own.
HRESULT CCEPricingViewIterator::InterfaceSupportsErrorInfo(REFIID iid) {
  qzTiming timing("CCEPricingViewIterator::InterfaceSupportsErrorInfo", __FILE__);
  return iid == IIDOf<vyMiddleLayerBusiness::IPersistentObjectIterator> ? S_OK : S_FALSE;
}

QString CCEPricingViewContainer::GetRegistryScript() {
  return ChangeManagementClassScript(CLSID_CEPricingViewContainer, "CEPricingViewContainer",
                                     "CEPricingViewContainer Class", APPID_Alterwise, LIBID_Alterwise);
}

// The match is on the exact IID: IDispatch gets S_FALSE although ICEPricingViewContainer derives
// from it.
HRESULT CCEPricingViewContainer::InterfaceSupportsErrorInfo(REFIID iid) {
  qzTiming timing("CCEPricingViewContainer::InterfaceSupportsErrorInfo", __FILE__);
  return iid == IIDOf<ICEPricingViewContainer> ? S_OK : S_FALSE;
}
