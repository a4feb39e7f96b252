// The container of commitment change orders over their data source and its
// iterator: the framework's sets, with nothing of their own.
#pragma once

#include "business/commitments/CommitmentCO.h"
#include "business/framework/ContainerImpl.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/IteratorImpl.h"
#include "business/framework/RelativeIteratorImpl.h"

class CCommitmentCOIterator : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CCommitmentCOIterator, &CLSID_CommitmentCOIterator>,
                              public ISupportErrorInfo,
                              public CIteratorImpl<CCommitmentCOIterator>,
                              public IPersistentObjectIteratorImpl<CCommitmentCOIterator, CCommitmentCO>,
                              public IRequireFactoryManagerImpl<CCommitmentCOIterator>,
                              public vyLogComErrorImpl<CCommitmentCOIterator> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCOIterator";

  VY_COM_INTERFACES(CCommitmentCOIterator,
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY_SELF(CLSID_CommitmentCOIterator))
  VY_MULTI_DISPATCH_ONLY(CCommitmentCOIterator, vyMiddleLayerBusiness::IPersistentObjectIterator,
                         vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(vyMiddleLayerBusiness::IPersistentObjectIterator)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance();
};

class CCommitmentCOContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCommitmentCOContainer, &CLSID_CommitmentCOContainer>,
      public ISupportErrorInfo,
      public ICommitmentCOContainer,
      public vyLogComErrorImpl<CCommitmentCOContainer>,
      public CContainerImpl<CCommitmentCOContainer, &CLSID_CommitmentCODataSource, CCommitmentCOIterator>,
      public IPersistentObjectSetImpl<CCommitmentCOContainer>,
      public IRelativeIteratorFindImpl<CCommitmentCOContainer>,
      public IRelativeIteratorPositionImpl<CCommitmentCOContainer, CCommitmentCOIterator>,
      public IRequireFactoryManagerImpl<CCommitmentCOContainer>,
      public ISupportSortingImpl<CCommitmentCOContainer>,
      public CContainerSupportSortingImpl<CCommitmentCOContainer>,
      public ISupportFilteringImpl<CCommitmentCOContainer>,
      public CContainerSupportFilteringImpl<CCommitmentCOContainer> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCOContainer";

  VY_COM_INTERFACES(CCommitmentCOContainer,
                    VY_COM_ENTRY(ICommitmentCOContainer),
                    VY_COM_ENTRY2(IDispatch, ICommitmentCOContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportFiltering))
  VY_MULTI_DISPATCH_ONLY(CCommitmentCOContainer, ICommitmentCOContainer, vyMiddleLayerBusiness::IPersistentObjectSet,
                         vyMiddleLayerBusiness::IRelativeIteratorFind,
                         vyMiddleLayerBusiness::IRelativeIteratorPosition, vyFactoryManager::IRequireFactoryManager,
                         vyMiddleLayer::ISupportSorting, vyMiddleLayer::ISupportFiltering)
  VY_SUPPORTS_ERROR_INFO_FOR(ICommitmentCOContainer)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance();
};
