// The saved pricing views as a set: CCEPricingViewContainer walks, finds,
// sorts and filters the views of the pricing-view data source, and its
// iterator CCEPricingViewIterator hands out one CCEPricingView per row.
#pragma once

#include "business/framework/BusinessModule.h"
#include "business/framework/DataSourceSet.h"
#include "business/pricingviews/CEPricingView.h"

class CCEPricingViewIterator
    : public CDataSourceIterator<CCEPricingViewIterator, &CLSID_CEPricingViewIterator, CCEPricingView> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CEPricingViewIterator";
  VY_DATA_SOURCE_ITERATOR_INTERFACES(CCEPricingViewIterator, CLSID_CEPricingViewIterator)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  [[nodiscard]] HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
};

class CCEPricingViewContainer
    : public CDataSourceContainer<CCEPricingViewContainer, &CLSID_CEPricingViewContainer, ICEPricingViewContainer,
                                  &CLSID_CEPricingViewDataSource, CCEPricingViewIterator> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CEPricingViewContainer";
  VY_DATA_SOURCE_CONTAINER_INTERFACES(CCEPricingViewContainer, ICEPricingViewContainer)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  [[nodiscard]] HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
};
