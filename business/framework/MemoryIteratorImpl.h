// Memory iterators: the cursors a memory container hands out over its
// memory set.  An iterator holds the member it stands on (no index) and asks
// the set for the member's place and neighbours on every call.  It listens
// to the set: when the set's order changes or the set is emptied, the
// iterator lets go of its member and of the set and stays invalid; clients
// take a new one from the container.
//
// An iterator class T derives from CMemoryIteratorImpl<T>,
// IPersistentObjectIteratorMemoryImpl<T>, IRequireFactoryManagerImpl<T> and
// the error reporters, and its COM map answers its own CLSID with itself
// (VY_COM_ENTRY_SELF), so that two iterators of one class can compare.
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/EmbeddedSink.h"
#include "business/framework/InProcessObject.h"
#include "business/framework/MemorySetKey.h"
#include "business/framework/MethodGuard.h"
#include "business/framework/ObjectFromInterface.h"
#include "com/atlbase.h"
#include "com/dispatch.h"
#include "com/ptr.h"
#include "suite/dataaccess/vyObjectCollection.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyComErrorImpl.h"

// The memory-set event sink embedded in an iterator.
template <class Owner>
class CMemoryIteratorImplEventSink : public CEmbeddedSink<vyMiddleLayerBusiness::IMemorySetEvents> {
 public:
  explicit CMemoryIteratorImplEventSink(Owner* owner) : owner_(owner) {}

  HRESULT OnOrderChanged() override { return Tell(owner_, &Owner::OnSortChanged); }
  HRESULT OnClosing() override { return Tell(owner_, &Owner::OnClosing); }

 private:
  Owner* owner_;
};

// The iterator's state: its container, the memory set and the member it
// stands on, and its advise on the set.
template <class T>
class CMemoryIteratorImpl {
 public:
  using IOrderedObjectCollection = vyMiddleLayerBusiness::IOrderedObjectCollection;
  using IPersistentObjectSet = vyMiddleLayerBusiness::IPersistentObjectSet;

  CMemoryIteratorImpl() : sink_(this) {}
  virtual ~CMemoryIteratorImpl() {
    container_.Release();
    member_.Release();
    (void)ReleaseMemorySet();
  }
  CMemoryIteratorImpl(const CMemoryIteratorImpl&) = delete;
  CMemoryIteratorImpl& operator=(const CMemoryIteratorImpl&) = delete;

  [[nodiscard]] virtual HRESULT SetContainer(IPersistentObjectSet* container) {
    if (!container) return Report(E_INVALIDARG, "CMemoryIteratorImpl::SetContainer()");
    container_ = container;
    return S_OK;
  }
  // Holds the set and advises it; the advise's result is the answer.  A set
  // held before stops telling this iterator anything.
  [[nodiscard]] virtual HRESULT SetMemorySet(IOrderedObjectCollection* set) {
    if (!set) return Report(E_INVALIDARG, "CMemoryIteratorImpl::SetMemorySet()");
    (void)ReleaseMemorySet();
    set_ = set;
    CComPtr<vyMiddleLayerBusiness::IMemorySetEvents> sink(&sink_);
    cookie_ = 0;
    return set_->AdviseMemorySetEvents(sink, &cookie_);
  }
  [[nodiscard]] virtual HRESULT SetCurrentObject(IDispatch* member) {
    if (!member) return Report(E_INVALIDARG, "CMemoryIteratorImpl::SetCurrentObject()");
    member_ = member;
    return S_OK;
  }

  virtual CComPtr<IPersistentObjectSet>& GetContainer() { return container_; }
  virtual CComPtr<IOrderedObjectCollection>& GetMemorySet() { return set_; }
  virtual CComPtr<IDispatch>& GetCurrentObject() { return member_; }
  // The member the iterator stands on; null for none.
  IDispatch* CurrentObject() const { return member_; }
  // Positioned: it holds both a set and a member.
  bool Positioned() const { return set_ && member_; }

  // The set's events: either ends the iterator's walk.
  [[nodiscard]] virtual HRESULT OnSortChanged() { return LetGo(); }
  [[nodiscard]] virtual HRESULT OnClosing() { return LetGo(); }

