// The persistent-object face of a look-up object: IPersistentObject over its
// RowBinding.  A class T derives from PersistentRowImpl<T> and from
// RequireDataConnectionImpl, and gives `RowBinding& Binding()`.
#pragma once

#include "com/atlbase.h"
#include "suite/lookup/rowbinding.h"
#include "suite/requireconnection.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace vysuite::lookup {

template <class T>
class PersistentRowImpl : public IDispatchImpl<vyMiddleLayerBusiness::IPersistentObject> {
 public:
  HRESULT New() override {
    Self().Binding().Forget();
    return S_OK;
  }
  HRESULT Load(VARIANT id) override { return Self().Binding().Load(Self().DataFolder(), id); }
  HRESULT Save() override { return Self().Binding().Save(Self().DataFolder()); }
  // The suite's look-up records are kept by their own applications.
  HRESULT Delete() override {
    return Self().Binding().Report(E_NOTIMPL, QStringLiteral("This record cannot be deleted here."));
  }
  HRESULT IsValid(IValidationFailure** failure, VARIANT_BOOL* valid) override {
    if (!valid) return E_POINTER;
    if (failure) *failure = nullptr;
    *valid = Self().Binding().Loaded() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT IsPersisted(VARIANT_BOOL* persisted) override {
    if (!persisted) return E_POINTER;
    *persisted = Self().Binding().Loaded() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT IsDirty(VARIANT_BOOL* dirty) override {
    if (!dirty) return E_POINTER;
    *dirty = Self().Binding().Dirty() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
};

// A new object of class Object standing for a row, working in the
// connection's folder.
template <class Object>
HRESULT MakeRowObject(const jc::Row& row, IDataConnection* connection, vyMiddleLayerBusiness::IPersistentObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CComObject<Object>* object = nullptr;
  HRESULT hr = CComObject<Object>::CreateInstance(&object);
  if (FAILED(hr)) return hr;
  CComPtr<IUnknown> hold(object->GetUnknown());
  object->Binding().Adopt(row);
  if (FAILED(hr = object->put_DataConnection(connection))) return hr;
  return object->QueryInterface(IIDOf<vyMiddleLayerBusiness::IPersistentObject>, reinterpret_cast<void**>(out));
}

}  // namespace vysuite::lookup
