// Memory containers: a set of business objects of one class read once from
// the class's data source and then edited in memory (the memory set of
// ISupportMemorySetImpl).  To its clients a memory container looks like a
// data-source container -- IPersistentObjectSet, IRelativeIteratorFind,
// IRelativeIteratorPosition and iterators -- but every answer comes from the
// members, which live in the suite's ordered object collection.
//
// A memory container class C derives from CMemoryContainerImpl<C,
// &CLSID_DataSource, Iterator> (over CContainerImplBase),
// IPersistentObjectSetMemoryImpl<C>, IRelativeIteratorFindMemoryImpl<C>,
// IRelativeIteratorPositionMemoryImpl<C, Iterator>,
// ISupportMemorySetImpl<C, Object>, IRequireFactoryManagerImpl<C>, the
// sorting templates and the error reporters.  Its iterator class offers
//   HRESULT SetMemorySet(IOrderedObjectCollection*);
//   HRESULT SetContainer(IPersistentObjectSet*);
//   HRESULT SetCurrentObject(IDispatch* member);
//   IDispatch* CurrentObject();   the member it stands on; null for none
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/ContainerImpl.h"
#include "business/framework/MemberInfo.h"
#include "business/framework/MembersVersion.h"
#include "business/framework/MemorySetKey.h"
#include "business/framework/ObjectFromInterface.h"
#include "suite/dataaccess/vyObjectCollection.h"

namespace vyMemoryContainer {

using vyMiddleLayerBusiness::IOrderedObjectCollection;

// The first member, in the set's order, whose key (the values of the set's
// sort properties, or its object id when the set has no sort) `accept`s
// against the key of `objectId`; null when none does.
template <class Accept>
CComPtr<IDispatch> FirstMember(IOrderedObjectCollection* set, const VARIANT& objectId, Accept&& accept) {
  CComPtr<vyComUtils::IStringCollection> sort;
  ThrowIfFailed(set->get_Sort(&sort));
  long sortCount = 0;
  if (sort) ThrowIfFailed(sort->get_Count(&sortCount));
  const CMemorySetKey target = CMemorySetKey::FromObjectId(vyMemorySet::ObjectIdOf(objectId));
  CComPtr<IDispatch> member;
  ThrowIfFailed(set->First(&member));
  while (member) {
    const CMemorySetKey key =
        sortCount > 0 ? CMemorySetKey::FromSort(sort, member) : CMemorySetKey::FromObject(member);
    if (accept(key, target)) return member;
    CComPtr<IDispatch> next;
    ThrowIfFailed(set->Next(member, &next));
    member = next;
  }
  return nullptr;
}

}  // namespace vyMemoryContainer

template <class C, const CLSID* DataSourceClsid, class Iterator>
class CMemoryContainerImpl : public CContainerImplBase<C, DataSourceClsid>, public vyMemoryContainer::IMembersVersion {
 public:
  using IOrderedObjectCollection = vyMiddleLayerBusiness::IOrderedObjectCollection;
  using IPersistentObjectIterator = vyMiddleLayerBusiness::IPersistentObjectIterator;
  using MemoryContainer = CMemoryContainerImpl;

  CMemoryContainerImpl() = default;
  ~CMemoryContainerImpl() override {
    try {
      if (memorySet_) (void)memorySet_->Clear();
      memorySet_.Release();
    } catch (...) {
      (void)C::ReportMiddleLayerError(E_ABORT, vyMiddleLayerMessage::kUnexpectedException,
                                      "CMemoryContainerImpl::~CMemoryContainerImpl()");
    }
  }

  // The memory set, made on first use through the factory manager, in the
  // data source's sort order.  A failure raises the middle-layer exception.
  virtual CComPtr<IOrderedObjectCollection>& GetMemorySet() {
    if (memorySet_) return memorySet_;
    CComPtr<IOrderedObjectCollection> made = NewCollection(static_cast<C&>(*this).GetFactoryManager());
    if (CComPtr<vyMiddleLayer::ISupportSorting>& sorting = this->DataSourceSorting()) {
      CComPtr<vyComUtils::IStringCollection> sort;
      ThrowIfFailed(sorting->get_Sort(&sort));
      ThrowIfFailed(made->put_Sort(sort));
    }
    memorySet_ = made;
    return memorySet_;
  }

