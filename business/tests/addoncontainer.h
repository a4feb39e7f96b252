// The test add-on class's data-source container and iterator, made of the
// framework's templates as the business library's containers are.
#pragma once

#include "addonobject.h"
#include "business/framework/ContainerImpl.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/IteratorImpl.h"
#include "business/framework/RelativeIteratorImpl.h"

namespace containertest {

// The address of this id is passed as a template argument to CComCoClass below, which needs an
// object with static storage; inline lets the header be included by several source files without
// duplicate definitions.
inline constexpr CLSID CLSID_TestAddonIterator = MakeGuid("2F6C8A13-95D7-4B40-8E61-C3A7D05B9E24");
inline constexpr CLSID CLSID_TestAddonContainer = MakeGuid("9A47E0C5-1D38-4F6B-B2E9-5C80F14D7A36");

// The container's own dual interface: no members of its own.
struct ITestAddonContainer : IDispatch {};

}  // namespace containertest

// An explicit specialization has to stand in a namespace that encloses the template, so
// containertest is closed around it and reopened. It also has to come before the container's
// interface table first asks for this id.
template <> inline constexpr IID IIDOf<containertest::ITestAddonContainer> = MakeGuid("47B2D9E0-6A15-4C83-9F7E-0D1C5B8A3E62");
VY_DISPATCH_TABLE(containertest::ITestAddonContainer)

namespace containertest {

// Data-source iterator assembled from CRTP bases: each implementation base takes the class itself
// as argument and can so reach its static members without virtual calls. CTestAddon is named as
// well, as the class of the objects the iterator stands on.
class CTestAddonIterator : public CComObjectRootEx<CComSingleThreadModel>,
                           public CComCoClass<CTestAddonIterator, &CLSID_TestAddonIterator>,
                           public ISupportErrorInfo,
                           public CIteratorImpl<CTestAddonIterator>,
                           public IPersistentObjectIteratorImpl<CTestAddonIterator, CTestAddon>,
                           public IRequireFactoryManagerImpl<CTestAddonIterator>,
                           public vyLogComErrorImpl<CTestAddonIterator> {
 public:
  // The classes here that derive from vyLogComErrorImpl each declare a string of this name ending
  // in their own name. CTestAddonMemoryIterator has neither the base nor the string.
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.TestAddonIterator";

  // IDispatch is entered through IPersistentObjectIterator, which fixes the base that answers for
  // it when several bases are dispatch interfaces. The last entry is keyed by the class id, not by
  // an interface id. ISupportErrorInfo is missing from the dispatch list because it derives from
  // IUnknown alone.
  VY_COM_INTERFACES(CTestAddonIterator,
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY_SELF(CLSID_TestAddonIterator))
  VY_MULTI_DISPATCH_ONLY(CTestAddonIterator, vyMiddleLayerBusiness::IPersistentObjectIterator,
                         vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(vyMiddleLayerBusiness::IPersistentObjectIterator)

  static HINSTANCE ResourceInstance();
};

// Container over the add-on data source. The iterator type is passed to both CContainerImpl and
// IRelativeIteratorPositionImpl, and the two must agree. Sorting and filtering each take a pair of
// bases, of which only the ISupport interface appears in the interface table.
class CTestAddonContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CTestAddonContainer, &CLSID_TestAddonContainer>,
      public ISupportErrorInfo,
      public CDualInterface<ITestAddonContainer>,
      public vyLogComErrorImpl<CTestAddonContainer>,
      public CContainerImpl<CTestAddonContainer, &CLSID_AddonDataSource, CTestAddonIterator>,
      public IPersistentObjectSetImpl<CTestAddonContainer>,
      public IRelativeIteratorFindImpl<CTestAddonContainer>,
      public IRelativeIteratorPositionImpl<CTestAddonContainer, CTestAddonIterator>,
      public IRequireFactoryManagerImpl<CTestAddonContainer>,
      public ISupportSortingImpl<CTestAddonContainer>,
      public CContainerSupportSortingImpl<CTestAddonContainer>,
      public ISupportFilteringImpl<CTestAddonContainer>,
      public CContainerSupportFilteringImpl<CTestAddonContainer> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.TestAddonContainer";

  // A new interface base has to be entered here before QueryInterface can find it, and in the
  // dispatch list below too if scripts are to call it. Unlike the iterator, the container has no
  // entry under its own class id.
  VY_COM_INTERFACES(CTestAddonContainer,
                    VY_COM_ENTRY(ITestAddonContainer),
                    VY_COM_ENTRY2(IDispatch, ITestAddonContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportFiltering))
  VY_MULTI_DISPATCH_ONLY(CTestAddonContainer, ITestAddonContainer, vyMiddleLayerBusiness::IPersistentObjectSet,
                         vyMiddleLayerBusiness::IRelativeIteratorFind,
                         vyMiddleLayerBusiness::IRelativeIteratorPosition, vyFactoryManager::IRequireFactoryManager,
                         vyMiddleLayer::ISupportSorting, vyMiddleLayer::ISupportFiltering)
  VY_SUPPORTS_ERROR_INFO_FOR(ITestAddonContainer)

  static HINSTANCE ResourceInstance();
};

using TestAddonContainer = CComObject<CTestAddonContainer>;

}  // namespace containertest
