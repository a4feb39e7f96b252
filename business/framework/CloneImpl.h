// Cloning of a memory container: a new container of the same class with
// copies of all the members (each member's own ISupportCloning copy), the
// same prefills, read-only flag and object category, and the class's own
// data, so that a client can edit the copy and throw it away or adopt it
// while the source set stays untouched.  The clone's set works in locking
// mode 0: cloning takes no row locks.
//
// The container class derives from CCloneImpl<Container> and
// CPrefillPropertyImpl, and gives
//   HRESULT TransferMemberData(Container* clone, ICETotaller* totaller);
// which carries its own data over to the clone and hands it the totaller.
// Its own interface's Clone calls CCloneImpl<Container>::Clone.  Failures
// are reported without a class (under the default event source).
#pragma once

#include "business/framework/MethodGuard.h"
#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/dataaccess/vyObjectCollection.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyComErrorImpl.h"

// The change-event totaller's interface, declared with the totaller: a
// clone reports to the totaller it is given.
struct ICETotaller;

template <class Container>
class CCloneImpl {
 public:
  virtual ~CCloneImpl() = default;

  // The new container in *clone (a null `clone` is refused only after the
  // clone was built, and the copy is then thrown away).
  virtual HRESULT Clone(ICETotaller* totaller, IUnknown** clone) {
    try {
      CComObject<Container>* made = nullptr;
      HRESULT hr = CComObject<Container>::CreateInstance(&made);
      if (FAILED(hr) || !made) return Fail(FAILED(hr) ? hr : E_FAIL, "CCloneImpl::Clone() - CreateInstance failed.");
      CComPtr<IUnknown> held;
      hr = made->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&held));
      if (FAILED(hr)) {
        delete made;
        return Fail(hr, "CCloneImpl::Clone() - QueryInterface failed.");
      }
      hr = _InitializeClone(made);
      if (FAILED(hr)) return hr;
      hr = _PopulateClone(made, totaller);
      if (FAILED(hr)) return hr;
      if (!clone) return E_POINTER;
      *clone = held.Detach();
      return S_OK;
    } catch (const vyMiddleLayerException& carried) {
      return carried.Result();
    } catch (...) {
      return Fail(E_ABORT, "CCCloneImpl::Clone() - unhandled exception.");
    }
  }

 protected:
  // The clone gets its services from the source's factory manager and an
  // empty set of its own, in locking mode 0.
  HRESULT _InitializeClone(Container* clone) {
    CComPtr<IUnknown> unknown;
    HRESULT hr = clone->GetUnknown()->QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr)) return Fail(hr, "CCloneImpl::_InitializeClone() - QueryInterface failed.");
    CComQIPtr<IObjectInitializer> initializer(Source().GetFactoryManager());
    if (!initializer) return Fail(E_FAIL, "CCloneImpl::_InitializeClone() - failed to retrieve from the factory manager");
    hr = initializer->InitObject(unknown);
    if (FAILED(hr)) return Fail(hr, "CCloneImpl::_InitializeClone() - InitObject failed.");
    hr = static_cast<vyMiddleLayerBusiness::ISupportMemorySet*>(clone)->Initialize(0);
    if (FAILED(hr)) return Fail(hr, "CCloneImpl::_InitializeClone() - InitializeSet failed.");
    return S_OK;
  }

  // Class data, category, read-only flag and prefills first, so that the
  // clone's member hooks see them as the copies join.
  HRESULT _PopulateClone(Container* clone, ICETotaller* totaller) {
    const HRESULT hr = Source().TransferMemberData(clone, totaller);
    if (FAILED(hr)) return hr;
    clone->SetObjectCategory(Source().ObjectCategory());
    clone->SetReadOnly(Source().ReadOnly());
    (void)Source().TransferPrefills(clone);
    return _TransferObjects(clone);
  }

  // A copy of each member joins the clone, in the order of the source set;
  // the source set and its members are only read.
  HRESULT _TransferObjects(Container* clone) {
    vyMiddleLayerBusiness::IOrderedObjectCollection* set = Source().GetMemorySet();
    CComPtr<IDispatch> member;
    HRESULT hr = set->First(&member);
    if (FAILED(hr)) return hr;
    while (member) {
      CComPtr<IUnknown> copy;
      hr = CopyOf(member, &copy);
      if (FAILED(hr)) return Fail(hr, "CCloneImpl::_TransferObjects() - failed to clone the object.");
      CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
      hr = copy->QueryInterface(IIDOf<vyMiddleLayerBusiness::IPersistentObject>, reinterpret_cast<void**>(&object));
      long lockStatus = 0;
      if (SUCCEEDED(hr)) hr = static_cast<vyMiddleLayerBusiness::ISupportMemorySet*>(clone)->AddObjectToSet(object, &lockStatus);
      if (FAILED(hr)) return Fail(hr, "CCloneImpl::_TransferObjects() - failed to add the object.");
      CComPtr<IDispatch> next;
      hr = set->Next(member, &next);
      if (FAILED(hr)) return hr;
      member = next;
    }
    return S_OK;
  }

 private:
  Container& Source() { return static_cast<Container&>(*this); }

  // A member that cannot copy itself cannot be cloned.
  static HRESULT CopyOf(IDispatch* member, IUnknown** copy) {
    CComPtr<vyMiddleLayerBusiness::ISupportCloning> cloning;
    const HRESULT hr =
        member->QueryInterface(IIDOf<vyMiddleLayerBusiness::ISupportCloning>, reinterpret_cast<void**>(&cloning));
    if (FAILED(hr) || !cloning) return FAILED(hr) ? hr : E_NOINTERFACE;
    const HRESULT cloned = cloning->Clone(copy);
    return SUCCEEDED(cloned) && !*copy ? E_FAIL : cloned;
  }
  static HRESULT Fail(HRESULT hr, const char* description) {
    return vyErrorReport::ReportNoClass(hr, QString::fromLatin1(description));
  }
};
