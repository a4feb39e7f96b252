// The add-on set of one change event: a memory container of add-ons that
// hands every add-on entering it the change event's context (change-event
// id, billing method, status, prefills, totaller, one shared transaction
// handler, shared objects), numbers new add-ons after the last one, has the
// totaller recalculate when the set changes, and offers set-wide
// operations (read-only, dirty, validity).
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/addons/Addon.h"
#include "business/framework/CloneImpl.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/MemoryContainerImpl.h"
#include "business/framework/MemoryContainerSorting.h"
#include "business/framework/MemorySetImpl.h"
#include "business/framework/PrefillPropertyImpl.h"
#include "business/memory/MemoryIterators.h"

#include <functional>
#include <vector>

// The framework bases take this class as their template argument, so their set, find, position and
// sort code works on the concrete container without a further interface. CComSingleThreadModel
// keeps the reference count with plain, not interlocked, arithmetic, so an instance must be used
// within the apartment that made it.
class CAddonMemoryContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CAddonMemoryContainer, &CLSID_AddonMemoryContainer>,
      public ISupportErrorInfo,
      public CDualInterface<IAddonMemoryContainer>,
      public vyLogComErrorImpl<CAddonMemoryContainer>,
      public CMemoryContainerImpl<CAddonMemoryContainer, &CLSID_AddonDataSource, CAddonMemoryIterator>,
      public IPersistentObjectSetMemoryImpl<CAddonMemoryContainer>,
      public IRelativeIteratorFindMemoryImpl<CAddonMemoryContainer>,
      public IRelativeIteratorPositionMemoryImpl<CAddonMemoryContainer, CAddonMemoryIterator>,
      public ISupportMemorySetImpl<CAddonMemoryContainer, CAddon>,
      public IRequireFactoryManagerImpl<CAddonMemoryContainer>,
      public ISupportSortingImpl<CAddonMemoryContainer>,
      public CMemoryContainerSupportSortingImpl<CAddonMemoryContainer>,
      public CPrefillPropertyImpl<CAddonMemoryContainer, IAddon>,
      public CCloneImpl<CAddonMemoryContainer> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.AddonMemoryContainer";

  // IDispatch is answered through the IAddonMemoryContainer branch. The dispatch list further down
  // names fewer interfaces than this map, so a new interface has to be considered for both lists.
  VY_COM_INTERFACES(CAddonMemoryContainer,
                    VY_COM_ENTRY(IAddonMemoryContainer),
                    VY_COM_ENTRY2(IDispatch, IAddonMemoryContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportMemorySet),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting),
                    VY_COM_ENTRY(vyMemorySet::IUpdateUndo),
                    VY_COM_ENTRY_SELF(CLSID_AddonMemoryContainer))
  VY_MULTI_DISPATCH_ONLY(CAddonMemoryContainer, IAddonMemoryContainer, vyMiddleLayerBusiness::IPersistentObjectSet,
                         vyMiddleLayerBusiness::IRelativeIteratorFind, vyMiddleLayerBusiness::IRelativeIteratorPosition,
                         vyMiddleLayerBusiness::ISupportMemorySet, vyFactoryManager::IRequireFactoryManager)
  VY_SUPPORTS_ERROR_INFO_FOR(IAddonMemoryContainer)

  ~CAddonMemoryContainer() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  // IAddonMemoryContainer
  HRESULT GetTotalCostAmount(double* amount) override;
  HRESULT GetTotalAmount(double* amount) override;
  HRESULT SetCEID(LONG id) override;
  HRESULT IsEstimatePrefillable(VARIANT_BOOL* prefillable) override;
  HRESULT PrefillEstimate() override;
  HRESULT UpdateTotals() override;
  // The add-on's own SetAddOnReadOnly locks only on exactly VARIANT_TRUE (-1). A C++ true that
  // arrives as 1 unlocks there, so pass the COM constant.
  HRESULT SetAddonsReadOnly(VARIANT_BOOL readOnly) override;
  HRESULT SetTotaller(ICETotaller* totaller) override;
  HRESULT GetTransactionHandler(ICETransactionHandler** handler) override;
  HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) override;
  HRESULT SetJobBillingMethod(LONG method) override;
  HRESULT SetCEStatus(EnumCEStatusType status) override;
  HRESULT SetPropertyReadOnlyStatus(BSTR name, VARIANT_BOOL readOnly) override;
  HRESULT InitializeNewObject(IAddon* addon) override;
  HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) override;
  HRESULT Clone(ICETotaller* totaller, IUnknown** clone) override;
  HRESULT Validated(VARIANT_BOOL* validated) override;
  HRESULT SetSharedObject(IUnknown* shared) override;
  HRESULT SetAddonsDirty(VARIANT_BOOL dirty) override;
  HRESULT DoAddonSetIsValidSet(IValidationFailure** failure, VARIANT_BOOL* valid) override;
  HRESULT CalculateTotals() override;

  // The framework's memory set.
  HRESULT AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long lockStatus) override;
  HRESULT DeleteOnUpdate(vyMiddleLayerBusiness::IPersistentObject* object) override;
  // Belongs to none of the interfaces. It takes the concrete class, which lets it reach the
  // private fields of the target, as C++ allows between two objects of one class.
  HRESULT TransferMemberData(CAddonMemoryContainer* target, ICETotaller* totaller);

 private:
  // Calls `step` on every add-on through the container's own set walk.
  // Missing members or add-ons end it with E_FAIL; a failing step ends it
  // only when `stopOnFailure`.
  [[nodiscard]] HRESULT ForEachAddon(const std::function<HRESULT(IAddon*)>& step, bool stopOnFailure);
  // The result must be looked at, as with the other [[nodiscard]] helpers here: a dropped failure
  // would leave the add-on in the set without its number being certain.
  [[nodiscard]] HRESULT _SetSequence(IAddon* addon);
  // handler_ starts null, so this result has to be checked before the handler is used.
  [[nodiscard]] HRESULT EnsureTransactionHandler();
  // Returns nothing, so a caller cannot learn from it that sharing failed and goes on with the
  // add-on.
  void ShareObjectsWith(IAddon* addon, const char* failureText);
  [[nodiscard]] HRESULT ReportText(HRESULT hr, const char* text);

  CComPtr<ICETotaller> totaller_;
  // Handing this to an add-on is more than storing a pointer: CAddon::SetTransactionHandler at
  // once records the values of an unsaved percentage or amount line, so the line should hold its
  // values by then.
  CComPtr<ICETransactionHandler> handler_;
  // While an add-on's ChangeEventID is 0, CAddon::_SetPercentageProperties clears and locks its
  // Price and CostAmount; an id other than 0 unlocks both.
  LONG changeEventId_ = 0;
  LONG jobBillingMethod_ = 1;
  // In the add-on the status decides whether a filled contract item is locked: that happens at
  // CES_APPROVED_POSTED, not at this starting value.
  EnumCEStatusType ceStatus_ = CES_UNKNOWN;
  // Counted references: a shared object lives at least as long as its entry here, and one that
  // holds a counted reference back to the container would keep both alive.
  std::vector<CComPtr<IUnknown>> shared_;
};
