// The walk over a set's members that the change event and its sets share:
// from the set's first member to its last, one member at a time, each
// member fetched only after the step of the one before it.
#pragma once

#include "com/ptr.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace changeevents {

// What stopped a walk early.
enum class WalkEnd {
  kDone,       // every member was visited, or a step asked to stop
  kBadMember,  // a member could not be had (the walk answers E_FAIL)
  kFailed,     // Begin, Next or a step failed (the walk answers its HRESULT)
};

// Calls `step(member)` for every member of `set`, in set order.  A step
// answering S_FALSE ends the walk with S_OK.  An empty set, or one that
// gives no iterator, is walked at once.  `end` (optional) says why the
// walk ended.
template <class Step>
[[nodiscard]] HRESULT WalkMembers(vyMiddleLayerBusiness::IPersistentObjectSet* set, Step&& step,
                                  WalkEnd* end = nullptr) {
  WalkEnd ignored = WalkEnd::kDone;
  WalkEnd& reason = end ? *end : ignored;
  reason = WalkEnd::kFailed;
  if (!set) return E_POINTER;
  long status = vyMiddleLayerBusiness::POS_UNDETERMINED;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  HRESULT hr = set->Begin(&status, &iterator);
  if (FAILED(hr)) return hr;
  for (VARIANT_BOOL more = (status == vyMiddleLayerBusiness::POS_FOUND && iterator) ? VARIANT_TRUE : VARIANT_FALSE;
       more != VARIANT_FALSE;) {
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> member;
    if (FAILED(iterator->get_Object(&member)) || !member) {
      reason = WalkEnd::kBadMember;
      return E_FAIL;
    }
    hr = step(member.p);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) break;
    hr = iterator->Next(&more);
    if (FAILED(hr)) return hr;
  }
  reason = WalkEnd::kDone;
  return S_OK;
}

// The member's interface I, or null.
template <class I>
CComPtr<I> MemberAs(IUnknown* member) {
  CComPtr<I> typed;
  if (member) (void)member->QueryInterface(IIDOf<I>, reinterpret_cast<void**>(&typed));
  return typed;
}

}  // namespace changeevents
