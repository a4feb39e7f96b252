// The IUnknown of an event sink that lives inside the object it tells (an
// iterator): it answers IUnknown and its event interface I only, and its
// count only counts, never destroying the sink nor holding its owner, so
// that the owner's life alone decides the sink's.
#pragma once

#include "com/dispatch.h"

#include <atomic>

template <class I>
class CEmbeddedSink : public IDispatchImpl<I> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IIDOf<I> && iid != IIDOf<IUnknown>) return E_NOINTERFACE;
    *out = static_cast<I*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++count_); }
  // Never below 0, however often it is called.
  ULONG Release() override {
    const long count = --count_;
    return count < 0 ? 0 : static_cast<ULONG>(count);
  }

 protected:
  // Calls the owner's handler; an exception that escapes it becomes E_FAIL.
  template <class Owner>
  static HRESULT Tell(Owner* owner, HRESULT (Owner::*event)()) {
    try {
      return (owner->*event)();
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  std::atomic<long> count_{0};
};
