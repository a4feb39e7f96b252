// Sorting and filtering of a data-source container.  The container does not
// read a sort or a filter: it hands them to its data source, which orders
// and narrows the rows and tells its own sinks (among them every iterator of
// the container, which then lets go of the data source); then the container
// tells the sinks advised to it, in the order they were advised.
//
// The COM side with the sink registries, ISupportSortingImpl<T> and
// ISupportFilteringImpl<T>, is the one the data sources use: it asks
// T::GetSort / PutSort and T::GetFilter / PutFilter, which a data-source
// container takes from CContainerSupportSortingImpl<T> and
// CContainerSupportFilteringImpl<T> (a memory container from its own).  A
// vyMiddleLayerException on the way gives its HRESULT unchanged.
#pragma once

#include "business/framework/MethodGuard.h"
#include "dataaccess/framework/FilteringSupport.h"
#include "dataaccess/framework/SortingSupport.h"

template <class T>
class CContainerSupportSortingImpl {
  using ISupportSorting = vyMiddleLayer::ISupportSorting;

 public:
  virtual ~CContainerSupportSortingImpl() = default;

  virtual HRESULT GetSort(vyComUtils::IStringCollection** sort) {
    static constexpr char kMethod[] = "CContainerSupportSortingImpl::GetSort()";
    return RunReported<T, ISupportSorting>(kMethod, [&] { return Sorting(kMethod)->get_Sort(sort); });
  }
  virtual HRESULT PutSort(vyComUtils::IStringCollection* sort) {
    static constexpr char kMethod[] = "CContainerSupportSortingImpl::PutSort()";
    return RunReported<T, ISupportSorting>(kMethod, [&] { return Sorting(kMethod)->put_Sort(sort); });
  }

 private:
  ISupportSorting* Sorting(const char* method) {
    CComPtr<ISupportSorting>& sorting = static_cast<T&>(*this).DataSourceSorting();
    if (!sorting) {
      throw vyMiddleLayerException(T::template ReportMiddleLayerError<ISupportSorting>(
          E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, method));
    }
    return sorting;
  }
};

template <class T>
class CContainerSupportFilteringImpl {
  using ISupportFiltering = vyMiddleLayer::ISupportFiltering;
  using IFilterItemCollection = vyMiddleLayer::IFilterItemCollection;

 public:
  virtual ~CContainerSupportFilteringImpl() = default;

  virtual HRESULT GetFilter(IFilterItemCollection** filter) {
    static constexpr char kMethod[] = "CContainerSupportFilteringImpl::GetFilter()";
    return RunReported<T, ISupportFiltering>(kMethod, [&] { return Filtering(kMethod)->get_Filter(filter); });
  }
  virtual HRESULT PutFilter(IFilterItemCollection* filter) {
    static constexpr char kMethod[] = "CContainerSupportFilteringImpl::PutFilter()";
    return RunReported<T, ISupportFiltering>(kMethod, [&] { return Filtering(kMethod)->put_Filter(filter); });
  }

 private:
  ISupportFiltering* Filtering(const char* method) {
    CComPtr<ISupportFiltering>& filtering = static_cast<T&>(*this).DataSourceFiltering();
    if (!filtering) {
      throw vyMiddleLayerException(T::template ReportMiddleLayerError<ISupportFiltering>(
          E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, method));
    }
    return filtering;
  }
};
