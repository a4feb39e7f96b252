// The data-source object: CDataSourceImpl owns the accessor and the property
// handler, keeps the current sort and turns an object id into find values;
// IDataSourceImpl implements IDataSource over them.
//
// A data-source class T derives from both (and from the connection support
// of ConnectionSupport.h and vyLogComErrorImpl) and supplies:
//   HRESULT OnOpen();   open the data file, make the cursor for the current
//                       sort, give it to the accessor, make the handler and
//                       SetHandler it
//   HRESULT OnClose();  free what OnOpen made and close the file
//   static const SortMap& GetSortMap();
//   static constexpr long kDefaultSort (optional; 0 when absent)
#pragma once

#include "CMultiDispatch.h"

#include "com/safearray.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "dataaccess/framework/OperationGuard.h"
#include "dataaccess/framework/PropertyHandler.h"
#include "dataaccess/framework/SortSpec.h"
#include "mfc/modulestate.h"
#include "suite/vyComUtils.h"

#include <utility>
#include <vector>

template <class T, class Accessor, class Handler, class Sorts = qzChangeManagementSorts>
class CDataSourceImpl {
 public:
  CDataSourceImpl() : currentSort_(DefaultSort()) {}
  virtual ~CDataSourceImpl() = default;

  static constexpr long DefaultSort() {
    if constexpr (requires { T::kDefaultSort; }) {
      return T::kDefaultSort;
    } else {
      return 0;
    }
  }

  bool IsClosed() const { return !static_cast<const T&>(*this).IsOpenedFlag(); }
  // The data connection may change only while the data source is closed.
  bool CanChangeDataConnection() const { return IsClosed(); }
  Accessor& GetAccessor() { return accessor_; }
  void SetHandler(Handler* handler) { handler_ = handler; }
  Handler* GetHandler() const { return handler_; }
  const CSortSpec* GetSortSpec(long sort) const {
    const SortMap& sorts = T::GetSortMap();
    const auto found = sorts.find(sort);
    return found == sorts.end() ? nullptr : found->second.get();
  }
  long GetCurrentSort() const { return currentSort_; }
  void SetCurrentSort(long sort) { currentSort_ = sort; }
  void SetStatusText(const CComBSTR& text) { statusText_ = text; }
  const CComBSTR& GetStatusText() const { return statusText_; }

  // Puts the key of the current sort from an object id (a pair collection
  // of key property names and values) into the cursor as find values.
  // E_FAIL for an object id that is not a pair collection or names none of
  // the key's properties; DISP_E_TYPEMISMATCH for a value that does not fit
  // its column.
  HRESULT SetFindValuesFromObjectID(const VARIANT& objectId) {
    try {
      return FindValuesFrom(objectId);
    } catch (...) {
      return T::template ReportMiddleLayerError<vyMiddleLayerDataAccess::IDataSource>(
          E_ABORT, 151, "CDataSourceImpl::SetFindValuesFromObjectID()");
    }
  }

 private:
  HRESULT FindValuesFrom(const VARIANT& objectId) {
    if (objectId.vt != VT_DISPATCH || !objectId.pdispVal) return E_FAIL;
    CComQIPtr<vyComUtils::IPairCollection> pairs(objectId.pdispVal);
    if (!pairs) return E_FAIL;
    const CSortSpec* sort = GetSortSpec(GetCurrentSort());
    if (!sort || !handler_) return E_FAIL;
    bool valueSet = false;
    for (const CComBSTR& property : sort->GetProperties()) {
      CPropertyColumnDataSpecBase* column = nullptr;
      HRESULT hr = handler_->FindColumnSpec(property, &column);
      if (FAILED(hr)) return hr;
      std::unique_ptr<vyData> value = column->CreateVYData();
      if (!value) return E_FAIL;
      hr = accessor_.SetFindValue(column->ColumnName(), *value);
      if (FAILED(hr)) return hr;
      if (!pairs) continue;
      CComPtr<vyComUtils::IPair> pair;
      if (FAILED(pairs->Item(CComVariant(property), &pair))) {
        pairs.Release();  // no more keys from the object id
        continue;
      }
      if (!pair) continue;
      CComVariant given;
      hr = pair->get_Value(&given);
      if (FAILED(hr)) return hr;
      CComVariant typed;
      if (FAILED(VariantChangeType(&typed, &given, 0, column->GetWriteType())) ||
          !column->ConvertFromVariant(typed, value.get())) {
        return DISP_E_TYPEMISMATCH;
      }
      hr = accessor_.SetFindValue(column->ColumnName(), *value);
      if (FAILED(hr)) return hr;
      valueSet = true;
    }
    return valueSet ? S_OK : E_FAIL;
  }

