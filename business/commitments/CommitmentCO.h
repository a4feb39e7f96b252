// The commitment change order: a change to one job-cost commitment (a
// purchase order or subcontract), numbered within its commitment, with a
// status, a total split into amount columns by status, and detail lines
// held in a memory set that sends the commitment transactions.  The
// framework gives it named, typed properties bound to the commitment
// change-order data source, loading, saving and error reporting; this class
// gives the property table, the accessors of ICommitmentCO and the hooks.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/commitments/CommitmentCOHeldDetails.h"
#include "business/commitments/ICommitmentCO.h"
#include "business/framework/ConcurrencyImpl.h"
#include "business/framework/NamedPropertyImpl.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"
#include "business/framework/RowAttachments.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ChangeManagementValidationHelper.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "vyComErrorImpl.h"

class CCommitmentCO
    : public ChangeManagementValidationHelper,
      public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCommitmentCO, &CLSID_CommitmentCO>,
      public ISupportErrorInfo,
      public CDualInterface<ICommitmentCO>,
      public vyLogComErrorImpl<CCommitmentCO>,
      public IPersistentObjectImpl<CCommitmentCO>,
      public CObjectImpl<CCommitmentCO, &CLSID_CommitmentCODataSource>,
      public IRequireFactoryManagerImpl<CCommitmentCO>,
      public IConnectionEventsImpl<CCommitmentCO>,
      public IRequireDataConnectionImpl<CCommitmentCO>,
      public INamedPropertyImpl<CCommitmentCO>,
      public ISupportPropertyTypeInfoImpl<CCommitmentCO>,
      public CObjectSupportPropertyTypeInfoImpl<CCommitmentCO>,
      public IConcurrencyImpl<CCommitmentCO>,
      public IObjectInfoImpl<CCommitmentCO>,
      public ISupportCloningImpl<CCommitmentCO>,
      public IRequireDataFileManagerImpl<CCommitmentCO>,
      public IRequireTransactionGroupInitializationImpl<CCommitmentCO>,
      public IRequireSecurityImpl<CCommitmentCO> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCO";

  VY_COM_INTERFACES(CCommitmentCO,
                    VY_COM_ENTRY(ICommitmentCO),
                    VY_COM_ENTRY2(IDispatch, ICommitmentCO),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IObjectInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning),
                    VY_COM_ENTRY(vyAuthInterfaces::IRequireSecurity),
                    VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization),
                    VY_COM_ENTRY_SELF(CLSID_CommitmentCO))
  VY_MULTI_DISPATCH_ONLY(CCommitmentCO, ICommitmentCO, vyMiddleLayerBusiness::IPersistentObject,
                         vyFactoryManager::IRequireFactoryManager, vyDataConnection::IConnectionEvents,
                         vyDataConnection::IRequireDataConnection, vyMiddleLayer::ISupportPropertyTypeInfo,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IConcurrency,
                         vyMiddleLayerBusiness::IObjectInfo, vyMiddleLayerBusiness::ISupportCloning,
                         vyDataFileManager::IRequireDataFileManager,
                         vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization)
  VY_SUPPORTS_ERROR_INFO_FOR(ICommitmentCO)

  CCommitmentCO();
  ~CCommitmentCO() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  // The validation helper's questions.
  HRESULT GetContract(BSTR* contract) override;
  HRESULT GetJCJobID(BSTR* jcJobId) override;
  HRESULT GetQZJobID(long* jobIndex) override;
  IUnknown* GetObjectFactory() override;
  virtual bool CanChangeDataConnection() { return true; }

  // The framework's hooks (CommitmentCOPersistence.cpp, CommitmentCOValidation.cpp).
  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value, IValidationFailure** failure);
  [[nodiscard]] HRESULT DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) override;
  HRESULT AddResourcesToDataFileManager();
  HRESULT Save() override;
  HRESULT Delete() override;
  HRESULT IsDirty(VARIANT_BOOL* dirty) override;
  HRESULT AfterObjectPopulated() override;
  HRESULT BeforeSave() override;
  HRESULT AfterSave(bool wasUpdate, vyMiddleLayerDataAccess::IDataSource* ds) override;
  HRESULT BeforeDelete() override;
  // Notes and file links hang on the order's row: a new row takes them
  // only once it exists.
  HRESULT PutPropertiesToDataSource(vyMiddleLayerDataAccess::IDataSource* ds, long pass) override;

  // The whole object's check of its details (the last object validator).
  [[nodiscard]] HRESULT AreDetailsValid(VARIANT_BOOL* valid, IValidationFailure** failure);
  // Whether job costing has the commitment (the commitment rule's test).
  [[nodiscard]] HRESULT DoesCommitmentExist(BSTR commitment, VARIANT_BOOL* exists);

  // Numbering, record id, defaults and look-ups (CommitmentCONumbering.cpp,
  // CommitmentCODefaults.cpp, CommitmentCOLookups.cpp).
  [[nodiscard]] HRESULT _GetMaxCCONumberLength(short* length);
  [[nodiscard]] HRESULT _GetLastNumberForCommitment(BSTR commitment, BSTR* last);
  [[nodiscard]] HRESULT _IncrementNumber(BSTR* number);
  [[nodiscard]] HRESULT SetNextID();
  [[nodiscard]] HRESULT PrefillJob();
  [[nodiscard]] HRESULT PrefillFromContact();
  [[nodiscard]] HRESULT PrefillDate();
  [[nodiscard]] HRESULT _SetCommitmentEnabledState();
  [[nodiscard]] HRESULT PrefillStatus();
  [[nodiscard]] HRESULT PrefillReviseCommitment(bool* askReadOnly);
  [[nodiscard]] HRESULT PrefillReleaseToAccounting(bool* askReadOnly);
  [[nodiscard]] HRESULT IsJobValidToPrefill(VARIANT_BOOL* valid, long job);
  [[nodiscard]] HRESULT PrefillJCJobID();
  [[nodiscard]] HRESULT _PrefillCommitmentFields();
  [[nodiscard]] HRESULT _GetCommitmentSet(vyMiddleLayerBusiness::IPersistentObjectSet** set);
  [[nodiscard]] HRESULT _GetJobSet(vyMiddleLayerBusiness::IPersistentObjectSet** set);
  [[nodiscard]] HRESULT _CreateAndLoadJobObjectForJCL(IUnknown** job);
  [[nodiscard]] HRESULT _UpdateJobContactList();
  // Whether the user holds a security task ("QZ:<task>", "XS_TASK").
  [[nodiscard]] HRESULT HasTask(long task, VARIANT_BOOL* granted);

  // The status rules and amounts (CommitmentCOStatus.cpp).
  [[nodiscard]] virtual HRESULT _ConvertCurrentStatusToTransactionStatus(EnumCCOTransactionStatusType* status);
  [[nodiscard]] virtual HRESULT _UpdateStatusAmountFields();
  [[nodiscard]] HRESULT _UpdatePreviousStatusAmount();
  [[nodiscard]] HRESULT _UpdateReviseCommitmentDateTime();
  [[nodiscard]] HRESULT _InitializeTransactionData();
  [[nodiscard]] HRESULT _SetObjectandPropertiesReadOnly();
  [[nodiscard]] virtual HRESULT SetPropertyLocked(const char* name, bool locked);
  [[nodiscard]] HRESULT UpdateNamed(const char* name, const VARIANT& value);
  // The sum of the held details' amounts.
  [[nodiscard]] HRESULT SumOfDetailAmounts(double* sum);

  // The properties without a setter in ICommitmentCO: set as a put_ would.
  HRESULT put_CommitmentID(LONG v);
  HRESULT put_APVendorID(BSTR v);
  HRESULT put_JCJobID(BSTR v);

  // ICommitmentCO
