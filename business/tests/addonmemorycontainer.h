// The test add-on class's memory container, made of the framework's
// templates, with hooks a test can steer; and a plain iterator over its
// members for the container to hand out.
#pragma once

#include "addonobject.h"
#include "business/framework/MemoryContainerImpl.h"
#include "business/framework/MemorySetImpl.h"

#include <set>

namespace containertest {

// Given by address to CComCoClass and used again as the key of the iterator's self entry, so both
// refer to the same id.
inline constexpr CLSID CLSID_TestAddonMemoryIterator = MakeGuid("5E2A7C90-84D1-4B3F-A6C8-19F0D3E7B254");
inline constexpr CLSID CLSID_TestAddonMemoryContainer = MakeGuid("C1F8B364-2E07-4D9A-8B15-7A6E0C3D9F41");

struct ITestAddonMemoryContainer : IDispatch {};

}  // namespace containertest

template <> inline constexpr IID IIDOf<containertest::ITestAddonMemoryContainer> = MakeGuid("0D9C4E71-B3A2-4F68-95E0-6C2B8A1F7D35");
VY_DISPATCH_TABLE(containertest::ITestAddonMemoryContainer)

namespace containertest {

// Stands on one member and walks the members in the set's order.
class CTestAddonMemoryIterator : public CComObjectRootEx<CComSingleThreadModel>,
                                 public CComCoClass<CTestAddonMemoryIterator, &CLSID_TestAddonMemoryIterator>,
                                 public IDispatchImpl<vyMiddleLayerBusiness::IPersistentObjectIterator> {
 public:
  // With a single dispatch interface there is no multi-dispatch list, and IDispatch can only mean
  // this one.
  VY_COM_INTERFACES(CTestAddonMemoryIterator,
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayerBusiness::IPersistentObjectIterator),
                    VY_COM_ENTRY_SELF(CLSID_TestAddonMemoryIterator))

  HRESULT SetMemorySet(vyMiddleLayerBusiness::IOrderedObjectCollection* set) {
    // The smart pointer takes a reference of its own. This has to be called before Next or
    // Previous, because Step uses the set without testing it for null.
    set_ = set;
    return S_OK;
  }
  HRESULT SetContainer(vyMiddleLayerBusiness::IPersistentObjectSet* container) {
    container_ = container;
    return S_OK;
  }
  HRESULT SetCurrentObject(IDispatch* member) {
    // Null is accepted and leaves the iterator on no member: IsValid then answers VARIANT_FALSE
    // and get_Object answers E_FAIL.
    member_ = member;
    return S_OK;
  }
  // The pointer is borrowed, with no reference added. It holds good only while the iterator stays
  // on this member, so a caller that keeps it must add a reference.
  IDispatch* CurrentObject() { return member_; }

