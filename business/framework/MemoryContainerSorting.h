// Sorting of a memory container.  The sort lives in the memory set (the
// ordered object collection), which orders the members by it; the data
// source is neither asked nor changed.  ISupportSortingImpl<C> (the COM side
// with the sinks of sort changes) asks C::GetSort and C::PutSort, which a
// memory container takes from here.  A new sort tells the set's iterators
// through the set's own events, and then the container's sinks.
#pragma once

#include "business/framework/MethodGuard.h"
#include "dataaccess/framework/SortingSupport.h"
#include "suite/dataaccess/vyObjectCollection.h"

template <class C>
class CMemoryContainerSupportSortingImpl {
  using ISupportSorting = vyMiddleLayer::ISupportSorting;

 public:
  virtual ~CMemoryContainerSupportSortingImpl() = default;

  // The memory set's sort; null when it has none.
  virtual HRESULT GetSort(vyComUtils::IStringCollection** sort) {
    return RunReported<C, ISupportSorting>("CMemoryContainerSupportSortingImpl::GetSort()",
                                           [&] { return MemorySet()->get_Sort(sort); });
  }
  // The members take their places in the order of the new sort.
  virtual HRESULT PutSort(vyComUtils::IStringCollection* sort) {
    return RunReported<C, ISupportSorting>("CMemoryContainerSupportSortingImpl::PutSort()",
                                           [&] { return MemorySet()->put_Sort(sort); });
  }

 private:
  // Made on first use; a failure there raises the middle-layer exception.
  vyMiddleLayerBusiness::IOrderedObjectCollection* MemorySet() { return static_cast<C&>(*this).GetMemorySet(); }
};
