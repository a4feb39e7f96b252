// The container of change orders over their data source and its
// iterator: the framework's sets, with nothing of their own.
#pragma once

#include "business/changeorders/ChangeOrder.h"
#include "business/framework/ContainerImpl.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/IteratorImpl.h"
#include "business/framework/RelativeIteratorImpl.h"

class CChangeOrderIterator : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CChangeOrderIterator, &CLSID_ChangeOrderIterator>,
                              public ISupportErrorInfo,
                              public CIteratorImpl<CChangeOrderIterator>,
                              public IPersistentObjectIteratorImpl<CChangeOrderIterator, CChangeOrder>,
                              public IRequireFactoryManagerImpl<CChangeOrderIterator>,
                              public vyLogComErrorImpl<CChangeOrderIterator> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeOrderIterator";

  VY_COM_INTERFACES(CChangeOrderIterator,
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY_SELF(CLSID_ChangeOrderIterator))
  VY_MULTI_DISPATCH_ONLY(CChangeOrderIterator, vyMiddleLayerBusiness::IPersistentObjectIterator,
                         vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(vyMiddleLayerBusiness::IPersistentObjectIterator)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance();
};

class CChangeOrderContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CChangeOrderContainer, &CLSID_ChangeOrderContainer>,
      public ISupportErrorInfo,
      public IChangeOrderContainer,
      public vyLogComErrorImpl<CChangeOrderContainer>,
      public CContainerImpl<CChangeOrderContainer, &CLSID_ChangeOrderDataSource, CChangeOrderIterator>,
      public IPersistentObjectSetImpl<CChangeOrderContainer>,
      public IRelativeIteratorFindImpl<CChangeOrderContainer>,
      public IRelativeIteratorPositionImpl<CChangeOrderContainer, CChangeOrderIterator>,
      public IRequireFactoryManagerImpl<CChangeOrderContainer>,
      public ISupportSortingImpl<CChangeOrderContainer>,
      public CContainerSupportSortingImpl<CChangeOrderContainer>,
      public ISupportFilteringImpl<CChangeOrderContainer>,
      public CContainerSupportFilteringImpl<CChangeOrderContainer> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeOrderContainer";

  VY_COM_INTERFACES(CChangeOrderContainer,
                    VY_COM_ENTRY(IChangeOrderContainer),
                    VY_COM_ENTRY2(IDispatch, IChangeOrderContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportFiltering))
  VY_MULTI_DISPATCH_ONLY(CChangeOrderContainer, IChangeOrderContainer, vyMiddleLayerBusiness::IPersistentObjectSet,
                         vyMiddleLayerBusiness::IRelativeIteratorFind,
                         vyMiddleLayerBusiness::IRelativeIteratorPosition, vyFactoryManager::IRequireFactoryManager,
                         vyMiddleLayer::ISupportSorting, vyMiddleLayer::ISupportFiltering)
  VY_SUPPORTS_ERROR_INFO_FOR(IChangeOrderContainer)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance();
};
