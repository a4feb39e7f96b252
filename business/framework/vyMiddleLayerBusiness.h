// The middle layer's business-object interfaces that the framework gives
// every business object.
#pragma once

#include "com/dispatch.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/dataaccess/vyValidationFailure.h"

namespace vyComUtils {
struct IPairCollection;
}

namespace vyMiddleLayerBusiness {

// A business object stored in one row of its data source.
struct IPersistentObject : IDispatch {
  virtual HRESULT New() = 0;
  // `objectId`: a pair collection (VT_DISPATCH) of key names and values.
  virtual HRESULT Load(VARIANT objectId) = 0;
  virtual HRESULT Save() = 0;
  virtual HRESULT Delete() = 0;
  virtual HRESULT IsValid(IValidationFailure** failure, VARIANT_BOOL* valid) = 0;
  virtual HRESULT IsPersisted(VARIANT_BOOL* persisted) = 0;
  virtual HRESULT IsDirty(VARIANT_BOOL* dirty) = 0;
};

// Told after a property's value or read-only state changed.
struct IPropertyUpdateSink : IDispatch {
  virtual HRESULT OnPropertyUpdate(BSTR name, VARIANT_BOOL readOnly, VARIANT value) = 0;
};

// Told before a property's value or read-only state changes.
struct IBeforePropertyUpdateSink : IDispatch {
  virtual HRESULT Reserved() = 0;
  virtual HRESULT OnBeforePropertyUpdate(BSTR name, VARIANT_BOOL readOnly, VARIANT value) = 0;
};

// Any property by its name.
struct INamedProperty : IDispatch {
  virtual HRESULT GetProperty(BSTR name, VARIANT_BOOL* readOnly, VARIANT* value) = 0;
  virtual HRESULT PutProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT IsValidValueForProperty(BSTR name, VARIANT value, IValidationFailure** failure,
                                          VARIANT_BOOL* valid) = 0;
  virtual HRESULT Advise(IPropertyUpdateSink* sink, DWORD* cookie) = 0;
  virtual HRESULT UnAdvise(DWORD cookie) = 0;
};

// A copy of the object, its state and its properties.
struct ISupportCloning : IDispatch {
  virtual HRESULT Clone(IUnknown** clone) = 0;
};

// The object's identity, its property names and its read-only state.
struct IObjectInfo : IDispatch {
  virtual HRESULT GetObjectID(vyComUtils::IPairCollection** objectId) = 0;
  virtual HRESULT GetAllPropertyNames(vyComUtils::IStringCollection** names) = 0;
  virtual HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) = 0;
  virtual HRESULT put_ReadOnly(VARIANT_BOOL readOnly) = 0;
};

// Optimistic concurrency: with mode 1 (the default) an update checks that
// the row was not changed since it was read.
struct IConcurrency : IDispatch {
  virtual HRESULT SetConcurrencyMode(long mode) = 0;
  virtual HRESULT GetConcurrencyMode(long* mode) = 0;
  // The object counts as new, with every property to be written.
  virtual HRESULT ResetToNew() = 0;
  // Every property is written by the next save.
  virtual HRESULT MarkAllPropertiesDirty() = 0;
};

}  // namespace vyMiddleLayerBusiness

namespace Costrail {

// Sets stored property values directly, for the unit tests of the classes.
struct IUnitTestProperties : IDispatch {
  virtual HRESULT PutProperties(vyComUtils::IPairCollection* pairs) = 0;
};

}  // namespace Costrail

template <> inline constexpr IID IIDOf<Costrail::IUnitTestProperties> = MakeGuid("3C799CD7-73C3-4A20-8BF8-6C9CA70C4AB6");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IPersistentObject> = MakeGuid("7EB3379E-27D7-4AEA-A82B-D622AE225835");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IPropertyUpdateSink> = MakeGuid("5B0E7C2D-8F41-4A96-B3D7-1C6E9A2F4D85");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IBeforePropertyUpdateSink> = MakeGuid("8C062122-22E8-41D4-8EB2-36A8D3E11E5C");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::INamedProperty> = MakeGuid("39208379-C581-4D33-877E-E497A531A3DC");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::ISupportCloning> = MakeGuid("A63D5E14-2B97-4C0E-8F1A-7D4C93B6E215");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IObjectInfo> = MakeGuid("9E44EE00-2CE3-4906-8E3A-4408E50C8828");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IConcurrency> = MakeGuid("93EEC4CC-9292-46C0-A954-8FA7193D33A6");

namespace vyMiddleLayerBusiness {
inline constexpr GUID LIBID_vyMiddleLayerBusiness = MakeGuid("4D2E8B16-7A3C-4F59-B0E1-C6D95A7F2E38");
}  // namespace vyMiddleLayerBusiness

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IPersistentObject,
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::New>("New", 1),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::Load>("Load", 2),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::Save>("Save", 3),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::Delete>("Delete", 4),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::IsPersisted>("IsPersisted", 6).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::IsDirty>("IsDirty", 7).ResultAs(VT_BOOL))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IPropertyUpdateSink,
                  DispMethod<&vyMiddleLayerBusiness::IPropertyUpdateSink::OnPropertyUpdate>("OnPropertyUpdate", 1))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IBeforePropertyUpdateSink,
                  DispMethod<&vyMiddleLayerBusiness::IBeforePropertyUpdateSink::OnBeforePropertyUpdate>(
                      "OnBeforePropertyUpdate", 2))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::INamedProperty,
                  DispMethod<&vyMiddleLayerBusiness::INamedProperty::PutProperty>("PutProperty", 2),
                  DispMethod<&vyMiddleLayerBusiness::INamedProperty::UnAdvise>("UnAdvise", 5))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::ISupportCloning,
                  DispMethod<&vyMiddleLayerBusiness::ISupportCloning::Clone>("Clone", 1))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IObjectInfo,
                  DispGet<&vyMiddleLayerBusiness::IObjectInfo::get_ReadOnly>("ReadOnly", 3).ResultAs(VT_BOOL),
                  DispPut<&vyMiddleLayerBusiness::IObjectInfo::put_ReadOnly>("ReadOnly", 3))

VY_DISPATCH_TABLE(Costrail::IUnitTestProperties)

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IConcurrency,
                  DispMethod<&vyMiddleLayerBusiness::IConcurrency::SetConcurrencyMode>("SetConcurrencyMode", 1),
                  DispMethod<&vyMiddleLayerBusiness::IConcurrency::GetConcurrencyMode>("GetConcurrencyMode", 2),
                  DispMethod<&vyMiddleLayerBusiness::IConcurrency::ResetToNew>("ResetToNew", 3),
                  DispMethod<&vyMiddleLayerBusiness::IConcurrency::MarkAllPropertiesDirty>("MarkAllPropertiesDirty", 4))
