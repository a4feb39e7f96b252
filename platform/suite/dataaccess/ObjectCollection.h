// The middle layer's ordered object collection: business objects in the
// order of their sort values, with the events that the iterators over it
// listen to.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "suite/dataaccess/vyMiddleLayerLib.h"
#include "suite/dataaccess/vyObjectCollection.h"
#include "suite/dataaccess/ObjectValues.h"
#include "suite/registration.h"

#include <cstdint>
#include <vector>

class COrderedObjectCollection
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<COrderedObjectCollection, &vyMiddleLayerBusiness::CLSID_OrderedObjectCollection>,
      public IDispatchImpl<vyMiddleLayerBusiness::IOrderedObjectCollection,
                           &IIDOf<vyMiddleLayerBusiness::IOrderedObjectCollection>,
                           &vyMiddleLayer::LIBID_vyMiddleLayer>,
      public vyMiddleLayerBusiness::IOrderedObjectCollectionVersion {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyMiddleLayerBusiness::CLSID_OrderedObjectCollection,
                              vyMiddleLayerBusiness::kOrderedObjectCollectionProgId, "Ordered Object Collection")
  VY_COM_INTERFACES(COrderedObjectCollection, VY_COM_ENTRY(vyMiddleLayerBusiness::IOrderedObjectCollection),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IOrderedObjectCollection),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IOrderedObjectCollectionVersion))

  HRESULT get_Sort(vyComUtils::IStringCollection** sort) override;
  HRESULT put_Sort(vyComUtils::IStringCollection* sort) override;
  HRESULT Clear() override;
  HRESULT get_Count(long* count) override;
  HRESULT IndexOf(IDispatch* member, long* index) override;
  HRESULT Add(IDispatch* member) override;
  HRESULT Remove(IDispatch* member) override;
  HRESULT Find(VARIANT objectId, IDispatch** member) override;
  HRESULT First(IDispatch** member) override;
  HRESULT Last(IDispatch** member) override;
  HRESULT Previous(IDispatch* member, IDispatch** neighbour) override;
  HRESULT Next(IDispatch* member, IDispatch** neighbour) override;
  HRESULT get_Item(long index, IDispatch** member) override;
  HRESULT Reorder() override;
  HRESULT AdviseMemorySetEvents(vyMiddleLayerBusiness::IMemorySetEvents* sink, DWORD* cookie) override;
  HRESULT UnAdviseMemorySetEvents(DWORD cookie) override;

  HRESULT get_Version(ULONGLONG* version) override;

 private:
  struct Member {
    CComPtr<IDispatch> object;
    CComPtr<IUnknown> identity;  // compared to find a member
    objectvalues::Values values;               // the sort values as last read
    std::uint64_t added = 0;     // decides between equal values
  };
  struct Advised {
    DWORD cookie = 0;
    CComPtr<vyMiddleLayerBusiness::IMemorySetEvents> sink;
  };
  using Notification = HRESULT (vyMiddleLayerBusiness::IMemorySetEvents::*)();

  long PositionOf(IDispatch* object) const;  // -1 when not a member
  HRESULT HandOut(long position, IDispatch** member) const;
  HRESULT Neighbour(IDispatch* member, long step, IDispatch** neighbour) const;
  // Reads every member's values for `names` and sorts by them; nothing
  // changes on failure.  `moved` tells whether the order changed.
  HRESULT SortBy(const objectvalues::Names& names, bool* moved);
  void Tell(Notification notification);

  std::vector<Member> members_;
  // Where the last member was handed out: a walk asks for its neighbour next.
  mutable std::size_t lastHandedOut_ = 0;
  CComPtr<vyComUtils::IStringCollection> sort_;
  objectvalues::Names sortNames_;
  std::uint64_t addedCount_ = 0;
  ULONGLONG version_ = 0;  // moves on with every change to the members or their order
  std::vector<Advised> sinks_;
  DWORD lastCookie_ = 0;
};
