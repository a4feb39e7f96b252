// What memory sets and memory containers ask of a member, and of an object
// id handed in by a caller.  Every failure raises vyMiddleLayerException.
#pragma once

#include "com/variant.h"

namespace vyMemorySet {

// The object id of a member as a VT_DISPATCH VARIANT (the pair collection
// of IObjectInfo::GetObjectID); a member without IObjectInfo, or whose id
// cannot be had, raises E_FAIL.
CComVariant ObjectIdVariant(IUnknown* member);
// The pair collection that an object-id VARIANT (VT_DISPATCH or
// VT_UNKNOWN) carries; any other value raises E_FAIL.
IUnknown* ObjectIdOf(const VARIANT& objectId);

// IPersistentObject::IsPersisted and IsDirty of a member.
bool IsPersisted(IUnknown* member);
bool IsDirty(IUnknown* member);

}  // namespace vyMemorySet