  [[nodiscard]] virtual HRESULT ReleaseMemorySet() {
    if (set_) {
      (void)set_->UnAdviseMemorySetEvents(cookie_);
      cookie_ = 0;
    }
    set_.Release();
    return S_OK;
  }

 private:
  HRESULT LetGo() {
    member_.Release();
    return ReleaseMemorySet();
  }
  static HRESULT Report(HRESULT hr, const char* method) {
    return T::ReportMiddleLayerError(hr, vyMiddleLayerMessage::kInvalidArgument, method);
  }

  DWORD cookie_ = 0;
  CMemoryIteratorImplEventSink<CMemoryIteratorImpl> sink_;
  CComPtr<IPersistentObjectSet> container_;
  CComPtr<IOrderedObjectCollection> set_;
  CComPtr<IDispatch> member_;
};

// IPersistentObjectIterator over the memory set.
template <class T>
class IPersistentObjectIteratorMemoryImpl : public CDualInterface<vyMiddleLayerBusiness::IPersistentObjectIterator> {
 public:
  using Interface = vyMiddleLayerBusiness::IPersistentObjectIterator;
  using IOrderedObjectCollection = vyMiddleLayerBusiness::IOrderedObjectCollection;

  virtual ~IPersistentObjectIteratorMemoryImpl() = default;

  HRESULT Previous(VARIANT_BOOL* moved) override {
    return Step("IPersistentObjectIteratorMemoryImpl::Previous()", &IOrderedObjectCollection::Previous, moved);
  }
  HRESULT Next(VARIANT_BOOL* moved) override {
    return Step("IPersistentObjectIteratorMemoryImpl::Next()", &IOrderedObjectCollection::Next, moved);
  }

  // The member, while it is still in the set; S_OK with none otherwise.
  HRESULT get_Object(vyMiddleLayerBusiness::IPersistentObject** object) override {
    static constexpr char kMethod[] = "IPersistentObjectIteratorMemoryImpl::get_Object()";
    return RunReported<T, Interface>("get_Object", [&] {
      if (!object) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *object = nullptr;
      if (!Self().Positioned()) return S_OK;
      long index = -1;
      HRESULT hr = Self().GetMemorySet()->IndexOf(Self().CurrentObject(), &index);
      if (FAILED(hr)) return Report(hr, vyMiddleLayerMessage::kIteratorOnNoMember, kMethod);
      if (index < 0) return S_OK;
      CComPtr<IDispatch> member;
      hr = Self().GetMemorySet()->get_Item(index, &member);
      if (FAILED(hr)) return Report(hr, vyMiddleLayerMessage::kIteratorOnNoMember, kMethod);
      if (!member) return S_OK;
      return member->QueryInterface(IIDOf<vyMiddleLayerBusiness::IPersistentObject>, reinterpret_cast<void**>(object));
    });
  }

