// A data source's filter: the business objects hand it as a filter-item
// collection, the class recognises its shape among its filter templates
// (the filter id) and puts the translated filter on its cursor.
//
// CDataSourceSupportFilteringImpl<T> reads and changes the filter and keeps a
// copy of the one applied; ISupportFilteringImpl<T> implements
// ISupportFiltering over it and tells the filtering-event sinks.  T supplies:
//   bool FindFilterId(IFilterItemCollection* filter, long* filterId);
//   HRESULT OnPutFilter(IFilterItemCollection* filter, long filterId);
// A filter that the class cannot apply leaves the filter that was applied
// before on the cursor and held, so that what get_Filter answers is always
// what narrows the rows.
#pragma once

#include "CMultiDispatch.h"

#include "dataaccess/framework/DataSourceImpl.h"
#include "dataaccess/framework/EventSinkList.h"
#include "dataaccess/framework/OperationGuard.h"
#include "mfc/modulestate.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "vyDataAccess.h"

#include <QString>

namespace vyFiltering {
inline constexpr long kNoFilter = -1;
inline constexpr long kMessageFilterNotApplied = 320;
inline constexpr long kMessageFilterNotRecognised = 321;
// Module message: a data source's own words for a filter it could not
// apply, which tell no more than message 320.
inline constexpr long kMessageSourceFilterNotApplied = 114;
}  // namespace vyFiltering

// One item of a filter-template text:
// <FilterItem Property="name" Type="type" Operation="operation"/>
QString MakeFilterItemXml(const QString& property, long type, long operation);

template <class T>
class CDataSourceSupportFilteringImpl {
  using ISupportFiltering = vyMiddleLayer::ISupportFiltering;
  using IFilterItemCollection = vyMiddleLayer::IFilterItemCollection;

 public:
  virtual ~CDataSourceSupportFilteringImpl() = default;

  // A copy of the held filter; null when none is held.
  virtual HRESULT GetFilter(IFilterItemCollection** filter) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("CDataSourceSupportFilteringImpl::GetFilter()", [&] {
      if (const HRESULT hr = vyDataSourceOperation::Preamble<ISupportFiltering>(Self(), "GetFilter")) return hr;
      *filter = nullptr;
      return heldFilter_ ? heldFilter_->Copy(filter) : S_OK;
    });
  }

  virtual HRESULT PutFilter(IFilterItemCollection* filter) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    static constexpr char kMethod[] = "CDataSourceSupportFilteringImpl::PutFilter()";
    return Guarded(kMethod, [&] {
      if (const HRESULT hr = vyDataSourceOperation::Preamble<ISupportFiltering>(Self(), "PutFilter")) return hr;
      long filterId = vyFiltering::kNoFilter;
      if (filter && !Self().FindFilterId(filter, &filterId)) {
        return Report(E_INVALIDARG, vyFiltering::kMessageFilterNotRecognised, kMethod);
      }
      // The copy is taken before anything changes, so that a filter that
      // cannot be kept is not applied either.
      CComPtr<IFilterItemCollection> copy;
      if (filter) {
        const HRESULT hr = filter->Copy(&copy);
        if (FAILED(hr)) return hr;
      }
      (void)SetErrorInfo(0, nullptr);  // a reason found afterwards is the failing step's
      const HRESULT hr = Self().OnPutFilter(filter, filterId);
      if (FAILED(hr)) {
        const QString why = vyErrorReport::CurrentErrorDescription();
        RestoreHeldFilter();
        return ReportWithReason(hr, vyFiltering::kMessageFilterNotApplied, kMethod, why);
      }
      Self().IDataSourceImpl<T>::FireFilterChangedEvent();
      heldFilter_ = copy;
      heldId_ = filterId;
      return hr;
    });
  }

  long GetFilterID() const { return heldId_; }
  IFilterItemCollection* GetHeldFilter() const { return heldFilter_; }

 private:
  T& Self() { return static_cast<T&>(*this); }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<ISupportFiltering>(hr, id, method);
  }
  // The message, followed by why the step that failed failed, when it said
  // more than that it could not apply the filter.
  static HRESULT ReportWithReason(HRESULT hr, long id, const char* method, const QString& why) {
    QString own;
    (void)T::GetModuleErrorText(hr, vyFiltering::kMessageSourceFilterNotApplied, &own);
    QString text;
    if (why.isEmpty() || why == own || !T::GetMiddleLayerErrorText(hr, id, &text)) return Report(hr, id, method);
    return T::template ReportError<ISupportFiltering>(hr, text + QStringLiteral("  ") + why, method);
  }
  template <class Body>
  static HRESULT Guarded(const char* method, Body&& body) {
    return vyDataSourceOperation::Guarded<ISupportFiltering, T>(method, std::forward<Body>(body));
  }

  // Puts the held filter back on the cursor after a failed change; when even
  // that fails the rows are unfiltered, and the held filter goes with it.
  void RestoreHeldFilter() {
    if (SUCCEEDED(Self().OnPutFilter(heldFilter_, heldId_))) return;
    heldFilter_.Release();
    heldId_ = vyFiltering::kNoFilter;
    Self().OnPutFilter(nullptr, vyFiltering::kNoFilter);
  }

  CComPtr<IFilterItemCollection> heldFilter_;
  long heldId_ = vyFiltering::kNoFilter;
};

