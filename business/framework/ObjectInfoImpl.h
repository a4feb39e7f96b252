// Further interfaces of a business object over its domain properties:
// IObjectInfo (its id, its property names, its read-only state),
// ISupportCloning, the property type information asked of its data source, and
// IUnitTestProperties (stored values set directly, for the classes' tests).
//
// T derives from CObjectImpl.
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/ObjectImpl.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"

template <class T>
class IObjectInfoImpl : public CDualInterface<vyMiddleLayerBusiness::IObjectInfo> {
 public:
  using Interface = vyMiddleLayerBusiness::IObjectInfo;

  virtual ~IObjectInfoImpl() = default;

  // The key properties' names and stored values, in key order.
  HRESULT GetObjectID(vyComUtils::IPairCollection** objectId) override {
    static constexpr char kMethod[] = "IObjectInfoImpl::GetObjectID()";
    return Run(kMethod, [&] {
      if (!objectId) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *objectId = Self().KeyPairs().Detach();
      return S_OK;
    });
  }

  // Every property's name, in the property map's order.
  HRESULT GetAllPropertyNames(vyComUtils::IStringCollection** names) override {
    static constexpr char kMethod[] = "IObjectInfoImpl::GetAllPropertyNames()";
    return Run(kMethod, [&] {
      if (!names) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      CComPtr<vyComUtils::IStringCollection> collection;
      HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &collection);
      if (FAILED(hr)) return hr;
      for (const auto& [name, property] : Self().DomainProperties()) {
        long index = -1;
        hr = collection->Add(name.m_str, &index);
        if (FAILED(hr)) return hr;
      }
      *names = collection.Detach();
      return S_OK;
    });
  }

  HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override {
    if (!readOnly) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, "IObjectInfoImpl::get_ReadOnly()");
    *readOnly = Self().GetReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // Only VARIANT_TRUE (-1) makes the object read-only.
  HRESULT put_ReadOnly(VARIANT_BOOL readOnly) override {
    Self().SetReadOnly(readOnly == VARIANT_TRUE);
    return S_OK;
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
  template <class Body>
  HRESULT Run(const char* method, Body&& body) {
    return RunReported<T, Interface>(method, std::forward<Body>(body));
  }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<Interface>(hr, id, method);
  }
};

// ISupportCloning: the object's clone (CObjectImpl::CloneObject).
template <class T>
class ISupportCloningImpl : public CDualInterface<vyMiddleLayerBusiness::ISupportCloning> {
 public:
  virtual ~ISupportCloningImpl() = default;
  HRESULT Clone(IUnknown** clone) override { return static_cast<T&>(*this).CloneObject(clone); }
};

// The type information of the object's properties, asked of a data source
// made for the call; ISupportPropertyTypeInfoImpl<T> hands its calls here.
template <class T>
class CObjectSupportPropertyTypeInfoImpl {
  using Interface = vyMiddleLayer::ISupportPropertyTypeInfo;

 public:
  virtual ~CObjectSupportPropertyTypeInfoImpl() = default;

  [[nodiscard]] virtual HRESULT CreatePropertyTypeInfo(BSTR name, vyMiddleLayer::IPropertyTypeInfo** info) {
    return Ask("CObjectSupportPropertyTypeInfoImpl::CreatePropertyTypeInfo()", info,
               [&](Interface* source) { return source->GetPropertyTypeInfo(name, info); });
  }
  [[nodiscard]] virtual HRESULT CreatePropertyTypeInfoCollection(vyComUtils::IStringCollection* names,
                                                                 vyMiddleLayer::IPropertyTypeInfoCollection** infos) {
    return Ask("CObjectSupportPropertyTypeInfoImpl::CreatePropertyTypeInfoCollection()", infos,
               [&](Interface* source) { return source->GetPropertyTypeInfoCollection(names, infos); });
  }

 private:
  template <class Out, class Call>
  HRESULT Ask(const char* method, Out** out, Call&& call) {
    if (!out) return E_POINTER;
    return RunReported<T, Interface>(method, [&] {
      T& self = static_cast<T&>(*this);
      CDataSourceProxy proxy(self);
      HRESULT hr = self.CreateDataSource(&proxy);
      if (FAILED(hr)) return hr;
      CComQIPtr<Interface> source(proxy.Get());
      if (!source) {
        return T::template ReportMiddleLayerError<Interface>(E_FAIL, vyMiddleLayerMessage::kNoPropertyTypeInfo, method);
      }
      hr = call(source.p);
      if (FAILED(hr)) return hr;
      source.Release();
      return proxy.Release();
    });
  }
};

// Stored values set from name and value pairs, bypassing the class's
// accessors, rules and events.  Kept for the classes' unit tests: the
// object then counts as neither new nor loaded, so it cannot be saved.
template <class T>
class IUnitTestPropertiesImpl : public CDualInterface<Costrail::IUnitTestProperties> {
 public:
  using Interface = Costrail::IUnitTestProperties;

  virtual ~IUnitTestPropertiesImpl() = default;

  HRESULT PutProperties(vyComUtils::IPairCollection* pairs) override {
    static constexpr char kMethod[] = "IUnitTestPropertiesImpl::PutProperties()";
    return RunReported<T, Interface>(kMethod, [&] {
      if (!pairs) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      T& self = static_cast<T&>(*this);
      long count = 0;
      (void)pairs->get_Count(&count);
      for (long index = 0; index < count; ++index) {
        CComPtr<vyComUtils::IPair> pair;
        CComBSTR key;
        CComVariant value;
        if (FAILED(pairs->Item(CComVariant(index), &pair)) || !pair) {
          return Report(E_INVALIDARG, vyMiddleLayerMessage::kUnknownProperty, kMethod);
        }
        (void)pair->get_Key(&key);
        (void)pair->get_Value(&value);
        CDomainPropertyBase* property = self.DomainProperty(key.m_str) ? self.GetDomainProperty(key) : nullptr;
        if (!property) return Report(E_INVALIDARG, vyMiddleLayerMessage::kUnknownProperty, kMethod);
        if (value.vt == VT_EMPTY || value.vt == VT_ERROR) {
          return Report(E_INVALIDARG, vyMiddleLayerMessage::kEmptyPropertyValue, kMethod);
        }
        property->PutValue(value, true);
      }
      if (count >= 1) self.SetObjectState(0);
      return S_OK;
    });
  }

 private:
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<Interface>(hr, id, method);
  }
};
