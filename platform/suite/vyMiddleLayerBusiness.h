// The suite's middle-layer business interfaces: a persistent object and
// what it offers besides (named properties, cloning, object info,
// concurrency), the sets of such objects (containers and memory sets) and
// the iterators that walk them.
#pragma once

#include "com/dispatch.h"
#include "suite/dataaccess/vyFilterItems.h"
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
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::IsValid>("IsValid", 5).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::IsPersisted>("IsPersisted", 6).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObject::IsDirty>("IsDirty", 7).ResultAs(VT_BOOL))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IPropertyUpdateSink,
                  DispMethod<&vyMiddleLayerBusiness::IPropertyUpdateSink::OnPropertyUpdate>("OnPropertyUpdate", 1))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IBeforePropertyUpdateSink,
                  DispMethod<&vyMiddleLayerBusiness::IBeforePropertyUpdateSink::OnBeforePropertyUpdate>(
                      "OnBeforePropertyUpdate", 2))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::INamedProperty,
                  DispMethod<&vyMiddleLayerBusiness::INamedProperty::GetProperty>("GetProperty", 1),
                  DispMethod<&vyMiddleLayerBusiness::INamedProperty::PutProperty>("PutProperty", 2),
                  DispMethod<&vyMiddleLayerBusiness::INamedProperty::IsValidValueForProperty>("IsValidValueForProperty", 3)
                      .ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerBusiness::INamedProperty::Advise>("Advise", 4),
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

namespace vyMiddleLayerBusiness {

// Stands on one object of a set and makes that object on request.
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

// The objects of one class as a set: found by key, walked from either end.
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

// An iterator at the first object at (GE) or after (GT) a key; S_FALSE and
// null when there is none.
struct IRelativeIteratorFind : IDispatch {
  virtual HRESULT FindGE(VARIANT key, IPersistentObjectIterator** iterator) = 0;
  virtual HRESULT FindGT(VARIANT key, IPersistentObjectIterator** iterator) = 0;
};

// Positions as fractions from 0 (the first object) to 1 (the last).
struct IRelativeIteratorPosition : IDispatch {
  virtual HRESULT GetRelativePosition(IPersistentObjectIterator* iterator, double* position) = 0;
  // `position` is the one asked for on the way in and the one reached on
  // the way out.
  virtual HRESULT SetRelativePosition(double* position, IPersistentObjectIterator** iterator) = 0;
};

// Lock statuses of a memory set's member (and of a whole set): 0 its row is
// locked for the set or needs no lock; 1 the row could not be locked and
// the member is read-only.
enum MemorySetLockStatus : long { MSLS_LOCKED = 0, MSLS_NOT_LOCKED = 1 };

// Objects of one class read once and edited in memory, written back
// together.
struct ISupportMemorySet : IDispatch {
  // `lockingMode` 0: no row locks; 1: the set holds the rows of its members
  // locked.
  virtual HRESULT Initialize(long lockingMode) = 0;
  // Every row of the filter in the order of the sort (null: the data
  // source's own).
  virtual HRESULT LoadSet(long lockingMode, vyMiddleLayer::IFilterItemCollection* filter,
                          vyComUtils::IStringCollection* sort, long* lockStatus) = 0;
  virtual HRESULT ClearSet() = 0;
  virtual HRESULT AddObjectToSet(IPersistentObject* object, long* lockStatus) = 0;
  // The member of the row with that object id, or a new one for VT_EMPTY.
  virtual HRESULT AddToSet(VARIANT objectId, long* lockStatus, IPersistentObject** object) = 0;
  virtual HRESULT ReorderSet() = 0;
  virtual HRESULT RemoveFromSet(IPersistentObject* object) = 0;
  virtual HRESULT DeleteOnUpdate(IPersistentObject* object) = 0;
  virtual HRESULT UpdateSet() = 0;
  virtual HRESULT IsValidSet(IValidationFailure** failure, VARIANT_BOOL* valid) = 0;
  virtual HRESULT RelockSet(long* lockStatus) = 0;
};

}  // namespace vyMiddleLayerBusiness