  Accessor accessor_;
  Handler* handler_ = nullptr;
  long currentSort_;
  CComBSTR statusText_;
};

template <class T, class HandlerInstances = long>
class IDataSourceImpl : public CDualInterface<vyMiddleLayerDataAccess::IDataSource> {
  using IDataSourceEvents = vyMiddleLayerDataAccess::IDataSourceEvents;

 public:
  virtual ~IDataSourceImpl() {
    try {
      sinks_.clear();
    } catch (...) {
      Report(E_ABORT, 151, "ReleaseEventSinks()");
    }
  }

  bool IsOpenedFlag() const { return opened_; }

  HRESULT Open() override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("IDataSourceImpl::Open()", [&] { return DoOpen(); });
  }

  HRESULT Close() override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
      if (!opened_) return Report(E_FAIL, 206, "Close");
      FireOnClosingEvent();
      Self().OnClose();
      Self().UnAdviseConnectionEvents();
      opened_ = false;
      Self().SetStatusText(CComBSTR());
      return S_OK;
    } catch (...) {
      Self().UnAdviseConnectionEvents();
      return Report(E_ABORT, 151, "IDataSourceImpl::Close()");
    }
  }

  HRESULT AddNewRow() override {
    return RowOperation("AddNewRow", "IDataSourceImpl::AddNewRow()", [](auto& accessor) { return accessor.AddNew(); });
  }
  HRESULT SaveRow() override {
    return RowOperation("SaveRow", "IDataSourceImpl::SaveRow()", [](auto& accessor) { return accessor.Save(); });
  }
  HRESULT DeleteRow() override {
    return RowOperation("DeleteRow", "IDataSourceImpl::DeleteRow()", [](auto& accessor) { return accessor.Delete(); });
  }

  // A value that the property's column refuses writes nothing and is
  // answered with its failure and error info saying why.
  HRESULT SetColumnValue(BSTR name, VARIANT value) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("IDataSourceImpl::SetColumnValue()", [&] {
      if (const HRESULT hr = Preamble("SetColumnValue")) return hr;
      if (SysStringLen(name) == 0) return E_INVALIDARG;
      Self().SetStatusText(CComBSTR());
      SetErrorInfo(0, nullptr);
      const HRESULT hr = Self().GetHandler()->SetColumnValue(name, value);
      if (FAILED(hr)) return ReportPropertyFailure(hr, name, "written", "IDataSourceImpl::SetColumnValue()");
      return S_OK;
    });
  }

  HRESULT GetColumnValue(BSTR name, VARIANT* value) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("IDataSourceImpl::GetColumnValue()", [&] {
      if (const HRESULT hr = Preamble("GetColumnValue")) return hr;
      if (!value) return E_POINTER;
      if (SysStringLen(name) == 0) return E_INVALIDARG;
      VariantInit(value);
      SetErrorInfo(0, nullptr);
      const HRESULT hr = Self().GetHandler()->GetColumnValue(name, value);
      if (FAILED(hr)) return ReportPropertyFailure(hr, name, "read", "IDataSourceImpl::GetColumnValue()");
      return S_OK;
    });
  }

  HRESULT FindRowEQ(VARIANT objectId, VARIANT_BOOL* found) override {
    return Find("IDataSourceImpl::FindRowEQ()", objectId, found, [](auto& accessor, VARIANT_BOOL* out) {
      return accessor.FindEQ(out);
    });
  }
  HRESULT Contains(VARIANT objectId, VARIANT_BOOL* contained) override {
    return Find("IDataSourceImpl::Contains()", objectId, contained, [](auto& accessor, VARIANT_BOOL* out) {
      return accessor.Contains(out);
    });
  }

  HRESULT GetTimestamps(VARIANT* stamps) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("IDataSourceImpl::GetDateTimeStamps()", [&] {
      if (const HRESULT hr = Preamble("GetTimestamps")) return hr;
      if (!stamps) return E_POINTER;
      VariantInit(stamps);
      return Self().GetHandler()->GetDateTimeStamps(stamps);
    });
  }

  // Cookies count from 1 for each data source.
  HRESULT Advise(IDataSourceEvents* sink, long* cookie) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("IDataSourceImpl::Advise()", [&] {
      if (!cookie) return E_POINTER;
      *cookie = 0;
      if (!sink) return Report(E_INVALIDARG, 154, "IDataSourceImpl::Advise()");
      for (const auto& entry : sinks_) {
        if (entry.second.IsEqualObject(sink)) return Report(E_INVALIDARG, 155, "IDataSourceImpl::Advise()");
      }
      if (nextCookie_ == LONG_MAX) return Report(E_FAIL, 156, "IDataSourceImpl::Advise()");
      sinks_.emplace_back(nextCookie_, CComPtr<IDataSourceEvents>(sink));
      *cookie = nextCookie_++;
      return S_OK;
    });
  }

  HRESULT UnAdvise(long cookie) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded("IDataSourceImpl::UnAdvise()", [&] {
      for (auto entry = sinks_.begin(); entry != sinks_.end(); ++entry) {
        if (cookie == 0 || entry->first != cookie) continue;
        CComPtr<IDataSourceEvents> released = std::move(entry->second);
        sinks_.erase(entry);
        return S_OK;
      }
      return Report(E_INVALIDARG, 157, "UnAdvise");
    });
  }

  HRESULT IsOpened(VARIANT_BOOL* opened) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!opened) return Report(E_POINTER, 153, "IDataSourceImpl::IsOpened()");
    *opened = opened_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT RefreshCustomFields() override {
    return Guarded("IDataSourceImpl::RefreshCustomFields()", [&] {
      Self().GetAccessor().RequestRoutingRebuild(true);
      return S_OK;
    });
  }

  void FireSortChangedEvent() { Fire("IDataSourceImpl::FireSortChangedEvent()", &IDataSourceEvents::OnSortChanged); }
  void FireFilterChangedEvent() {
    Fire("IDataSourceImpl::FireFilterChangedEvent()", &IDataSourceEvents::OnFilterChanged);
  }
  void FireOnClosingEvent() { Fire("IDataSourceImpl::FireOnClosingEvent()", &IDataSourceEvents::OnClosing); }

  // The common preamble of the row operations: the data source must be open
  // (else message 206) and its connection not closed (else 205).  S_OK to go on.
  HRESULT Preamble(const char* operation) {
    if (!opened_) return Report(E_FAIL, 206, operation);
    if (Self().IsConnectionClosed()) return Report(E_FAIL, 205, operation);
    return S_OK;
  }

 protected:
  // Un-advises the connection events when an open does not succeed.
  class CConnectionEventsUnAdvisor {
   public:
    explicit CConnectionEventsUnAdvisor(T& owner) : owner_(owner) {}
    ~CConnectionEventsUnAdvisor() {
      if (armed_) owner_.UnAdviseConnectionEvents();
    }
    CConnectionEventsUnAdvisor(const CConnectionEventsUnAdvisor&) = delete;
    CConnectionEventsUnAdvisor& operator=(const CConnectionEventsUnAdvisor&) = delete;
    void Disarm() { armed_ = false; }

   private:
    T& owner_;
    bool armed_ = true;
  };

 private:
  T& Self() { return static_cast<T&>(*this); }

  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<vyMiddleLayerDataAccess::IDataSource>(hr, id, method);
  }

  template <class Body>
  static HRESULT Guarded(const char* method, Body&& body) {
    try {
      return body();
    } catch (...) {
      return Report(E_ABORT, 151, method);
    }
  }

  HRESULT DoOpen() {
    if (opened_) return Report(E_FAIL, 204, "IDataSourceImpl::Open()");
    if (!Self().HasDataConnection()) return Report(E_FAIL, 210, "IDataSourceImpl::Open()");
    HRESULT hr = Self().AdviseConnectionEvents();
    if (FAILED(hr)) return hr;
    CConnectionEventsUnAdvisor unadvisor(Self());
    if (Self().IsConnectionClosed()) return Report(E_FAIL, 205, "Open");
    CDataConnectionScope scope(Self().GetDataConnectionScope());
    // A new open starts from the class's default sort: the cursor that
    // OnOpen makes is on its index.
    Self().SetCurrentSort(Self().DefaultSort());
    hr = Self().OnOpen();
    if (FAILED(hr)) {
      const HRESULT unadvised = Self().UnAdviseConnectionEvents();
      return FAILED(unadvised) ? unadvised : hr;
    }
    opened_ = true;
    Self().SetStatusText(CComBSTR());
    unadvisor.Disarm();
    return hr;
  }

  template <class Operation>
  HRESULT RowOperation(const char* name, const char* method, Operation&& operation) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded(method, [&] {
      if (const HRESULT hr = Preamble(name)) return hr;
      Self().SetStatusText(CComBSTR());
      CDataConnectionScope scope(Self().GetDataConnectionScope());
      const HRESULT hr = operation(Self().GetAccessor());
      return FAILED(hr) ? hr : S_OK;
    });
  }

  template <class Operation>
  HRESULT Find(const char* method, const VARIANT& objectId, VARIANT_BOOL* found, Operation&& operation) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Guarded(method, [&] {
      const char* name = method + sizeof("IDataSourceImpl::") - 1;
      if (const HRESULT hr = Preamble(QByteArray(name).chopped(2).constData())) return hr;
      if (!found) return Report(E_POINTER, 153, method);
      HRESULT hr = Self().SetFindValuesFromObjectID(objectId);
      if (FAILED(hr)) return Report(hr, 501, method);
      Self().SetStatusText(CComBSTR());
      CDataConnectionScope scope(Self().GetDataConnectionScope());
      hr = vyDataSourceOperation::ReportingCause<vyMiddleLayerDataAccess::IDataSource, T>(
          461, method, [&] { return operation(Self().GetAccessor(), found); });
      return FAILED(hr) ? hr : S_OK;
    });
  }

  // A failed property read or write with a description of why: the
  // column's own reason when it gave one.
  HRESULT ReportPropertyFailure(HRESULT hr, BSTR name, const char* verb, const char* method) {
    QString reason = vyErrorReport::CurrentErrorDescription();
    if (reason.isEmpty()) {
      reason = QStringLiteral("The property \"%1\" cannot be %2 here: the data source has no such property or "
                              "it cannot be %2.")
                   .arg(QStringFromBSTR(name), QString::fromLatin1(verb));
    }
    return T::template ReportError<vyMiddleLayerDataAccess::IDataSource>(hr, reason, method);
  }

  void Fire(const char* method, HRESULT (IDataSourceEvents::*notification)()) {
    try {
      std::vector<CComPtr<IDataSourceEvents>> copies;
      copies.reserve(sinks_.size());
      for (const auto& entry : sinks_) copies.push_back(entry.second);
      for (const CComPtr<IDataSourceEvents>& sink : copies) {
        if (sink) (sink.p->*notification)();
      }
    } catch (...) {
      Report(E_ABORT, 151, method);
    }
  }

  bool opened_ = false;
  std::vector<std::pair<long, CComPtr<IDataSourceEvents>>> sinks_;
  long nextCookie_ = 1;
};
