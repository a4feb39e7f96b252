// The suite's middle-layer interfaces of persistent objects and their sets:
// an object that loads itself by its key, a set that finds its members by key
// and walks them with iterators.
#pragma once

#include "com/dispatch.h"

namespace vyMiddleLayerBusiness {

struct IPersistentObject : IDispatch {
  virtual HRESULT New() = 0;
  // `id`: the object's key, a pair collection (VT_DISPATCH) of key names and
  // values.
  virtual HRESULT Load(VARIANT id) = 0;
  virtual HRESULT Save() = 0;
  virtual HRESULT Delete() = 0;
  // `failure` gets a validation failure (or null) for an invalid object.
  virtual HRESULT IsValid(IDispatch** failure, VARIANT_BOOL* valid) = 0;
  virtual HRESULT IsPersisted(VARIANT_BOOL* persisted) = 0;
  virtual HRESULT IsDirty(VARIANT_BOOL* dirty) = 0;
};

}  // namespace vyMiddleLayerBusiness

namespace vyMiddleLayer {

using vyMiddleLayerBusiness::IPersistentObject;

struct IPersistentObjectIterator : IDispatch {
  virtual HRESULT Previous(VARIANT_BOOL* moved) = 0;
  virtual HRESULT Next(VARIANT_BOOL* moved) = 0;
  virtual HRESULT get_Object(IPersistentObject** object) = 0;
  virtual HRESULT EqualTo(IPersistentObjectIterator* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT LessThan(IPersistentObjectIterator* other, VARIANT_BOOL* less) = 0;
  virtual HRESULT Clone(IPersistentObjectIterator** clone) = 0;
  virtual HRESULT IsValid(VARIANT_BOOL* valid) = 0;
};

// Statuses of Find, FindObject, Begin and End.
enum PersistentObjectSetStatus : long { POS_FOUND = 0, POS_NOT_FOUND = 1, POS_UNDETERMINED = 2 };

struct IPersistentObjectSet : IDispatch {
  virtual HRESULT Find(VARIANT key, long* status, IPersistentObjectIterator** iterator) = 0;
  virtual HRESULT FindObject(VARIANT key, long* status, IPersistentObject** object) = 0;
  virtual HRESULT Contains(VARIANT key, VARIANT_BOOL* contained) = 0;
  virtual HRESULT Begin(long* status, IPersistentObjectIterator** iterator) = 0;
  virtual HRESULT End(long* status, IPersistentObjectIterator** iterator) = 0;
  virtual HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) = 0;
  virtual HRESULT put_ReadOnly(VARIANT_BOOL readOnly) = 0;
  virtual HRESULT get_ObjectCategory(long* category) = 0;
  virtual HRESULT put_ObjectCategory(long category) = 0;
};

}  // namespace vyMiddleLayer

template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IPersistentObject> = MakeGuid("7EB3379E-27D7-4AEA-A82B-D622AE225835");
template <> inline constexpr IID IIDOf<vyMiddleLayer::IPersistentObjectIterator> = MakeGuid("36DE8CDE-B93B-4AB9-ADEA-A96A6DFA0FD4");
template <> inline constexpr IID IIDOf<vyMiddleLayer::IPersistentObjectSet> = MakeGuid("FE383760-0544-4A05-A0AC-D3979C117CFD");

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IPersistentObject,
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::New>("New", 1),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::Load>("Load", 2),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::Save>("Save", 3),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::Delete>("Delete", 4))

VY_DISPATCH_TABLE(vyMiddleLayer::IPersistentObjectIterator,
                  DispMethod<&vyMiddleLayer::IPersistentObjectIterator::Previous>("Previous", 1).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayer::IPersistentObjectIterator::Next>("Next", 2).ResultAs(VT_BOOL))

VY_DISPATCH_TABLE(vyMiddleLayer::IPersistentObjectSet,
                  DispMethod<&vyMiddleLayer::IPersistentObjectSet::Contains>("Contains", 3).ResultAs(VT_BOOL),
                  DispGet<&vyMiddleLayer::IPersistentObjectSet::get_ReadOnly>("ReadOnly", 6).ResultAs(VT_BOOL),
                  DispPut<&vyMiddleLayer::IPersistentObjectSet::put_ReadOnly>("ReadOnly", 6),
                  DispGet<&vyMiddleLayer::IPersistentObjectSet::get_ObjectCategory>("ObjectCategory", 7),
                  DispPut<&vyMiddleLayer::IPersistentObjectSet::put_ObjectCategory>("ObjectCategory", 7))