template <class T>
class ISupportFilteringImpl : public CDualInterface<vyMiddleLayer::ISupportFiltering> {
  using ISupportFiltering = vyMiddleLayer::ISupportFiltering;
  using IFilteringEvents = vyMiddleLayer::IFilteringEvents;
  using IFilterItemCollection = vyMiddleLayer::IFilterItemCollection;

 public:
  virtual ~ISupportFilteringImpl() {
    try {
      sinks_.Clear();
    } catch (...) {
      Report(E_ABORT, vyDataSourceOperation::kMessageUnexpected, "ISupportFilteringImpl::~ISupportFilteringImpl()");
    }
  }

  HRESULT get_Filter(IFilterItemCollection** filter) override {
    return Guarded("ISupportFilteringImpl::get_Filter", [&] {
      if (!filter) return E_POINTER;
      *filter = nullptr;
      return Self().GetFilter(filter);
    });
  }

  HRESULT put_Filter(IFilterItemCollection* filter) override {
    return Guarded("ISupportFilteringImpl::PutFilter", [&] {
      const HRESULT hr = Self().PutFilter(filter);
      if (SUCCEEDED(hr)) FireFilterChangedEvent();
      return hr;
    });
  }

  HRESULT AdviseFilteringEvents(IFilteringEvents* sink, long* cookie) override {
    static constexpr char kMethod[] = "ISupportFilteringImpl::AdviseFilteringEvents()";
    return Guarded(kMethod, [&] { return sinks_.template Advise<ISupportFiltering, T>(sink, cookie, kMethod); });
  }

  HRESULT UnAdviseFilteringEvents(long cookie) override {
    static constexpr char kMethod[] = "ISupportFilteringImpl::UnAdviseFilteringEvents()";
    return Guarded(kMethod, [&] { return sinks_.template UnAdvise<ISupportFiltering, T>(cookie, kMethod); });
  }

  // Tells every filtering-event sink a copy of the current filter (null for
  // none), made only when there is a sink to tell.
  virtual void FireFilterChangedEvent() {
    if (sinks_.Empty()) return;
    try {
      CComPtr<IFilterItemCollection> filter;
      if (FAILED(Self().GetFilter(&filter))) return;
      sinks_.ForEach([&](IFilteringEvents* sink) { sink->OnFilterChanged(filter); });
    } catch (...) {
      Report(E_ABORT, vyDataSourceOperation::kMessageUnexpected, "ISupportFilteringImpl::FireFilterChangedEvent()");
    }
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<ISupportFiltering>(hr, id, method);
  }
  template <class Body>
  static HRESULT Guarded(const char* method, Body&& body) {
    return vyDataSourceOperation::Guarded<ISupportFiltering, T>(method, std::forward<Body>(body));
  }

  CEventSinkList<IFilteringEvents> sinks_;
};
