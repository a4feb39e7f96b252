// The version of a memory container's members: it moves on whenever a
// member joins or leaves the set or the members change their order, so that
// a reader that kept what it saw of the members, in order, may use it again
// while the version stays the same.
#pragma once

#include "com/unknwn.h"

namespace vyMemoryContainer {

struct IMembersVersion : IUnknown {
  // E_NOINTERFACE when the container's memory set keeps no version.
  virtual HRESULT GetMembersVersion(ULONGLONG* version) = 0;
};

}  // namespace vyMemoryContainer

template <> inline constexpr IID IIDOf<vyMemoryContainer::IMembersVersion> = MakeGuid("7E771A30-93E8-447D-A978-62592CAB0EB2");
