// A data source's sort: the business objects name it as property names (a
// string collection), the class matches them against its CSortSpecs and
// reopens its cursor on the matched sort's index.
//
// CDataSourceSupportSortingImpl<T> reads and changes the sort;
// ISupportSortingImpl<T> implements ISupportSorting over it and tells the
// sorting-event sinks.  T supplies (beside CDataSourceImpl and
// IDataSourceImpl):
//   static const SortMap& GetSortMap();
//   HRESULT OnPutSort(long sort);   reopen the cursor on that index and
//                                   apply the held filter again
#pragma once

#include "CMultiDispatch.h"

#include "com/runtime.h"
#include "dataaccess/framework/DataSourceImpl.h"
#include "dataaccess/framework/EventSinkList.h"
#include "dataaccess/framework/OperationGuard.h"
#include "mfc/modulestate.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "vyDataAccess.h"

template <class T>
class CDataSourceSupportSortingImpl {
  using ISupportSorting = vyMiddleLayer::ISupportSorting;

 public:
  virtual ~CDataSourceSupportSortingImpl() = default;

  // A new collection of the current sort's property names, in key order.
  virtual HRESULT GetSort(vyComUtils::IStringCollection** sort) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("CCommonDataSourceFilteringImpl::GetSort()", [&] {
      if (const HRESULT hr = vyDataSourceOperation::Preamble<ISupportSorting>(Self(), "GetSort")) return hr;
      CComPtr<vyComUtils::IStringCollection> names;
      HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &names);
      if (FAILED(hr)) return hr;
      if (const CSortSpec* spec = Self().GetSortSpec(Self().GetCurrentSort())) {
        for (const CComBSTR& property : spec->GetProperties()) {
          long index = 0;
          hr = names->Add(property, &index);
          if (FAILED(hr)) return hr;
        }
      }
      *sort = names.Detach();
      return S_OK;
    });
  }

  // A null sort returns to the class's default sort and tells the data
  // source's own sinks; a sort of the class's changes to it; any other is
  // refused and the current sort stays.
  virtual HRESULT PutSort(vyComUtils::IStringCollection* sort) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("CCommonDataSourceFilteringImpl::PutSort()", [&] {
      if (const HRESULT hr = vyDataSourceOperation::Preamble<ISupportSorting>(Self(), "PutSort")) return hr;
      if (!sort) return PutDefaultSort();
      long count = 0;
      const HRESULT hr = sort->get_Count(&count);
      if (FAILED(hr)) return hr;
      if (count == 0) return E_INVALIDARG;
      for (const auto& [value, spec] : T::GetSortMap()) {
        if (!spec->Matches(sort)) continue;
        if (FAILED(Self().OnPutSort(value))) return E_FAIL;
        Self().SetCurrentSort(value);
        // The cursor was reopened on another index: whoever holds a place
        // in the old order (an iterator's bookmark) must hear of it.
        Self().IDataSourceImpl<T>::FireSortChangedEvent();
        return S_OK;
      }
      return E_FAIL;
    });
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
  template <class Body>
  static HRESULT Guarded(const char* method, Body&& body) {
    return vyDataSourceOperation::Guarded<ISupportSorting, T>(method, std::forward<Body>(body));
  }

  HRESULT PutDefaultSort() {
    const long sort = T::DefaultSort();
    const HRESULT hr = Self().OnPutSort(sort);
    if (FAILED(hr)) return hr;
    Self().IDataSourceImpl<T>::FireSortChangedEvent();
    Self().SetCurrentSort(sort);
    return S_OK;
  }
};

template <class T>
class ISupportSortingImpl : public CDualInterface<vyMiddleLayer::ISupportSorting> {
  using ISupportSorting = vyMiddleLayer::ISupportSorting;
  using ISortingEvents = vyMiddleLayer::ISortingEvents;

 public:
  virtual ~ISupportSortingImpl() {
    try {
      sinks_.Clear();
    } catch (...) {
      Report(E_ABORT, vyDataSourceOperation::kMessageUnexpected, "ISupportSortingImpl::~ISupportSortingImpl()");
    }
  }

  HRESULT get_Sort(vyComUtils::IStringCollection** sort) override {
    return Guarded("ISupportSortingImpl::get_Sort()", [&] {
      if (!sort) return E_POINTER;
      *sort = nullptr;
      return Self().GetSort(sort);
    });
  }

  HRESULT put_Sort(vyComUtils::IStringCollection* sort) override {
    return Guarded("ISupportSortingImpl::put_Sort()", [&] {
      const HRESULT hr = Self().PutSort(sort);
      if (SUCCEEDED(hr)) FireSortChangedEvent();
      return hr;
    });
  }

  HRESULT AdviseSortingEvents(ISortingEvents* sink, long* cookie) override {
    static constexpr char kMethod[] = "ISupportSortingImpl::AdviseSortingEvents()";
    return Guarded(kMethod, [&] { return sinks_.template Advise<ISupportSorting, T>(sink, cookie, kMethod); });
  }

  HRESULT UnAdviseSortingEvents(long cookie) override {
    static constexpr char kMethod[] = "ISupportSortingImpl::UnAdviseSortingEvents()";
    return Guarded(kMethod, [&] { return sinks_.template UnAdvise<ISupportSorting, T>(cookie, kMethod); });
  }

  // Tells every sorting-event sink the current sort (made only when there
  // is a sink to tell).
  virtual void FireSortChangedEvent() {
    if (sinks_.Empty()) return;
    try {
      CComPtr<vyComUtils::IStringCollection> sort;
      if (FAILED(Self().GetSort(&sort))) return;
      sinks_.ForEach([&](ISortingEvents* sink) { sink->OnSortChanged(sort); });
    } catch (...) {
      Report(E_ABORT, vyDataSourceOperation::kMessageUnexpected, "ISupportSortingImpl::FireSortChangedEvent()");
    }
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<ISupportSorting>(hr, id, method);
  }
  template <class Body>
  static HRESULT Guarded(const char* method, Body&& body) {
    return vyDataSourceOperation::Guarded<ISupportSorting, T>(method, std::forward<Body>(body));
  }

  CEventSinkList<ISortingEvents> sinks_;
};
