// The saved pricing views as a set: CCEPricingViewContainer walks, finds,
// sorts and filters the views of the pricing-view data source, and its
// iterator CCEPricingViewIterator hands out one CCEPricingView per row.
#pragma once

#include "business/framework/ContainerImpl.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/IteratorImpl.h"
#include "business/framework/RelativeIteratorImpl.h"
#include "business/pricingviews/CEPricingView.h"

class CCEPricingViewIterator : public CComObjectRootEx<CComSingleThreadModel>,
                               public CComCoClass<CCEPricingViewIterator, &CLSID_CEPricingViewIterator>,
                               public ISupportErrorInfo,
                               public CIteratorImpl<CCEPricingViewIterator>,
                               public IPersistentObjectIteratorImpl<CCEPricingViewIterator, CCEPricingView>,
                               public IRequireFactoryManagerImpl<CCEPricingViewIterator>,
                               public vyLogComErrorImpl<CCEPricingViewIterator> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CEPricingViewIterator";

  VY_COM_INTERFACES(CCEPricingViewIterator,
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY_SELF(CLSID_CEPricingViewIterator))
  VY_MULTI_DISPATCH_ONLY(CCEPricingViewIterator, vyMiddleLayerBusiness::IPersistentObjectIterator,
                         vyFactoryManager::IRequireFactoryManager)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance();
  [[nodiscard]] HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
};

class CCEPricingViewContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCEPricingViewContainer, &CLSID_CEPricingViewContainer>,
      public ISupportErrorInfo,
      public ICEPricingViewContainer,
      public vyLogComErrorImpl<CCEPricingViewContainer>,
      public CContainerImpl<CCEPricingViewContainer, &CLSID_CEPricingViewDataSource, CCEPricingViewIterator>,
      public IPersistentObjectSetImpl<CCEPricingViewContainer>,
      public IRelativeIteratorFindImpl<CCEPricingViewContainer>,
      public IRelativeIteratorPositionImpl<CCEPricingViewContainer, CCEPricingViewIterator>,
      public IRequireFactoryManagerImpl<CCEPricingViewContainer>,
      public ISupportSortingImpl<CCEPricingViewContainer>,
      public CContainerSupportSortingImpl<CCEPricingViewContainer>,
      public ISupportFilteringImpl<CCEPricingViewContainer>,
      public CContainerSupportFilteringImpl<CCEPricingViewContainer> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CEPricingViewContainer";

  VY_COM_INTERFACES(CCEPricingViewContainer,
                    VY_COM_ENTRY(ICEPricingViewContainer),
                    VY_COM_ENTRY2(IDispatch, ICEPricingViewContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportFiltering))
  VY_MULTI_DISPATCH_ONLY(CCEPricingViewContainer, ICEPricingViewContainer, vyMiddleLayerBusiness::IPersistentObjectSet,
                         vyMiddleLayerBusiness::IRelativeIteratorFind,
                         vyMiddleLayerBusiness::IRelativeIteratorPosition, vyFactoryManager::IRequireFactoryManager,
                         vyMiddleLayer::ISupportSorting, vyMiddleLayer::ISupportFiltering)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance();
  [[nodiscard]] HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
};
