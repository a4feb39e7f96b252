// The details of one change event, held in memory while the event is
// edited: the framework loads, walks, sorts, clones and saves them; this
// class hands every detail that joins the set the event's context (its id,
// a sequence number, the prefills, the totaller, the transaction handler
// and the shared objects), answers the set-wide questions (dirty,
// validated, valid) and pushes event-wide changes into every detail.  It
// also keeps the commitment change-order details that the event's details
// are linked to, locked while the event is edited and saved with it.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/ICEDetailMemoryContainer.h"
#include "business/IChangeEventDetail.h"
#include "business/changeevents/ChangeEventDetail.h"
#include "business/framework/CloneImpl.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/MemoryContainerImpl.h"
#include "business/framework/MemoryContainerSorting.h"
#include "business/framework/MemorySetImpl.h"
#include "business/framework/PrefillPropertyImpl.h"
#include "business/framework/ServiceImpl.h"
#include "business/memory/MemoryIterators.h"
#include "dataaccess/Alterstore_i.h"
#include "vyComErrorImpl.h"

#include <vector>

class CCEDetailMemoryContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCEDetailMemoryContainer, &CLSID_CEDetailMemoryContainer>,
      public ISupportErrorInfo,
      public CDualInterface<ICEDetailMemoryContainer>,
      public vyLogComErrorImpl<CCEDetailMemoryContainer>,
      public CMemoryContainerImpl<CCEDetailMemoryContainer, &CLSID_ChangeEventDetailDataSource, CCEDetailMemoryIterator>,
      public IPersistentObjectSetMemoryImpl<CCEDetailMemoryContainer>,
      public IRelativeIteratorFindMemoryImpl<CCEDetailMemoryContainer>,
      public IRelativeIteratorPositionMemoryImpl<CCEDetailMemoryContainer, CCEDetailMemoryIterator>,
      public ISupportMemorySetImpl<CCEDetailMemoryContainer, CChangeEventDetail>,
      public IRequireFactoryManagerImpl<CCEDetailMemoryContainer>,
      public ISupportSortingImpl<CCEDetailMemoryContainer>,
      public CMemoryContainerSupportSortingImpl<CCEDetailMemoryContainer>,
      public CPrefillPropertyImpl<CCEDetailMemoryContainer, IChangeEventDetail>,
      public CCloneImpl<CCEDetailMemoryContainer> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CEDetailMemoryContainer";

  VY_COM_INTERFACES(CCEDetailMemoryContainer,
                    VY_COM_ENTRY(ICEDetailMemoryContainer),
                    VY_COM_ENTRY2(IDispatch, ICEDetailMemoryContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportMemorySet),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting),
                    VY_COM_ENTRY(vyMemorySet::IUpdateUndo),
                    VY_COM_ENTRY(vyMemoryContainer::IMembersVersion))
  VY_MULTI_DISPATCH_ONLY(CCEDetailMemoryContainer, ICEDetailMemoryContainer,
                         vyMiddleLayerBusiness::IPersistentObjectSet, vyMiddleLayerBusiness::IRelativeIteratorFind,
                         vyMiddleLayerBusiness::IRelativeIteratorPosition, vyMiddleLayerBusiness::ISupportMemorySet,
                         vyFactoryManager::IRequireFactoryManager, vyMiddleLayer::ISupportSorting)
  VY_SUPPORTS_ERROR_INFO_FOR(ICEDetailMemoryContainer)

  CCEDetailMemoryContainer() = default;
  ~CCEDetailMemoryContainer() override;
  // The locked commitment change-order details go before the object does.
  void FinalRelease();

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  // The services this set does not offer.
  HRESULT GetChangeEventDetails(EnumGetCEDMode, BSTR, ICEDetailMemoryContainer**) override { return E_NOTIMPL; }
  HRESULT GetTotalEstimate(double*) override { return E_NOTIMPL; }
  HRESULT GetTotalPrice(double*) override { return E_NOTIMPL; }
  HRESULT IsEstimatePrefillable(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT PrefillEstimate() override { return E_NOTIMPL; }
  HRESULT PrefillAllChangeEventsContractItem(VARIANT_BOOL) override { return E_NOTIMPL; }

  // The event's context.
  HRESULT SetTotaller(ICETotaller* totaller) override;
  HRESULT GetTransactionHandler(ICETransactionHandler** handler) override;
  HRESULT SetCEID(long id) override;
  HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) override;
  HRESULT InitializeNewObject(IChangeEventDetail* detail) override;
  HRESULT SetSharedObject(IUnknown* shared) override;

  // Event-wide changes and set-wide questions.
  HRESULT SetDetailsReadOnly(VARIANT_BOOL readOnly) override;
  HRESULT SetDetailsDirty(VARIANT_BOOL dirty) override;
  HRESULT ChangeEventContractChanged() override;
  HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) override;
  HRESULT Validated(VARIANT_BOOL* validated) override;
  HRESULT DoDetailSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) override;
  HRESULT CalculateTotals() override;
  HRESULT Clone(ICETotaller* totaller, IUnknown** clone) override;

  // The linked commitment change-order details.
  HRESULT LockCommitmentCODetail(long id, ICommitmentCODetail** detail,
                                 QZChangeManagementObjectReadOnlyStatusEnum* status) override;
  HRESULT FindLockedCommitmentCODetail(long id, ICommitmentCODetail** detail) override;
  HRESULT RemoveAllCommitmentCOLinks() override;
  HRESULT SetChangeOrderLink(long changeOrderId) override;
  HRESULT FlushLockedCommitmentCODetails() override;

  // The framework's hooks.
  HRESULT DeleteOnUpdate(vyMiddleLayerBusiness::IPersistentObject* object) override;
  HRESULT AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long lockStatus) override;
  HRESULT BeforeSave(vyMiddleLayerBusiness::IPersistentObject* member) override;
  HRESULT BeforeDelete(vyMiddleLayerBusiness::IPersistentObject* member) override;
  HRESULT TransferMemberData(CCEDetailMemoryContainer* target, ICETotaller* totaller);

  long CEID() const { return ceid_; }
  ICETotaller* Totaller() const { return totaller_; }

 private:
  using IPersistentObject = vyMiddleLayerBusiness::IPersistentObject;

  [[nodiscard]] HRESULT _SetSequence(IChangeEventDetail* detail);
  void JoinNewDetail(IPersistentObject* object, IChangeEventDetail* detail);
  void PlaceBySequence(IPersistentObject* object);
  void AttachToTotaller(IChangeEventDetail* detail, bool isNew);
  void AttachToTransactionHandler(IChangeEventDetail* detail);
  void ShareObjects(IChangeEventDetail* detail, const char* failureText);
  // Saves the locked commitment change-order details with the first member
  // the framework writes, then lets them go.
  [[nodiscard]] HRESULT SaveLockedCommitmentCODetails(const char* failureText);
  void ReleaseLockedCommitmentCODetails();
  [[nodiscard]] HRESULT CreateLockedCommitmentCODetails();

  CComPtr<ICETotaller> totaller_;
  CComPtr<ICETransactionHandler> transactionHandler_;
  long ceid_ = 0;
  std::vector<CComPtr<IUnknown>> sharedObjects_;
  CComPtr<vyMiddleLayerBusiness::ISupportMemorySet> lockedCommitmentCODetails_;
};
