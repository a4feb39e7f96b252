// What a commitment change-order detail asks of the commitment change order
// that owns it: its detail set, its id, its vendor, and the running total
// that each new amount is reported to.  The order is reached through its
// dual interface's dispatch by member name, so the detail needs no more of
// the order's class than those four members.
#pragma once

#include "com/ptr.h"
#include "com/variant.h"

namespace commitments {

class CommitmentCOParent {
 public:
  explicit CommitmentCOParent(IUnknown* parent) : parent_(parent) {}

  bool Exists() const { return parent_ != nullptr; }
  // The order's detail memory container (GetCCODSet).
  [[nodiscard]] HRESULT DetailSet(IUnknown** set) const;
  [[nodiscard]] HRESULT ID(long* id) const;
  [[nodiscard]] HRESULT APVendorID(BSTR* vendor) const;
  [[nodiscard]] HRESULT UpdateTotal(double amount) const;

 private:
  [[nodiscard]] HRESULT Call(const char* name, WORD flags, VARIANT* args, UINT count, VARIANT* result) const;

  IUnknown* parent_;
};

}  // namespace commitments
