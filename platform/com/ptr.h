// Smart pointers for interface references.
#pragma once

#include "com/unknwn.h"

#include <cstddef>
#include <memory>

// Holds one reference to an interface: AddRef on taking a pointer, Release on
// letting go.
template <class T>
class CComPtr {
 public:
  // Owns one reference whenever it is not null. Assigning to it directly bypasses the counting.
  T* p = nullptr;

  CComPtr() noexcept = default;
  CComPtr(std::nullptr_t) noexcept {}
  // Adds a reference of its own; the caller keeps its one. Use Attach for a reference that is to
  // be handed over.
  CComPtr(T* pointer) noexcept : p(pointer) { AddRefIfAny(p); }
  CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
  ~CComPtr() { Release(); }

  CComPtr& operator=(T* pointer) noexcept {
    if (pointer != p) {
      // AddRef comes before the old Release, as releasing the old object could otherwise destroy
      // the new one when only the old one held it.
      AddRefIfAny(pointer);
      T* old = p;
      p = pointer;
      ReleaseIfAny(old);
    }
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    // std::addressof is needed because this class's operator& would release the reference.
    if (this != std::addressof(other)) {
      T* old = p;
      p = other.p;
      other.p = nullptr;
      ReleaseIfAny(old);
    }
    return *this;
  }
  CComPtr& operator=(std::nullptr_t) noexcept {
    Release();
    return *this;
  }

  // The pointer is borrowed: no AddRef, so it is good only while some reference is held.
  operator T*() const noexcept { return p; }
  T& operator*() const noexcept { return *p; }
  T* operator->() const noexcept { return p; }
  // For out-parameters: releases the current reference first, then hands out the slot.
  T** operator&() noexcept {
    Release();
    return &p;
  }
  bool operator!() const noexcept { return p == nullptr; }
  explicit operator bool() const noexcept { return p != nullptr; }

  // Releases the reference and becomes null.
  void Release() noexcept {
    T* old = p;
    // Cleared before the call, so code that runs during the Release and comes back here finds null
    // and can't release twice.
    p = nullptr;
    ReleaseIfAny(old);
  }
  // Takes over a reference the caller owns (no AddRef).
  void Attach(T* pointer) noexcept {
    T* old = p;
    p = pointer;
    ReleaseIfAny(old);
  }
  // Gives up the reference without releasing it.
  T* Detach() noexcept {
    T* pointer = p;
    // From here the caller must release the returned pointer.
    p = nullptr;
    return pointer;
  }
  // A new reference for an out-parameter.
  HRESULT CopyTo(T** target) const noexcept {
    // A null p is copied as null and still answers S_OK.
    if (!target) return E_POINTER;
    *target = p;
    AddRefIfAny(p);
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** target) const noexcept {
    if (!target) return E_POINTER;
    *target = nullptr;
    if (!p) return E_POINTER;
    return p->QueryInterface(IIDOf<Q>, reinterpret_cast<void**>(target));
  }
  // Same object: compares the IUnknown identities.
  bool IsEqualObject(IUnknown* other) const noexcept {
    // If either side is null, they are equal only when both are.
    if (!p || !other) return static_cast<const void*>(p) == static_cast<const void*>(other);
    IUnknown* mine = nullptr;
    IUnknown* theirs = nullptr;
    // Interface pointers of one object may differ, but COM requires a query for IUnknown to give
    // the same pointer each time.
    p->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&mine));
    other->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&theirs));
    // Two failed queries leave two nulls, which must not count as the same object.
    const bool same = mine && mine == theirs;
    if (mine) mine->Release();
    if (theirs) theirs->Release();
    return same;
  }

  friend bool operator==(const CComPtr& left, const CComPtr& right) noexcept { return left.p == right.p; }
  friend bool operator==(const CComPtr& left, const T* right) noexcept { return left.p == right; }
  friend bool operator==(const CComPtr& left, std::nullptr_t) noexcept { return left.p == nullptr; }
  friend bool operator<(const CComPtr& left, const CComPtr& right) noexcept { return left.p < right.p; }

 private:
  static void AddRefIfAny(T* pointer) noexcept {
    if (pointer) pointer->AddRef();
  }
  static void ReleaseIfAny(T* pointer) noexcept {
    if (pointer) pointer->Release();
  }
};

// A CComPtr that queries for its interface when given another one.
template <class T, const IID* Iid = &IIDOf<T>>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() noexcept = default;
  CComQIPtr(std::nullptr_t) noexcept {}
  // A failed query raises nothing and leaves the pointer null, so test it before use.
  CComQIPtr(IUnknown* other) noexcept { Query(other); }
  CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
  CComQIPtr(CComQIPtr&& other) noexcept : CComPtr<T>(static_cast<CComPtr<T>&&>(other)) {}
  CComQIPtr(const CComPtr<T>& other) noexcept : CComPtr<T>(other.p) {}

  CComQIPtr& operator=(IUnknown* other) noexcept {
    // The new interface is queried before the old reference is let go. If the query fails, this
    // pointer ends up null.
    CComQIPtr queried(other);
    this->Attach(queried.Detach());
    return *this;
  }
  CComQIPtr& operator=(const CComQIPtr& other) noexcept {
    CComPtr<T>::operator=(other.p);
    return *this;
  }
  CComQIPtr& operator=(CComQIPtr&& other) noexcept {
    CComPtr<T>::operator=(static_cast<CComPtr<T>&&>(other));
    return *this;
  }

 private:
  void Query(IUnknown* other) noexcept {
    // Takes the address of the raw member, not of the smart pointer. Nothing is released first, so
    // p must still be null, as it is in the constructor.
    if (other) other->QueryInterface(*Iid, reinterpret_cast<void**>(&this->p));
  }
};