  // Two iterators are equal when they stand on members with equal object
  // ids; an iterator always equals itself.
  HRESULT EqualTo(Interface* other, VARIANT_BOOL* equal) override {
    static constexpr char kMethod[] = "IPersistentObjectIteratorMemoryImpl::EqualTo()";
    return Run(kMethod, [&] {
      const HRESULT hr = CheckComparison(other, equal, kMethod);
      if (FAILED(hr)) return hr;
      CComPtr<IUnknown> theirs;
      (void)other->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&theirs));
      if (theirs.p == Self().GetUnknown()) {
        *equal = VARIANT_TRUE;
        return S_OK;
      }
      return Compare(other, equal, kMethod, [](const CMemorySetKey& left, const CMemorySetKey& right) {
        return left == right;
      });
    });
  }

  // By the members' object ids (not by their places in the set).
  HRESULT LessThan(Interface* other, VARIANT_BOOL* less) override {
    static constexpr char kMethod[] = "IPersistentObjectIteratorMemoryImpl::LessThan()";
    return Run(kMethod, [&] {
      const HRESULT hr = CheckComparison(other, less, kMethod);
      if (FAILED(hr)) return hr;
      return Compare(other, less, kMethod, [](const CMemorySetKey& left, const CMemorySetKey& right) {
        return left < right;
      });
    });
  }

  // A new iterator of the same class on the same member, with its own
  // advise on the set; it moves on its own.
  HRESULT Clone(Interface** copy) override {
    static constexpr char kMethod[] = "IPersistentObjectIteratorMemoryImpl::Clone()";
    return Run(kMethod, [&] {
      if (!copy) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *copy = nullptr;
      CComObject<T>* made = nullptr;
      CComPtr<IUnknown> held;
      ThrowIfFailed(vyInProcess::Make<T>(kMethod, &made, &held));
      if (!Self().Positioned()) return Report(E_FAIL, vyMiddleLayerMessage::kIteratorOnNoMember, kMethod);
      ThrowIfFailed(made->SetMemorySet(Self().GetMemorySet()));
      ThrowIfFailed(made->SetContainer(Self().GetContainer()));
      ThrowIfFailed(made->SetCurrentObject(Self().CurrentObject()));
      return vyInProcess::Hand<T>(held, copy, kMethod);
    });
  }

  // Valid while the iterator is positioned and its member is in the set.
  HRESULT IsValid(VARIANT_BOOL* valid) override {
    static constexpr char kMethod[] = "IPersistentObjectIteratorMemoryImpl::IsValid()";
    return Run(kMethod, [&] {
      if (!valid) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *valid = VARIANT_FALSE;
      if (!Self().Positioned()) return S_OK;
      long index = -1;
      ThrowIfFailed(Self().GetMemorySet()->IndexOf(Self().CurrentObject(), &index));
      if (index >= 0) *valid = VARIANT_TRUE;
      return S_OK;
    });
  }

 protected:
  T& Self() { return static_cast<T&>(*this); }
  template <class Body>
  static HRESULT Run(const char* method, Body&& body) {
    return RunReported<T, Interface>(method, std::forward<Body>(body));
  }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<Interface>(hr, id, method);
  }

 private:
  using Neighbour = HRESULT (IOrderedObjectCollection::*)(IDispatch*, IDispatch**);

  // The neighbour in the set's order becomes the current member; at the end
  // the iterator stays where it is.  A member that left the set has no
  // neighbours: the set's refusal is the answer.
  HRESULT Step(const char* method, Neighbour neighbour, VARIANT_BOOL* moved) {
    return Run(method, [&] {
      if (!moved) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, method);
      *moved = VARIANT_FALSE;
      if (!Self().Positioned()) return Report(E_FAIL, vyMiddleLayerMessage::kIteratorOnNoMember, method);
      CComPtr<IDispatch> next;
      const HRESULT hr = (Self().GetMemorySet().p->*neighbour)(Self().CurrentObject(), &next);
      if (FAILED(hr)) return hr;
      if (!next) return S_OK;
      *moved = VARIANT_TRUE;
      return Self().SetCurrentObject(next);
    });
  }

  // The argument checks of a comparison: S_OK to go on, or the failure.
  HRESULT CheckComparison(Interface* other, VARIANT_BOOL* answer, const char* method) {
    if (!other) return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, method);
    if (!answer) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, method);
    *answer = VARIANT_FALSE;
    return S_OK;
  }

  // The keys of the two members (their object ids) compared by `holds`; an
  // iterator of another class cannot be compared, one that stands nowhere
  // compares unequal.
  template <class Holds>
  HRESULT Compare(Interface* other, VARIANT_BOOL* answer, const char* method, Holds&& holds) {
    if (!Self().Positioned()) return Report(E_FAIL, vyMiddleLayerMessage::kIteratorOnNoMember, method);
    T* otherIterator = nullptr;
    if (FAILED(GetObjectFromInterface(other, &otherIterator))) {
      return Report(E_FAIL, vyMiddleLayerMessage::kIteratorOfAnotherClass, method);
    }
    if (!otherIterator->Positioned()) return S_OK;
    const CMemorySetKey mine = CMemorySetKey::FromObject(Self().CurrentObject());
    const CMemorySetKey theirs = CMemorySetKey::FromObject(otherIterator->CurrentObject());
    if (holds(mine, theirs)) *answer = VARIANT_TRUE;
    return S_OK;
  }
};
