// The details of one commitment change order, held in memory while the
// order is edited: the framework loads, walks, sorts and saves them; this
// class ties each detail to its order, hands every detail's transaction
// data to the order's commitment transaction handler and sends a detail's
// transactions when it is saved or deleted, keeps the change-event details
// that the details link to locked while the order is edited, and adds the
// details' contacts to the job contact lists.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/IChangeEventDetail.h"
#include "business/commitments/CommitmentCODetail.h"
#include "business/commitments/ICommitmentCODetailMemoryContainer.h"
#include "business/framework/ContainerSorting.h"
#include "business/framework/MemoryContainerImpl.h"
#include "business/framework/MemoryContainerSorting.h"
#include "business/framework/MemorySetImpl.h"
#include "business/framework/PrefillPropertyImpl.h"
#include "business/framework/ServiceImpl.h"
#include "business/memory/MemoryIterators.h"
#include "dataaccess/Alterstore_i.h"
#include "vyComErrorImpl.h"

#include <map>

class CCommitmentCODetailMemoryContainer
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCommitmentCODetailMemoryContainer, &CLSID_CommitmentCODetailMemoryContainer>,
      public ISupportErrorInfo,
      public CDualInterface<ICommitmentCODetailMemoryContainer>,
      public vyLogComErrorImpl<CCommitmentCODetailMemoryContainer>,
      public CMemoryContainerImpl<CCommitmentCODetailMemoryContainer, &CLSID_CommitmentCODetailDataSource,
                                  CCommitmentCODetailMemoryIterator>,
      public IPersistentObjectSetMemoryImpl<CCommitmentCODetailMemoryContainer>,
      public IRelativeIteratorFindMemoryImpl<CCommitmentCODetailMemoryContainer>,
      public IRelativeIteratorPositionMemoryImpl<CCommitmentCODetailMemoryContainer, CCommitmentCODetailMemoryIterator>,
      public ISupportMemorySetImpl<CCommitmentCODetailMemoryContainer, CCommitmentCODetail>,
      public IRequireFactoryManagerImpl<CCommitmentCODetailMemoryContainer>,
      public ISupportSortingImpl<CCommitmentCODetailMemoryContainer>,
      public CMemoryContainerSupportSortingImpl<CCommitmentCODetailMemoryContainer>,
      public CPrefillPropertyImpl<CCommitmentCODetailMemoryContainer, ICommitmentCODetail> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCODetailMemoryContainer";

  VY_COM_INTERFACES(CCommitmentCODetailMemoryContainer,
                    VY_COM_ENTRY(ICommitmentCODetailMemoryContainer),
                    VY_COM_ENTRY2(IDispatch, ICommitmentCODetailMemoryContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorFind),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IRelativeIteratorPosition),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportMemorySet),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting))
  VY_MULTI_DISPATCH_ONLY(CCommitmentCODetailMemoryContainer, ICommitmentCODetailMemoryContainer,
                         vyMiddleLayerBusiness::IPersistentObjectSet, vyMiddleLayerBusiness::IRelativeIteratorFind,
                         vyMiddleLayerBusiness::IRelativeIteratorPosition, vyMiddleLayerBusiness::ISupportMemorySet,
                         vyFactoryManager::IRequireFactoryManager, vyMiddleLayer::ISupportSorting)
  VY_SUPPORTS_ERROR_INFO_FOR(ICommitmentCODetailMemoryContainer)

  CCommitmentCODetailMemoryContainer();
  ~CCommitmentCODetailMemoryContainer() override;
  // The locked change-event details and the job objects go before the set does.
  void FinalRelease();

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) override;
  HRESULT SetCommitmentCOID(long id) override;
  HRESULT SetTransactionManager(IUnknown* jobCostManager) override;
  HRESULT SetTransactionStatus(EnumCCOTransactionStatusType oldStatus, EnumCCOTransactionStatusType newStatus) override;
  HRESULT SetTransactionDate(DATE date) override;
  HRESULT UpdateCommitmentChanges(DATE completionDate) override;
  HRESULT GetTransactionStatus(EnumCCOTransactionStatusType* status) override;
  HRESULT RefreshTransactionData(VARIANT_BOOL clearOldData) override;
  HRESULT SetVendorInfo(BSTR oldVendor, BSTR newVendor) override;
  HRESULT PrefillProperty(BSTR property, VARIANT value, VARIANT_BOOL doNotUpdate) override;
  HRESULT SetParent(IUnknown* parent) override;
  HRESULT InitializeNewObject(ICommitmentCODetail* detail, VARIANT_BOOL prefill) override;
  HRESULT SetQZJobID(long jobIndex) override;
  HRESULT HasTransactionDataChanged(VARIANT_BOOL* changed) override;
  HRESULT GetChangeEventDetailAvailability(vyComUtils::IStringCollection* unavailable,
                                           vyComUtils::IStringCollection* available) override;
  HRESULT GetTransactionsSent(long* count) override;
  HRESULT DoDetailSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) override;
  HRESULT UpdateJobContactList() override;
  HRESULT LockChangeRequestDetail(long cedIndex, IChangeEventDetail** ced,
                                  QZChangeManagementObjectReadOnlyStatusEnum* status) override;
  HRESULT FindLockedChangeRequestDetail(long cedIndex, IChangeEventDetail** ced) override;
  HRESULT RemoveAllChangeRequestLinks() override;
  HRESULT FlushLockedChangeRequestDetails() override;

  // The framework's hooks.
  HRESULT AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long lockStatus) override;
  HRESULT BeforeSave(vyMiddleLayerBusiness::IPersistentObject* member) override;
  HRESULT BeforeDelete(vyMiddleLayerBusiness::IPersistentObject* member) override;

 protected:
  [[nodiscard]] virtual HRESULT _InitTransactionHandler();

 private:
  using IPersistentObject = vyMiddleLayerBusiness::IPersistentObject;

  [[nodiscard]] HRESULT _CreateLockedSet();
  // Writes and lets go the locked change-event details (the first save or
  // delete of a pass does it).
  [[nodiscard]] HRESULT _SaveLockedSet(const char* failureText);
  void _DropLockedSet();
  [[nodiscard]] HRESULT _SendDetailTransactions(ICommitmentCODetail* detail);
  [[nodiscard]] HRESULT _GetJobObjectForJCL(long jobIndex, IUnknown** job);
  [[nodiscard]] HRESULT _WriteContactsToJCL();
  // The handler, or E_FAIL reported under `method` when none was made yet.
  [[nodiscard]] HRESULT _ExistingHandler(const char* method);

  CComPtr<ICCOTransactionHandler> transactionHandler_;
  CComPtr<vyMiddleLayerBusiness::ISupportMemorySet> lockedChangeEventDetails_;
  IUnknown* parent_ = nullptr;  // not counted: the order owns this set
  long commitmentCOID_ = 0;
  long qzJobID_ = 0;
  std::map<long, CComPtr<IUnknown>> jobsForContactLists_;
};
