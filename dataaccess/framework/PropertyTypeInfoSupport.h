// ISupportPropertyTypeInfo of a data source: property type information,
// filled by the property handler from the data dictionary's definition of
// the column behind a property.
//
// T is a data source of DataSourceImpl.h (opened flag, connection state,
// handler, data connection) with vyLogComErrorImpl.
#pragma once

#include "CMultiDispatch.h"

#include "com/runtime.h"
#include "dataaccess/framework/ConnectionSupport.h"

template <class T>
class CDataSourceSupportPropertyTypeInfoImpl {
  using IPropertyTypeInfo = vyMiddleLayer::IPropertyTypeInfo;
  using ISupportPropertyTypeInfo = vyMiddleLayer::ISupportPropertyTypeInfo;

 public:
  virtual ~CDataSourceSupportPropertyTypeInfoImpl() = default;

  // A type-info object for one property.  A name that the data source does
  // not have is answered with the handler's failure and error info.
  HRESULT CreatePropertyTypeInfo(BSTR name, IPropertyTypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (const HRESULT hr = Ready("GetPropertyTypeInfo")) return hr;
    CComPtr<IPropertyTypeInfo> made;
    HRESULT hr = Fill(name, made);
    if (FAILED(hr)) return ReportFill(hr, name, "ISupportPropertyTypeInfoImpl::GetPropertyTypeInfo()");
    *info = made.Detach();
    return S_OK;
  }

  // One type-info object for each name of a string collection, in order;
  // the first failure is answered and no collection is made.
  HRESULT CreatePropertyTypeInfoCollection(vyComUtils::IStringCollection* names,
                                           vyMiddleLayer::IPropertyTypeInfoCollection** infos) {
    if (!infos) return E_POINTER;
    *infos = nullptr;
    if (!names) return E_INVALIDARG;
    if (const HRESULT hr = Ready("GetPropertyTypeInfoCollection")) return hr;
    CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> collection;
    HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_PropertyTypeInfoCollection, nullptr, CLSCTX_ALL, &collection);
    if (FAILED(hr)) return hr;
    long count = 0;
    hr = names->get_Count(&count);
    if (FAILED(hr)) return hr;
    for (long index = 0; index < count; ++index) {
      CComBSTR name;
      hr = names->Item(index, &name);
      if (FAILED(hr)) return hr;
      CComPtr<IPropertyTypeInfo> info;
      hr = Fill(name, info);
      if (FAILED(hr)) return ReportFill(hr, name, "ISupportPropertyTypeInfoImpl::GetPropertyTypeInfoCollection()");
      long added = -1;
      hr = collection->Add(info, &added);
      if (FAILED(hr)) return hr;
    }
    *infos = collection.Detach();
    return S_OK;
  }

 private:
  T& Self() { return static_cast<T&>(*this); }

  HRESULT Ready(const char* method) {
    if (Self().IsClosed()) return T::template ReportMiddleLayerError<ISupportPropertyTypeInfo>(E_FAIL, 206, method);
    if (Self().IsConnectionClosed()) {
      return T::template ReportMiddleLayerError<ISupportPropertyTypeInfo>(E_FAIL, 205, method);
    }
    return S_OK;
  }

  HRESULT Fill(BSTR name, CComPtr<IPropertyTypeInfo>& info) {
    HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_PropertyTypeInfo, nullptr, CLSCTX_ALL, &info);
    if (FAILED(hr)) return hr;
    auto* handler = Self().GetHandler();
    if (!handler) return E_FAIL;
    SetErrorInfo(0, nullptr);
    return handler->FillPropertyTypeInfo(Self().DataConnection(), name, info);
  }

  static HRESULT ReportFill(HRESULT hr, BSTR name, const char* method) {
    QString reason = vyErrorReport::CurrentErrorDescription();
    if (reason.isEmpty()) {
      reason = QStringLiteral("No type information can be given for the property \"%1\".").arg(QStringFromBSTR(name));
    }
    return T::template ReportError<ISupportPropertyTypeInfo>(hr, reason, method);
  }
};

template <class T>
class ISupportPropertyTypeInfoImpl : public CDualInterface<vyMiddleLayer::ISupportPropertyTypeInfo> {
 public:
  virtual ~ISupportPropertyTypeInfoImpl() = default;

  HRESULT GetPropertyTypeInfo(BSTR name, vyMiddleLayer::IPropertyTypeInfo** info) override {
    try {
      return static_cast<T&>(*this).CreatePropertyTypeInfo(name, info);
    } catch (...) {
      return T::template ReportMiddleLayerError<vyMiddleLayer::ISupportPropertyTypeInfo>(
          E_ABORT, 151, "ISupportPropertyTypeInfoImpl::GetPropertyTypeInfo()");
    }
  }
  HRESULT GetPropertyTypeInfoCollection(vyComUtils::IStringCollection* names,
                                        vyMiddleLayer::IPropertyTypeInfoCollection** infos) override {
    try {
      return static_cast<T&>(*this).CreatePropertyTypeInfoCollection(names, infos);
    } catch (...) {
      return T::template ReportMiddleLayerError<vyMiddleLayer::ISupportPropertyTypeInfo>(
          E_ABORT, 151, "ISupportPropertyTypeInfoImpl::GetPropertyTypeInfoCollection()");
    }
  }
};
