// A plain object for tests that counts its references and can claim to be an
// IDispatch (without implementing it) so that conversions can query for it.
#pragma once

#include "com/unknwn.h"

namespace vycomtest {

inline constexpr IID kIIDispatch = MakeGuid("00020400-0000-0000-C000-000000000046");

class CountedObject final : public IUnknown {
 public:
  explicit CountedObject(bool answersDispatch = false) : answersDispatch_(answersDispatch) {}
  ~CountedObject() = default;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IIDOf<IUnknown> || (answersDispatch_ && iid == kIIDispatch)) {
      *object = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }

  ULONG references() const { return references_; }

 private:
  bool answersDispatch_;
  ULONG references_ = 1;  // the test's own
};

}  // namespace vycomtest
