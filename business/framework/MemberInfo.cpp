/*
 * Queries a member for the interface that can answer, and turns a missing interface, failed call
 * or null id into a thrown exception, so callers receive plain values.
 */
#include "business/framework/MemberInfo.h"

#include "business/framework/MethodGuard.h"
#include "com/ptr.h"
#include "suite/vyComUtils.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace vyMemorySet {

namespace {

// `question` selects the method to call, so both state checks share one failure path; a member
// without IPersistentObject raises E_NOINTERFACE.
bool Answer(IUnknown* member, HRESULT (vyMiddleLayerBusiness::IPersistentObject::*question)(VARIANT_BOOL*)) {
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> object(member);
  if (!object) throw vyMiddleLayerException(E_NOINTERFACE);
  VARIANT_BOOL answer = VARIANT_FALSE;
  ThrowIfFailed((object.p->*question)(&answer));
  // Only VARIANT_TRUE (-1) means yes; an answer of 1 would give false.
  return answer == VARIANT_TRUE;
}

}  // namespace

CComVariant ObjectIdVariant(IUnknown* member) {
  CComQIPtr<vyMiddleLayerBusiness::IObjectInfo> info(member);
  if (!info) throw vyMiddleLayerException(E_FAIL);
  CComPtr<vyComUtils::IPairCollection> id;
  if (FAILED(info->GetObjectID(&id)) || !id) throw vyMiddleLayerException(E_FAIL);
  CComQIPtr<IDispatch> dispatch(id.p);
  return CComVariant(dispatch.p);
}

// The result is borrowed, with no AddRef: it stays valid only while something, such as `objectId`,
// holds the reference.
IUnknown* ObjectIdOf(const VARIANT& objectId) {
  // Reading punkVal suits both types, since IDispatch derives from IUnknown and the union shares
  // storage.
  if ((objectId.vt == VT_DISPATCH || objectId.vt == VT_UNKNOWN) && objectId.punkVal) return objectId.punkVal;
  throw vyMiddleLayerException(E_FAIL);
}

bool IsPersisted(IUnknown* member) { return Answer(member, &vyMiddleLayerBusiness::IPersistentObject::IsPersisted); }
bool IsDirty(IUnknown* member) { return Answer(member, &vyMiddleLayerBusiness::IPersistentObject::IsDirty); }

}  // namespace vyMemorySet
