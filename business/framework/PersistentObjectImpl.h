// IPersistentObject of a business object: New, Load, Save, Delete and the
// validity and state questions, over the object's CObjectImpl part; and the
// checks that the class's accessors make before a property is read or
// written.
//
// T derives from CObjectImpl and gives
//   HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name,
//                                       VARIANT value, IValidationFailure** failure);
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/ObjectImpl.h"

template <class T>
class IPersistentObjectImpl : public CDualInterface<vyMiddleLayerBusiness::IPersistentObject> {
 public:
  using IDataSource = vyMiddleLayerDataAccess::IDataSource;
  using Interface = vyMiddleLayerBusiness::IPersistentObject;

  virtual ~IPersistentObjectImpl() = default;

  HRESULT New() override {
    return Run("IPersistentObjectImpl::New()", [&] {
      Self().ResetOperationFlags();
      Self().SetPersisted(false);
      Self().SetValidated(false);
      for (auto& [name, property] : Self().DomainProperties()) {
        property->ResetValue();
        property->SetDirty(false);
        property->SetReadOnly(false);
      }
      const HRESULT hr = Self().AfterObjectPopulated();
      if (FAILED(hr)) return hr;
      Self().SetObjectState(2);
      return S_OK;
    });
  }

  HRESULT Load(VARIANT objectId) override {
    static constexpr char kMethod[] = "IPersistentObjectImpl::Load()";
    return Run(kMethod, [&] {
      CDataSourceProxy proxy(Self());
      ThrowIfFailed(Self().CreateDataSource(&proxy));
      VARIANT_BOOL found = VARIANT_FALSE;
      ThrowIfFailed(proxy->FindRowEQ(objectId, &found));
      if (found != VARIANT_TRUE) return Report(E_FAIL, vyMiddleLayerMessage::kNoRowForKey, kMethod);
      // A row that cannot be read fails the load rather than leaving the
      // caller with an object it believes loaded.
      ThrowIfFailed(Self().LoadFromCurrentDataSourceRow(proxy.Get()));
      return proxy.Release();
    });
  }

  HRESULT Save() override {
    return Run("IPersistentObjectImpl::Save()", [&] {
      ThrowIfFailed(Self().ValidateObjectBeforeSave());
      CDataSourceProxy proxy(Self());
      ThrowIfFailed(Self().CreateDataSource(&proxy));
      ThrowIfFailed(Self().SaveToCurrentDataSourceRow(proxy.Get()));
      return proxy.Release();
    });
  }

  HRESULT Delete() override {
    static constexpr char kMethod[] = "IPersistentObjectImpl::Delete()";
    return Run(kMethod, [&] {
      if (Self().GetReadOnly()) return Report(E_FAIL, vyMiddleLayerMessage::kObjectReadOnly, kMethod);
      if (!Self().GetPersisted()) return S_OK;
      CDataSourceProxy proxy(Self());
      ThrowIfFailed(Self().CreateDataSource(&proxy));
      ThrowIfFailed(Self().DeleteFromCurrentDataSourceRow(proxy.Get()));
      return proxy.Release();
    });
  }

  HRESULT IsValid(IValidationFailure** failure, VARIANT_BOOL* valid) override {
    static constexpr char kMethod[] = "IPersistentObjectImpl::IsValid()";
    return Run(kMethod, [&] {
      if (!failure || !valid) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *failure = nullptr;
      *valid = VARIANT_FALSE;
      const HRESULT hr = DoObjectIsValidTest(valid, failure);
      if (FAILED(hr)) return hr;
      if (*valid == VARIANT_TRUE) Self().SetValidated(true);
      return S_OK;
    });
  }

