// The ordered object collection of the middle layer: business objects kept in
// the order of a sort (the values of named properties, the first name
// deciding first), found by position, by neighbour or by object id, with
// events for the iterators that walk it.  Memory sets keep their members, and
// the members they are to delete, in it.
#pragma once

#include "com/dispatch.h"
#include "suite/dataaccess/vyStringCollection.h"

namespace vyMiddleLayerBusiness {

// Told by an ordered object collection; results are ignored.
struct IMemorySetEvents : IDispatch {
  // The members changed their order (a new sort, or a reorder that moved
  // one): positions and neighbours known before are gone.
  virtual HRESULT OnOrderChanged() = 0;
  // The collection was emptied by Clear: no member known before is in it.
  virtual HRESULT OnClosing() = 0;
};

// Members are objects (any interface pointer; identity is COM identity).
// Their order follows the sort: members are compared by the values that
// INamedProperty::GetProperty gives for the sort's names, one name after the
// other, text in VarBstrCmp order and numbers by value; a VT_NULL value
// comes before any other; members with equal values keep the order in which
// they were added.  Without a sort (or with an empty one), members keep the
// order in which they were added.  Values are read when a member is added,
// and for every member on put_Sort and Reorder; a member whose value changes
// keeps its place until Reorder.
//
// Answers that give "a member or null" answer S_OK with null when there is
// none.
struct IOrderedObjectCollection : IDispatch {
  // The sort last given (null when none), with a reference.
  virtual HRESULT get_Sort(vyComUtils::IStringCollection** sort) = 0;
  // Orders the members by the names the sort holds now (null: no sort) and
  // tells the sinks OnOrderChanged.  A member without INamedProperty gives
  // E_NOINTERFACE, a failing GetProperty its HRESULT; the collection then
  // keeps its former sort and order.
  virtual HRESULT put_Sort(vyComUtils::IStringCollection* sort) = 0;
  // Empties the collection and tells the sinks OnClosing.
  virtual HRESULT Clear() = 0;
  virtual HRESULT get_Count(long* count) = 0;
  // The zero-based position of a member; -1 when it is not one.
  virtual HRESULT IndexOf(IDispatch* member, long* index) = 0;
  // Puts the object at its place in the order.  S_FALSE when it is a member
  // already (it stays where it is).  E_INVALIDARG for a null object; the
  // errors of put_Sort when its sort values cannot be read (not added).
  virtual HRESULT Add(IDispatch* member) = 0;
  // S_FALSE when the object is not a member.
  virtual HRESULT Remove(IDispatch* member) = 0;
  // The first member whose object id (IObjectInfo::GetObjectID) holds the
  // values of `objectId` (a pair collection, VT_DISPATCH or VT_UNKNOWN), in
  // the same number and order, equal by value (VarCmp; two VT_NULL values
  // are equal).  E_INVALIDARG for a key that is no pair collection.
  virtual HRESULT Find(VARIANT objectId, IDispatch** member) = 0;
  virtual HRESULT First(IDispatch** member) = 0;
  virtual HRESULT Last(IDispatch** member) = 0;
  // The neighbours of a member; E_INVALIDARG when `member` is not one.
  virtual HRESULT Previous(IDispatch* member, IDispatch** neighbour) = 0;
  virtual HRESULT Next(IDispatch* member, IDispatch** neighbour) = 0;
  // E_INVALIDARG for a position out of range.
  virtual HRESULT get_Item(long index, IDispatch** member) = 0;
  // Reads the sort values of every member again and puts the members back
  // in order; tells the sinks OnOrderChanged when a member moved.
  virtual HRESULT Reorder() = 0;
  // `cookie` gets a number that no other sink of this collection has.
  virtual HRESULT AdviseMemorySetEvents(IMemorySetEvents* sink, DWORD* cookie) = 0;
  // CONNECT_E_NOCONNECTION for a cookie that names no sink.
  virtual HRESULT UnAdviseMemorySetEvents(DWORD cookie) = 0;
};

// A number that moves on whenever the collection's members or their order
// change (Add, Remove, Clear, put_Sort, a Reorder that moved one), and only
// then: a reader that kept what it saw of the members, in order, may use it
// again while the number stays the same.
struct IOrderedObjectCollectionVersion : IUnknown {
  virtual HRESULT get_Version(ULONGLONG* version) = 0;
};

}  // namespace vyMiddleLayerBusiness

template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IMemorySetEvents> = MakeGuid("A40FB99A-3951-4E5A-8806-45A62F4928C4");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IOrderedObjectCollection> = MakeGuid("02339CE8-FF0E-43A8-8C62-B52AEDB8392B");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IOrderedObjectCollectionVersion> =
    MakeGuid("A60FEE68-38FF-445E-9B87-8F0A897011A9");

namespace vyMiddleLayerBusiness {
inline constexpr CLSID CLSID_OrderedObjectCollection = MakeGuid("FEB4F308-38CB-4A32-9ED1-711715E3126F");
inline constexpr char kOrderedObjectCollectionProgId[] = "Brackwater.MiddleLayer.OrderedObjectCollection";
}  // namespace vyMiddleLayerBusiness

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IMemorySetEvents,
                  DispMethod<&vyMiddleLayerBusiness::IMemorySetEvents::OnOrderChanged>("OnOrderChanged", 1),
                  DispMethod<&vyMiddleLayerBusiness::IMemorySetEvents::OnClosing>("OnClosing", 2))

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IOrderedObjectCollection,
                  DispMethod<&vyMiddleLayerBusiness::IOrderedObjectCollection::Clear>("Clear", 3),
                  DispGet<&vyMiddleLayerBusiness::IOrderedObjectCollection::get_Count>("Count", 4),
                  DispMethod<&vyMiddleLayerBusiness::IOrderedObjectCollection::Reorder>("Reorder", 14))