  // The memory set's version (made on first use, the set stays the
  // container's for its life, so the number is the container's too).
  HRESULT GetMembersVersion(ULONGLONG* version) override {
    static constexpr char kMethod[] = "CMemoryContainerImpl::GetMembersVersion()";
    return RunReported<C, NoInterface>(kMethod, [&] {
      if (!version) return C::ReportMiddleLayerError(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      CComQIPtr<vyMiddleLayerBusiness::IOrderedObjectCollectionVersion> versioned(GetMemorySet().p);
      return versioned ? versioned->get_Version(version) : E_NOINTERFACE;
    });
  }

  // A new iterator of the container's iterator class standing on `member`.
  [[nodiscard]] virtual HRESULT CreateNewIterator(IPersistentObjectIterator** iterator, IDispatch* member) {
    static constexpr char kMethod[] = "CMemoryContainerImpl::CreateNewIterator()";
    return RunReported<C, NoInterface>(kMethod, [&] {
      if (!iterator) return C::ReportMiddleLayerError(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *iterator = nullptr;
      CComObject<Iterator>* made = nullptr;
      CComPtr<IUnknown> held;
      ThrowIfFailed(vyInProcess::Make<C>(kMethod, &made, &held));
      ThrowIfFailed(made->SetMemorySet(GetMemorySet()));
      ThrowIfFailed(made->SetContainer(static_cast<vyMiddleLayerBusiness::IPersistentObjectSet*>(&static_cast<C&>(*this))));
      ThrowIfFailed(made->SetCurrentObject(member));
      return vyInProcess::Hand<C>(held, iterator, kMethod);
    });
  }

  // A new, empty ordered object collection from the factory manager (also
  // the memory set's deletion lists).
  static CComPtr<IOrderedObjectCollection> NewCollection(IFactoryManager* factoryManager) {
    CComQIPtr<IObjectFactory> factory(factoryManager);
    if (!factory) throw vyMiddleLayerException(E_FAIL);
    CComPtr<IOrderedObjectCollection> made;
    ThrowIfFailed(factory->CreateObject(vyMiddleLayerBusiness::CLSID_OrderedObjectCollection,
                                        IIDOf<IOrderedObjectCollection>, reinterpret_cast<void**>(&made)));
    if (!made) throw vyMiddleLayerException(E_FAIL);
    return made;
  }

 private:
  CComPtr<IOrderedObjectCollection> memorySet_;
};

// IPersistentObjectSet over the members: found by key, walked from the
// first or last member.
template <class C>
class IPersistentObjectSetMemoryImpl : public IPersistentObjectSetImplBase<C> {
  using Base = IPersistentObjectSetImplBase<C>;

 public:
  using typename Base::IPersistentObjectIterator;

  HRESULT Find(VARIANT objectId, long* status, IPersistentObjectIterator** iterator) override {
    static constexpr char kMethod[] = "IPersistentObjectSetMemoryImpl::Find()";
    return Base::Run(kMethod, [&] {
      if (!status || !iterator) return Base::Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *status = vyMiddleLayerBusiness::POS_UNDETERMINED;
      *iterator = nullptr;
      return IteratorOn(Equal(objectId), status, iterator);
    });
  }

  HRESULT Contains(VARIANT objectId, VARIANT_BOOL* contains) override {
    static constexpr char kMethod[] = "IPersistentObjectSetMemoryImpl::Contains()";
    return Base::Run(kMethod, [&] {
      if (!contains) return Base::Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *contains = VARIANT_FALSE;
      if (Equal(objectId)) *contains = VARIANT_TRUE;
      return S_OK;
    });
  }

  HRESULT Begin(long* status, IPersistentObjectIterator** iterator) override {
    return Edge("IPersistentObjectSetMemoryImpl::Begin()", &vyMiddleLayerBusiness::IOrderedObjectCollection::First,
                status, iterator);
  }
  HRESULT End(long* status, IPersistentObjectIterator** iterator) override {
    return Edge("IPersistentObjectSetMemoryImpl::End()", &vyMiddleLayerBusiness::IOrderedObjectCollection::Last,
                status, iterator);
  }

  // The flag and the category reach members as they are made, so they may
  // change only while the set is empty.
  HRESULT put_ReadOnly(VARIANT_BOOL readOnly) override {
    return WhileEmpty("IPersistentObjectSetMemoryImpl::put_ReadOnly()", vyMiddleLayerMessage::kSetHoldsMembersReadOnly,
                      [&] { return Base::put_ReadOnly(readOnly); });
  }
  HRESULT put_ObjectCategory(long category) override {
    return WhileEmpty("IPersistentObjectSetMemoryImpl::put_ObjectCategory()",
                      vyMiddleLayerMessage::kSetHoldsMembersCategory, [&] { return Base::put_ObjectCategory(category); });
  }

 private:
  CComPtr<IDispatch> Equal(const VARIANT& objectId) {
    return vyMemoryContainer::FirstMember(Base::Self().GetMemorySet(), objectId,
                                          [](const CMemorySetKey& key, const CMemorySetKey& target) { return key == target; });
  }
  HRESULT IteratorOn(IDispatch* member, long* status, IPersistentObjectIterator** iterator) {
    if (!member) {
      *status = vyMiddleLayerBusiness::POS_NOT_FOUND;
      return S_OK;
    }
    ThrowIfFailed(Base::Self().CreateNewIterator(iterator, member));
    *status = vyMiddleLayerBusiness::POS_FOUND;
    return S_OK;
  }
  HRESULT Edge(const char* method, HRESULT (vyMiddleLayerBusiness::IOrderedObjectCollection::*edge)(IDispatch**),
               long* status, IPersistentObjectIterator** iterator) {
    return Base::Run(method, [&] {
      if (!status || !iterator) return Base::Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, method);
      *status = vyMiddleLayerBusiness::POS_UNDETERMINED;
      *iterator = nullptr;
      CComPtr<IDispatch> member;
      ThrowIfFailed((Base::Self().GetMemorySet().p->*edge)(&member));
      return IteratorOn(member, status, iterator);
    });
  }
  template <class Put>
  HRESULT WhileEmpty(const char* method, long refusal, Put&& put) {
    return Base::Run(method, [&] {
      long count = 0;
      ThrowIfFailed(Base::Self().GetMemorySet()->get_Count(&count));
      if (count > 0) return Base::Report(E_FAIL, refusal, method);
      return put();
    });
  }
};

template <class C>
class IRelativeIteratorFindMemoryImpl : public CDualInterface<vyMiddleLayerBusiness::IRelativeIteratorFind> {
  using Interface = vyMiddleLayerBusiness::IRelativeIteratorFind;