  HRESULT IsPersisted(VARIANT_BOOL* persisted) override {
    if (!persisted) return E_POINTER;
    *persisted = Self().GetPersisted() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT IsDirty(VARIANT_BOOL* dirty) override {
    if (!dirty) return E_POINTER;
    return Run("IPersistentObjectImpl::IsDirty()", [&] {
      *dirty = VARIANT_FALSE;
      for (auto& [name, property] : Self().DomainProperties()) {
        if (property->IsDirty()) {
          *dirty = VARIANT_TRUE;
          break;
        }
      }
      return S_OK;
    });
  }

  // The class's validity test; the default finds every object valid.
  [[nodiscard]] virtual HRESULT DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
    if (!valid || !failure) {
      return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer,
                    "IPersistentObjectImpl::DoObjectIsValidTest()");
    }
    *valid = VARIANT_TRUE;
    return S_OK;
  }

  // S_OK when the object may read the property.
  [[nodiscard]] virtual HRESULT BeforePropertyGet(const CComBSTR& name) {
    return Run("IPersistentObjectImpl::BeforePropertyGet()", [&] { return ReadCheck(Self().GetDomainProperty(name)); });
  }
  // The same check of a property already found (null: the object has none
  // of that name), for a class that keeps BeforePropertyGet as it is here.
  [[nodiscard]] HRESULT ReadCheck(const CDomainPropertyBase* property) {
    if (property && Self().Accessible(*property)) return S_OK;
    return Report(E_FAIL, vyMiddleLayerMessage::kPropertyNotAccessible, "IPersistentObjectImpl::BeforePropertyGet()");
  }

  // S_OK when `value` may be written to the property: the object is not
  // read-only (304), nor the property (306), the object may reach it (305),
  // and the class's value test passes.
  [[nodiscard]] virtual HRESULT BeforePropertyPut(const CComBSTR& name, const VARIANT& value) {
    static constexpr char kMethod[] = "IPersistentObjectImpl::BeforePropertyPut()";
    return Run(kMethod, [&] {
      if (Self().GetReadOnly()) return Report(E_FAIL, vyMiddleLayerMessage::kObjectReadOnly, kMethod);
      const CDomainPropertyBase* property = Self().GetDomainProperty(name);
      if (!property) return Report(E_INVALIDARG, vyMiddleLayerMessage::kUnknownProperty, kMethod);
      if (property->IsReadOnly()) return Report(E_FAIL, vyMiddleLayerMessage::kPropertyReadOnly, kMethod);
      if (!Self().Accessible(*property)) return Report(E_FAIL, vyMiddleLayerMessage::kPropertyNotAccessible, kMethod);
      VARIANT_BOOL valid = VARIANT_FALSE;
      CComPtr<IValidationFailure> failure;
      const HRESULT hr = Self().DoValidValueForPropertyTest(&valid, name.m_str, value, &failure);
      if (FAILED(hr)) return hr;
      if (valid == VARIANT_TRUE) {
        Self().SetValidated(false);
        return S_OK;
      }
      const QString text = name.ToQString() + QStringLiteral(": ") + vyObjectImpl::FailureText(failure, false);
      return T::template ReportError<Interface>(E_FAIL, text, nullptr);
    });
  }

  // Puts the data source on this object's row, found by the class's key
  // properties.  (Always by the key: a sort left on the data source may not
  // be unique, and would put a save or delete on another row.)
  [[nodiscard]] virtual HRESULT MoveDataSourceToThisObject(IDataSource* ds) {
    static constexpr char kMethod[] = "IPersistentObjectImpl::MoveDataSourceToThisObject()";
    return Run(kMethod, [&] {
      CComPtr<vyComUtils::IPairCollection> key = Self().KeyPairs();
      CComQIPtr<IDispatch> keyDispatch(key.p);
      VARIANT_BOOL found = VARIANT_FALSE;
      ThrowIfFailed(ds->FindRowEQ(CComVariant(keyDispatch.p), &found));
      if (found != VARIANT_TRUE) {
        return T::template ReportError<Interface>(kObjectRowNotFound, QStringLiteral("Failed to locate domain object."),
                                                  kMethod);
      }
      return S_OK;
    });
  }

  // Writes the dirty properties of one pass (flags AND 6 equal to `pass`)
  // that the object may reach; the first refusal ends the walk.
  [[nodiscard]] virtual HRESULT PutPropertiesToDataSource(IDataSource* ds, long pass) {
    return PutDirtyProperties(ds, pass, [](const CComBSTR&) { return true; });
  }
  // The same walk over the properties that `wanted` takes by name (asked
  // only of those the pass would write).
  template <class Wanted>
  [[nodiscard]] HRESULT PutDirtyProperties(IDataSource* ds, long pass, Wanted&& wanted) {
    return Run("IPersistentObjectImpl::PutPropertiesToDataSource()", [&] {
      for (auto& [name, property] : Self().DomainProperties()) {
        if ((property->GetSpec()->GetFlags() & vyPropertyPass::kSaveMask) != pass) continue;
        if (!Self().Accessible(*property) || !property->IsDirty() || !wanted(name)) continue;
        const HRESULT hr = ds->SetColumnValue(name.m_str, property->StoredValue());
        if (FAILED(hr)) return hr;
      }
      return S_OK;
    });
  }

  // The bodies of the class's own property accessors: the checks above,
  // then the typed value of the property of that name.
  template <class Policy>
  [[nodiscard]] HRESULT GetTypedProperty(const char* name, typename Policy::Value* out, const char* method) {
    if (!out) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, method);
    return Run(method, [&] {
      const CComBSTR key(QString::fromUtf8(name));
      ThrowIfFailed(BeforePropertyGet(key));
      return TypedProperty<Policy>(key).GetTypedValue(out);
    });
  }
  template <class Policy>
  [[nodiscard]] HRESULT PutTypedProperty(const char* name, typename Policy::Value value, const char* method) {
    return Run(method, [&] {
      const CComBSTR key(QString::fromUtf8(name));
      CComVariant proposed;
      Policy::ToVariant(value, &proposed);
      ThrowIfFailed(BeforePropertyPut(key, proposed));
      return TypedProperty<Policy>(key).PutTypedValue(value, true);
    });
  }

 private:
  T& Self() { return static_cast<T&>(*this); }

  template <class Policy>
  CDomainProperty<Policy>& TypedProperty(const CComBSTR& name) {
    auto* typed = dynamic_cast<CDomainProperty<Policy>*>(Self().GetDomainProperty(name));
    if (!typed) throw vyMiddleLayerException(E_UNEXPECTED);  // a property description of another policy
    return *typed;
  }

  template <class Body>
  HRESULT Run(const char* method, Body&& body) {
    return RunReported<T, Interface>(method, std::forward<Body>(body));
  }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<Interface>(hr, id, method);
  }
};
