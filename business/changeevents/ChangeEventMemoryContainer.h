// The change events of one change order, held in memory while the order is
// edited: the framework loads, walks, sorts and saves them; this class
// hands every change event that joins the set the shared objects of the
// order's family and pushes the order's changes (status, number, approval
// date, contract item, send dates, transaction managers, locks) into all
// of them.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/IChangeEventMemoryContainer.h"
#include "business/changeevents/ChangeEvent.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/MemoryContainerImpl.h"
#include "business/framework/MemoryContainerSorting.h"
#include "business/framework/MemorySetImpl.h"
#include "business/framework/ServiceImpl.h"
#include "business/memory/MemoryIterators.h"
#include "dataaccess/Alterstore_i.h"
#include "vyComErrorImpl.h"

#include <functional>
#include <vector>

class CChangeEventMemoryContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CChangeEventMemoryContainer, &CLSID_ChangeEventMemoryContainer>,
      public ISupportErrorInfo,
      public CDualInterface<IChangeEventMemoryContainer>,
      public vyLogComErrorImpl<CChangeEventMemoryContainer>,
      public CMemoryContainerImpl<CChangeEventMemoryContainer, &CLSID_ChangeEventDataSource, CChangeEventMemoryIterator>,
      public IPersistentObjectSetMemoryImpl<CChangeEventMemoryContainer>,
      public IRelativeIteratorFindMemoryImpl<CChangeEventMemoryContainer>,
      public IRelativeIteratorPositionMemoryImpl<CChangeEventMemoryContainer, CChangeEventMemoryIterator>,
      public ISupportMemorySetImpl<CChangeEventMemoryContainer, CChangeEvent>,
      public IRequireFactoryManagerImpl<CChangeEventMemoryContainer>,
      public ISupportSortingImpl<CChangeEventMemoryContainer>,
      public CMemoryContainerSupportSortingImpl<CChangeEventMemoryContainer> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEventMemoryContainer";

  VY_COM_INTERFACES(CChangeEventMemoryContainer,
                    VY_COM_ENTRY(IChangeEventMemoryContainer),
                    VY_COM_ENTRY2(IDispatch, IChangeEventMemoryContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportMemorySet),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting))
  VY_MULTI_DISPATCH_ONLY(CChangeEventMemoryContainer, IChangeEventMemoryContainer,
                         vyMiddleLayerBusiness::IPersistentObjectSet, vyMiddleLayerBusiness::IRelativeIteratorFind,
                         vyMiddleLayerBusiness::IRelativeIteratorPosition, vyMiddleLayerBusiness::ISupportMemorySet,
                         vyFactoryManager::IRequireFactoryManager, vyMiddleLayer::ISupportSorting)
  VY_SUPPORTS_ERROR_INFO_FOR(IChangeEventMemoryContainer)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  // What the change order pushes into all its change events.
  HRESULT DownfillChangeEventsStatusFromChangeOrder(EnumCEStatusType status, long changeOrderId) override;
  HRESULT RemoveAllChangeEventsFromChangeOrder() override;
  HRESULT PrefillAllChangeEventsContractItem(BSTR contractItem, VARIANT_BOOL onlyIfBlank) override;
  HRESULT RemoveChangeEventFromSet(long changeEventId, vyMiddleLayerBusiness::IPersistentObject** removed) override;
  HRESULT MakeObjectsWriteable() override;
  HRESULT SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) override;
  HRESULT ProposeRevenueSendDate(DATE date) override;
  HRESULT ProposeEstimateSendDate(DATE date) override;
  HRESULT ChangeAllChangeEventsChangeOrderNumber(BSTR number) override;
  HRESULT PrefillChangeEventsApprovedDate(DATE changeOrderDate) override;
  HRESULT FlushLockedCommitmentCOs() override;

  // Set-wide questions.
  HRESULT Validated(VARIANT_BOOL* validated) override;
  HRESULT DoChangeEventSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) override;
  HRESULT WereAnyEstimatesSent(VARIANT_BOOL* sent) override;
  HRESULT AreChangeEventsLocked(VARIANT_BOOL* locked) override;

  // The family's shared objects.
  HRESULT SetSharedObject(IUnknown* shared) override;
  HRESULT InitializeNewObject(IChangeEvent* event) override;

  // The framework's hooks.
  HRESULT UpdateSet() override;
  HRESULT RelockSet(long* lockFailed) override;
  HRESULT AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long lockStatus) override;

 private:
  using Step = std::function<HRESULT(IChangeEvent*)>;
  // Every member in set order; a member that is no change event ends the
  // walk with E_FAIL.
  [[nodiscard]] HRESULT ForEachEvent(const Step& step);
  [[nodiscard]] HRESULT ProposeSendDate(const char* method, HRESULT (IChangeEvent::*propose)(DATE, VARIANT), DATE date);
  void ShareObjects(IChangeEvent* event, const char* failureText);
  // The claims of the jobs whose numbers the update writes, taken before
  // its transaction; and their end once the update is over.
  [[nodiscard]] HRESULT ClaimNumbersForUpdate();
  void EndNumberClaims();

  std::vector<CComPtr<IUnknown>> sharedObjects_;
};
