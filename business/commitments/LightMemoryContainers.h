// The light memory sets: in-memory sets of light change events, of light
// change-event details and of (full) commitment change-order details, with
// the framework's memory-set behaviour unchanged and no members of their
// own interfaces.  They walk their members with the iterators of the full
// sets of the same records.
#pragma once

#include "CMultiDispatch.h"
#include "business/ChangeEventServiceInterfaces.h"
#include "business/commitments/CommitmentCODetail.h"
#include "business/commitments/ILightObjects.h"
#include "business/commitments/LightObjects.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/MemoryContainerImpl.h"
#include "business/framework/MemoryContainerSorting.h"
#include "business/framework/MemorySetImpl.h"
#include "business/framework/ServiceImpl.h"
#include "business/memory/MemoryIterators.h"
#include "dataaccess/Alterstore_i.h"
#include "vyComErrorImpl.h"

// T is the concrete set, handed to the framework bases so that they can work on the derived class.
// DataSource selects where the records come from, Iterator walks the members, and Object is the
// member class given to ISupportMemorySetImpl. Iterator goes to both CMemoryContainerImpl and
// IRelativeIteratorPositionMemoryImpl, so that loading and positioning use the same kind of
// iterator.
template <class T, class I, const CLSID* Clsid, const CLSID* DataSource, class Iterator, class Object>
class CLightMemoryContainerBase : public CComObjectRootEx<CComSingleThreadModel>,
                                  public CComCoClass<T, Clsid>,
                                  public ISupportErrorInfo,
                                  public CDualInterface<I>,
                                  public vyLogComErrorImpl<T>,
                                  public CMemoryContainerImpl<T, DataSource, Iterator>,
                                  public IPersistentObjectSetMemoryImpl<T>,
                                  public IRelativeIteratorFindMemoryImpl<T>,
                                  public IRelativeIteratorPositionMemoryImpl<T, Iterator>,
                                  public ISupportMemorySetImpl<T, Object>,
                                  public IRequireFactoryManagerImpl<T>,
                                  public ISupportSortingImpl<T>,
                                  public CMemoryContainerSupportSortingImpl<T> {
 public:
  // Defined in the .cpp file, not here. A further light set needs its own explicit instantiation
  // there, or this function has no definition to link to.
  static HINSTANCE ResourceInstance();
  // Answers S_OK for the set's own interface alone. The framework interfaces in the map, such as
  // IPersistentObjectSet, get S_FALSE, so callers should not expect rich error information from
  // them.
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == IIDOf<I> ? S_OK : S_FALSE; }
};

// IDispatch is reached through the set's own interface, as several bases could supply it. The
// second list names the interfaces whose members late-bound callers can use; since the set's own
// interface is empty, the usable names come from the others. ISupportErrorInfo appears only in the
// first list because it is not a dispatch interface. A newly added dual interface has to go into
// both.
#define LIGHT_SET_MAP(Class, Interface)                                                                         \
  VY_COM_INTERFACES(Class, VY_COM_ENTRY(Interface), VY_COM_ENTRY2(IDispatch, Interface),                      \
                    VY_COM_ENTRY(ISupportErrorInfo), VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet), \
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),                                 \
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),                             \
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportMemorySet),                                     \
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),                                     \
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting))                                               \
  VY_MULTI_DISPATCH_ONLY(Class, Interface, vyMiddleLayerBusiness::IPersistentObjectSet,                         \
                         vyMiddleLayerBusiness::IRelativeIteratorFind,                                          \
                         vyMiddleLayerBusiness::IRelativeIteratorPosition,                                      \
                         vyMiddleLayerBusiness::ISupportMemorySet, vyFactoryManager::IRequireFactoryManager,    \
                         vyMiddleLayer::ISupportSorting)

// Reads from the same data source as the full change events but creates CLightChangeEvent members,
// so a member offers just the properties in that class's map.
class CLightCEMemoryContainer
    : public CLightMemoryContainerBase<CLightCEMemoryContainer, ILightCEMemoryContainer, &CLSID_LightCEMemoryContainer,
                                       &CLSID_ChangeEventDataSource, CChangeEventMemoryIterator, CLightChangeEvent> {
 public:
  // This name contains ChangeManagement, while the registered ProgID is
  // Brackwater.LightCEMemoryContainer. The two are separate strings, and changing one does not
  // change the other.
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.LightCEMemoryContainer";
  LIGHT_SET_MAP(CLightCEMemoryContainer, ILightCEMemoryContainer)
  static QString GetRegistryScript();
  // Overridden for the timing in the .cpp file; the other two sets use the base version.
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
};

// Its members are CLightCEDetail objects, which have setters for most of their properties, unlike
// the light change events.
class CLightCEDetailMemoryContainer
    : public CLightMemoryContainerBase<CLightCEDetailMemoryContainer, ILightCEDetailMemoryContainer,
                                       &CLSID_LightCEDetailMemoryContainer, &CLSID_ChangeEventDetailDataSource,
                                       CCEDetailMemoryIterator, CLightCEDetail> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.LightCEDetailMemoryContainer";
  LIGHT_SET_MAP(CLightCEDetailMemoryContainer, ILightCEDetailMemoryContainer)
  static QString GetRegistryScript();
};

// Only the set is light here: its members are full CCommitmentCODetail objects and bring that
// class's own behaviour with them.
class CLightCommitmentCODetailMemoryContainer
    : public CLightMemoryContainerBase<CLightCommitmentCODetailMemoryContainer, ILightCommitmentCODetailMemoryContainer,
                                       &CLSID_LightCommitmentCODetailMemoryContainer,
                                       &CLSID_CommitmentCODetailDataSource, CCommitmentCODetailMemoryIterator,
                                       CCommitmentCODetail> {
 public:
  // Unlike those of the other two sets, this name matches the registered version-independent
  // ProgID, because this class keeps the change-management form.
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.LightCommitmentCODetailMemoryContainer";
  LIGHT_SET_MAP(CLightCommitmentCODetailMemoryContainer, ILightCommitmentCODetailMemoryContainer)
  static QString GetRegistryScript();
};

#undef LIGHT_SET_MAP