// The suite's older clients name the set interfaces in this namespace.
namespace vyMiddleLayer {
using vyMiddleLayerBusiness::IPersistentObject;
using vyMiddleLayerBusiness::IPersistentObjectIterator;
using vyMiddleLayerBusiness::IPersistentObjectSet;
using vyMiddleLayerBusiness::PersistentObjectSetStatus;
using vyMiddleLayerBusiness::POS_FOUND;
using vyMiddleLayerBusiness::POS_NOT_FOUND;
using vyMiddleLayerBusiness::POS_UNDETERMINED;
}  // namespace vyMiddleLayer

template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IPersistentObjectIterator> = MakeGuid("36DE8CDE-B93B-4AB9-ADEA-A96A6DFA0FD4");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IPersistentObjectSet> = MakeGuid("FE383760-0544-4A05-A0AC-D3979C117CFD");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IRelativeIteratorFind> = MakeGuid("24F655F0-3AF2-48BB-9CBC-05FE1B20DE17");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IRelativeIteratorPosition> = MakeGuid("AEA71C84-A523-4AAB-AA0F-35C332413AE4");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::ISupportMemorySet> = MakeGuid("5E03E823-03ED-41C8-8956-22D237DB5E2F");

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IPersistentObjectIterator,
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectIterator::Previous>("Previous", 1).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectIterator::Next>("Next", 2).ResultAs(VT_BOOL),
                  DispGet<&vyMiddleLayerBusiness::IPersistentObjectIterator::get_Object>("Object", 3),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectIterator::EqualTo>("EqualTo", 4).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectIterator::LessThan>("LessThan", 5).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectIterator::Clone>("Clone", 6),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectIterator::IsValid>("IsValid", 7).ResultAs(VT_BOOL))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IPersistentObjectSet,
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectSet::Find>("Find", 1),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectSet::FindObject>("FindObject", 2),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectSet::Contains>("Contains", 3).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectSet::Begin>("Begin", 4),
                  DispMethod<&vyMiddleLayerBusiness::IPersistentObjectSet::End>("End", 5),
                  DispGet<&vyMiddleLayerBusiness::IPersistentObjectSet::get_ReadOnly>("ReadOnly", 6).ResultAs(VT_BOOL),
                  DispPut<&vyMiddleLayerBusiness::IPersistentObjectSet::put_ReadOnly>("ReadOnly", 6),
                  DispGet<&vyMiddleLayerBusiness::IPersistentObjectSet::get_ObjectCategory>("ObjectCategory", 7),
                  DispPut<&vyMiddleLayerBusiness::IPersistentObjectSet::put_ObjectCategory>("ObjectCategory", 7))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IRelativeIteratorFind,
                  DispMethod<&vyMiddleLayerBusiness::IRelativeIteratorFind::FindGE>("FindGE", 1),
                  DispMethod<&vyMiddleLayerBusiness::IRelativeIteratorFind::FindGT>("FindGT", 2))

// SetRelativePosition reads the position asked for and writes back the one
// reached.
VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IRelativeIteratorPosition,
                  DispMethod<&vyMiddleLayerBusiness::IRelativeIteratorPosition::GetRelativePosition>("GetRelativePosition", 1),
                  DispMethodInOut<&vyMiddleLayerBusiness::IRelativeIteratorPosition::SetRelativePosition, true>(
                      "SetRelativePosition", 2))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::ISupportMemorySet,
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::Initialize>("Initialize", 1),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::LoadSet>("LoadSet", 2),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::ClearSet>("ClearSet", 3),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::AddObjectToSet>("AddObjectToSet", 4),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::AddToSet>("AddToSet", 5),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::ReorderSet>("ReorderSet", 6),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::RemoveFromSet>("RemoveFromSet", 7),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::DeleteOnUpdate>("DeleteOnUpdate", 8),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::UpdateSet>("UpdateSet", 9),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::IsValidSet>("IsValidSet", 10).ResultAs(VT_BOOL),
                  DispMethod<&vyMiddleLayerBusiness::ISupportMemorySet::RelockSet>("RelockSet", 11))
