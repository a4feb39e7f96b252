// What the library's containers of saved business objects are made of: the
// framework's set over one data source, with finding, positioning, sorting
// and filtering, and the iterator that hands out one business object of the
// set's class per row.  A container or iterator class derives from the
// template with itself as T and adds its identity (event-log source,
// registry script, resource module) and its error-info answer.
#pragma once

#include "CMultiDispatch.h"
#include "business/framework/ContainerImpl.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/IteratorImpl.h"
#include "business/framework/RelativeIteratorImpl.h"
#include "business/framework/ServiceImpl.h"
#include "vyComErrorImpl.h"

template <class T, const CLSID* Clsid, class TObject>
class CDataSourceIterator : public CComObjectRootEx<CComSingleThreadModel>,
                            public CComCoClass<T, Clsid>,
                            public ISupportErrorInfo,
                            public CIteratorImpl<T>,
                            public IPersistentObjectIteratorImpl<T, TObject>,
                            public IRequireFactoryManagerImpl<T>,
                            public vyLogComErrorImpl<T> {};

// Its own CLSID answers with the iterator itself, for the comparisons of two
// iterators.
#define VY_DATA_SOURCE_ITERATOR_INTERFACES(Class, Clsid)                                        \
  VY_COM_INTERFACES(Class, VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectIterator),      \
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPersistentObjectIterator), \
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),                     \
                    VY_COM_ENTRY(ISupportErrorInfo), VY_COM_ENTRY_SELF(Clsid))                  \
  VY_MULTI_DISPATCH_ONLY(Class, vyMiddleLayerBusiness::IPersistentObjectIterator,               \
                         vyFactoryManager::IRequireFactoryManager)

template <class T, const CLSID* Clsid, class Interface, const CLSID* DataSourceClsid, class TIterator>
class CDataSourceContainer : public CComObjectRootEx<CComSingleThreadModel>,
                             public CComCoClass<T, Clsid>,
                             public ISupportErrorInfo,
                             public CDualInterface<Interface>,
                             public vyLogComErrorImpl<T>,
                             public CContainerImpl<T, DataSourceClsid, TIterator>,
                             public IPersistentObjectSetImpl<T>,
                             public IRelativeIteratorFindImpl<T>,
                             public IRelativeIteratorPositionImpl<T, TIterator>,
                             public IRequireFactoryManagerImpl<T>,
                             public ISupportSortingImpl<T>,
                             public CContainerSupportSortingImpl<T>,
                             public ISupportFilteringImpl<T>,
                             public CContainerSupportFilteringImpl<T>,
                             public IRowReadAheadForwardImpl<T> {};

// The class interface (which adds no method of its own) comes first.
#define VY_DATA_SOURCE_CONTAINER_INTERFACES(Class, Interface)                                                   \
  VY_COM_INTERFACES(Class, VY_COM_ENTRY(Interface), VY_COM_ENTRY2(IDispatch, Interface),                        \
                    VY_COM_ENTRY(ISupportErrorInfo), VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet), \
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),                                 \
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),                             \
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),                                     \
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting), VY_COM_ENTRY(vyMiddleLayer::ISupportFiltering), \
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRowReadAhead))                                       \
  VY_MULTI_DISPATCH_ONLY(Class, Interface, vyMiddleLayerBusiness::IPersistentObjectSet,                         \
                         vyMiddleLayerBusiness::IRelativeIteratorFind,                                          \
                         vyMiddleLayerBusiness::IRelativeIteratorPosition, vyFactoryManager::IRequireFactoryManager, \
                         vyMiddleLayer::ISupportSorting, vyMiddleLayer::ISupportFiltering,                      \
                         vyMiddleLayerDataAccess::IRowReadAhead)