#include "business/commitments/CommitmentCOMembers.inc"

 private:
  [[nodiscard]] HRESULT InTransaction(const char* method, HRESULT (CCommitmentCO::*work)());
  [[nodiscard]] HRESULT SaveWork();
  [[nodiscard]] HRESULT DeleteWork();
  [[nodiscard]] HRESULT LockRowForWrites(QZChangeManagementObjectReadOnlyStatusEnum* status, bool* rowLocked);
  [[nodiscard]] HRESULT LockCommitmentFor(IUnknown* transactionManager,
                                          QZChangeManagementObjectReadOnlyStatusEnum* status);
  [[nodiscard]] HRESULT CreateDetailSet(ICommitmentCODetailMemoryContainer** set);
  [[nodiscard]] HRESULT LoadHeldDetailSet();
  [[nodiscard]] HRESULT PutStatusRights(QZCommitmentCOStatusEnum approving, VARIANT_BOOL release);
  [[nodiscard]] HRESULT ReviseCommitmentCompletionDate(DATE* date);

 public:
  // Finds one object of an outside set by one key; S_FALSE when none.
  [[nodiscard]] HRESULT FindInSet(vyMiddleLayerBusiness::IPersistentObjectSet* set, const char16_t* key,
                                  const VARIANT& value, IUnknown** found);

 private:

  CComPtr<IUnknown> resourceDataSource_;
  CComPtr<ICommitmentCODetailMemoryContainer> details_;
  // The data source whose row EnableObjectForWrites locked; it holds the
  // lock until it is closed.
  CComPtr<vyMiddleLayerDataAccess::IDataSource> writeDataSource_;
  bool enabledForWrites_ = false;
  DATE proposedTransactionDate_ = 0.0;
  bool readOnlyByRights_ = false;
  bool detailsLocked_ = false;
  CComPtr<IUnknown> commitmentObject_;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> commitmentSet_;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> jobSet_;
  CRowAttachments rowAttachments_;
};