  // Both directions share Step and differ only in the collection method they pass to it.
  HRESULT Previous(VARIANT_BOOL* moved) override { return Step(&vyMiddleLayerBusiness::IOrderedObjectCollection::Previous, moved); }
  HRESULT Next(VARIANT_BOOL* moved) override { return Step(&vyMiddleLayerBusiness::IOrderedObjectCollection::Next, moved); }
  HRESULT get_Object(vyMiddleLayerBusiness::IPersistentObject** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // QueryInterface adds the reference that the caller then has to release. The out pointer is
    // cleared first, so with no member the caller gets null together with E_FAIL.
    return member_ ? member_->QueryInterface(IIDOf<vyMiddleLayerBusiness::IPersistentObject>, reinterpret_cast<void**>(object))
                   : E_FAIL;
  }
  // Comparison and cloning answer E_NOTIMPL and leave their out arguments untouched, so callers
  // must look at the result first.
  HRESULT EqualTo(IPersistentObjectIterator*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT LessThan(IPersistentObjectIterator*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT Clone(IPersistentObjectIterator**) override { return E_NOTIMPL; }
  // Tells only whether a member is set. It stays true after a step past either end, since Step
  // then keeps the old member.
  HRESULT IsValid(VARIANT_BOOL* valid) override {
    *valid = member_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  // Asks the set for the neighbour of the current member and moves there if one comes back. With
  // members A and B and the iterator on B, a Next for which the set answers success and null gives
  // S_OK, *moved VARIANT_FALSE and an iterator still on B.
  HRESULT Step(HRESULT (vyMiddleLayerBusiness::IOrderedObjectCollection::*step)(IDispatch*, IDispatch**),
               VARIANT_BOOL* moved) {
    *moved = VARIANT_FALSE;
    CComPtr<IDispatch> neighbour;
    // A call through a pointer to a virtual method still runs the override of the actual set.
    const HRESULT hr = (set_.p->*step)(member_, &neighbour);
    // An error leaves both the position and the VARIANT_FALSE in *moved as they were, so the
    // caller can go on from the same member.
    if (FAILED(hr)) return hr;
    if (neighbour) {
      // The assignment references the new member and releases the old one; the reference held by
      // neighbour goes at the end of the block.
      member_ = neighbour;
      *moved = VARIANT_TRUE;
    }
    return S_OK;
  }

  CComPtr<vyMiddleLayerBusiness::IOrderedObjectCollection> set_;
  // Holding this reference keeps the container alive as long as the iterator.
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> container_;
  CComPtr<IDispatch> member_;
};

// Container that works on a set of members in memory, with the same data source id as
// CTestAddonContainer but without its sorting and filtering bases. ISupportMemorySetImpl is told
// the member class, and the container and position bases must name the same iterator type.
class CTestAddonMemoryContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CTestAddonMemoryContainer, &CLSID_TestAddonMemoryContainer>,
      public ISupportErrorInfo,
      public CDualInterface<ITestAddonMemoryContainer>,
      public vyLogComErrorImpl<CTestAddonMemoryContainer>,
      public CMemoryContainerImpl<CTestAddonMemoryContainer, &CLSID_AddonDataSource, CTestAddonMemoryIterator>,
      public IPersistentObjectSetMemoryImpl<CTestAddonMemoryContainer>,
      public IRelativeIteratorFindMemoryImpl<CTestAddonMemoryContainer>,
      public IRelativeIteratorPositionMemoryImpl<CTestAddonMemoryContainer, CTestAddonMemoryIterator>,
      public ISupportMemorySetImpl<CTestAddonMemoryContainer, CTestAddon>,
      public IRequireFactoryManagerImpl<CTestAddonMemoryContainer> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.TestAddonMemoryContainer";

  VY_COM_INTERFACES(CTestAddonMemoryContainer,
                    VY_COM_ENTRY(ITestAddonMemoryContainer),
                    VY_COM_ENTRY2(IDispatch, ITestAddonMemoryContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportMemorySet),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager))
  VY_MULTI_DISPATCH_ONLY(CTestAddonMemoryContainer, ITestAddonMemoryContainer,
                         vyMiddleLayerBusiness::IPersistentObjectSet, vyMiddleLayerBusiness::IRelativeIteratorFind,
                         vyMiddleLayerBusiness::IRelativeIteratorPosition, vyMiddleLayerBusiness::ISupportMemorySet,
                         vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(ITestAddonMemoryContainer)

  static HINSTANCE ResourceInstance();

  // Steered by the tests: the add-on ids whose save is skipped, whose
  // delete fails, the set's failure (none when `invalidDescription` is
  // empty), and how many members were added.
  HRESULT BeforeSave(vyMiddleLayerBusiness::IPersistentObject* object) override;
  // Only the listed ids fail; for the rest the hook answers S_OK and does not hinder the delete.
  HRESULT BeforeDelete(vyMiddleLayerBusiness::IPersistentObject* object) override;
  HRESULT DoSetIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) override;
  HRESULT AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long lockStatus) override;

  // Looked up afresh at each save, so a test may change the ids between two saves of the same
  // container.
  std::set<long> skippedSaves;
  std::set<long> failingDeletes;
  // Read only when invalidDescription is not empty; setting this field alone leaves the set valid.
  QString invalidProperty;
  QString invalidDescription;
  // Counts calls of AfterObjectAdded without looking at the object, so a member added twice counts
  // twice. The container does not set it back to 0.
  int added = 0;
};

using TestAddonMemoryContainer = CComObject<CTestAddonMemoryContainer>;

}  // namespace containertest