 public:
  virtual ~IRelativeIteratorFindMemoryImpl() = default;

  // The first member whose key is not less than `key`.
  HRESULT FindGE(VARIANT key, vyMiddleLayerBusiness::IPersistentObjectIterator** iterator) override {
    return FindFrom("IRelativeIteratorFindMemoryImpl::FindGE()", key, iterator,
                    [](const CMemorySetKey& member, const CMemorySetKey& target) { return !(member < target); });
  }
  // The first member whose key is greater than `key`.
  HRESULT FindGT(VARIANT key, vyMiddleLayerBusiness::IPersistentObjectIterator** iterator) override {
    return FindFrom("IRelativeIteratorFindMemoryImpl::FindGT()", key, iterator,
                    [](const CMemorySetKey& member, const CMemorySetKey& target) { return member > target; });
  }

 private:
  template <class Accept>
  HRESULT FindFrom(const char* method, const VARIANT& key, vyMiddleLayerBusiness::IPersistentObjectIterator** iterator,
                   Accept&& accept) {
    return RunReported<C, Interface>(method, [&] {
      if (!iterator) {
        return C::template ReportMiddleLayerError<Interface>(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer,
                                                             method);
      }
      *iterator = nullptr;
      C& self = static_cast<C&>(*this);
      CComPtr<IDispatch> member = vyMemoryContainer::FirstMember(self.GetMemorySet(), key, accept);
      if (!member) return S_FALSE;
      ThrowIfFailed(self.CreateNewIterator(iterator, member));
      return S_OK;
    });
  }
};

template <class C, class Iterator>
class IRelativeIteratorPositionMemoryImpl : public CDualInterface<vyMiddleLayerBusiness::IRelativeIteratorPosition> {
  using Interface = vyMiddleLayerBusiness::IRelativeIteratorPosition;

 public:
  virtual ~IRelativeIteratorPositionMemoryImpl() = default;

  // The first member is at 0, the last at 1, the only one of a set at 0.
  HRESULT GetRelativePosition(vyMiddleLayerBusiness::IPersistentObjectIterator* iterator, double* position) override {
    static constexpr char kMethod[] = "IRelativeIteratorPositionMemoryImpl::GetRelativePosition()";
    return RunReported<C, Interface>(kMethod, [&] {
      if (!iterator) return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, kMethod);
      if (!position) return Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *position = 0;
      Iterator* state = nullptr;
      if (FAILED(GetObjectFromInterface(iterator, &state))) {
        return Report(E_FAIL, vyMiddleLayerMessage::kIteratorOfAnotherClass, kMethod);
      }
      IDispatch* member = state->CurrentObject();
      if (!member) return Report(E_FAIL, vyMiddleLayerMessage::kIteratorOnNoMember, kMethod);
      auto& set = static_cast<C&>(*this).GetMemorySet();
      long index = 0;
      long count = 0;
      ThrowIfFailed(set->IndexOf(member, &index));
      ThrowIfFailed(set->get_Count(&count));
      if (index > 0 && count - 1 > 0 && index <= count - 1) *position = static_cast<double>(index) / (count - 1);
      return S_OK;
    });
  }

  // An iterator on the member at (count - 1) x position, cut toward zero;
  // S_OK without one for an empty set.
  HRESULT SetRelativePosition(double* position, vyMiddleLayerBusiness::IPersistentObjectIterator** iterator) override {
    static constexpr char kMethod[] = "IRelativeIteratorPositionMemoryImpl::SetRelativePosition()";
    return RunReported<C, Interface>(kMethod, [&] {
      if (!position || !(*position >= 0 && *position <= 1)) {
        return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, kMethod);
      }
      if (!iterator) return Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *iterator = nullptr;
      C& self = static_cast<C&>(*this);
      auto& set = self.GetMemorySet();
      long count = 0;
      ThrowIfFailed(set->get_Count(&count));
      if (count == 0) return S_OK;
      CComPtr<IDispatch> member;
      ThrowIfFailed(set->get_Item(static_cast<long>((count - 1) * *position), &member));
      if (!member) return Report(E_FAIL, vyMiddleLayerMessage::kNoMemberAtPosition, kMethod);
      ThrowIfFailed(self.CreateNewIterator(iterator, member));
      return S_OK;
    });
  }

 private:
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return C::template ReportMiddleLayerError<Interface>(hr, id, method);
  }
};
