// The memory set that holds a commitment change order's details, as the
// order reaches it: its dual interface, and its handing out by name
// (GetCCODSet) as VT_DISPATCH.
#pragma once

#include "business/commitments/ICommitmentCODetailMemoryContainer.h"
#include "business/shared/ICCOTransactionHandler.h"

namespace vycom::dispatch {
template <>
struct DispType<ICommitmentCODetailMemoryContainer*>
    : InterfaceDispType<ICommitmentCODetailMemoryContainer, VT_DISPATCH> {
  static ICommitmentCODetailMemoryContainer* From(const VARIANT&) { return nullptr; }
  static HRESULT Put(VARIANT* v, ICommitmentCODetailMemoryContainer* value) {
    v->vt = VT_DISPATCH;
    v->pdispVal = value;
    return S_OK;
  }
};
}  // namespace vycom::dispatch
