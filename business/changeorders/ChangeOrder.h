// The change order: a numbered document that groups change events of one
// job (and, where the job bills by contract, of one contract) and carries
// its status, dates, contacts and total price down to them.  The framework
// gives it named, typed properties bound to the change-order data source,
// loading, saving and error reporting; this class gives the property table,
// the accessors of IChangeOrder, the rules of its setters, its read-only
// states and the hooks.  The change events it holds live in
// ChangeOrderChangeEvents.cpp.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/changeorders/IChangeOrder.h"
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

#include <vector>

struct IChangeEvent;
class CChangeEventNumberClaim;
struct IChangeManagementFamilySharedObject;
namespace Costrail {
struct IJCJob;
}

// The user rights of a change order (security tasks).
inline constexpr long kChangeRequestTask = 3845;
inline constexpr long kChangeRequestToApprovedTask = 15206;
inline constexpr long kPostApprovedTask = 15107;
inline constexpr long kReleaseToAccountingTask = 15106;

class CChangeOrder
    : public ChangeManagementValidationHelper,
      public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CChangeOrder, &CLSID_ChangeOrder>,
      public ISupportErrorInfo,
      public CDualInterface<IChangeOrder>,
      public vyLogComErrorImpl<CChangeOrder>,
      public IPersistentObjectImpl<CChangeOrder>,
      public CObjectImpl<CChangeOrder, &CLSID_ChangeOrderDataSource>,
      public IRequireFactoryManagerImpl<CChangeOrder>,
      public IConnectionEventsImpl<CChangeOrder>,
      public IRequireDataConnectionImpl<CChangeOrder>,
      public INamedPropertyImpl<CChangeOrder>,
      public ISupportPropertyTypeInfoImpl<CChangeOrder>,
      public CObjectSupportPropertyTypeInfoImpl<CChangeOrder>,
      public IRequireSecurityImpl<CChangeOrder>,
      public IRequireDataFileManagerImpl<CChangeOrder>,
      public IRequireTransactionGroupInitializationImpl<CChangeOrder>,
      public IConcurrencyImpl<CChangeOrder> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeOrder";

  VY_COM_INTERFACES(CChangeOrder,
                    VY_COM_ENTRY(IChangeOrder),
                    VY_COM_ENTRY2(IDispatch, IChangeOrder),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyAuthInterfaces::IRequireSecurity),
                    VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY_SELF(CLSID_ChangeOrder))
  VY_MULTI_DISPATCH_ONLY(CChangeOrder, IChangeOrder, vyMiddleLayerBusiness::IPersistentObject,
                         vyFactoryManager::IRequireFactoryManager, vyDataConnection::IConnectionEvents,
                         vyDataConnection::IRequireDataConnection, vyMiddleLayer::ISupportPropertyTypeInfo,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IConcurrency,
                         vyAuthInterfaces::IRequireSecurity, vyDataFileManager::IRequireDataFileManager,
                         vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization)
  VY_SUPPORTS_ERROR_INFO_FOR(IChangeOrder)

  CChangeOrder();
  ~CChangeOrder() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  // The validation helper's questions.
  HRESULT GetContract(BSTR* contract) override;
  HRESULT GetJCJobID(BSTR* jcJobId) override;
  HRESULT GetQZJobID(long* jobIndex) override;
  IUnknown* GetObjectFactory() override;
  virtual bool CanChangeDataConnection() { return true; }

  // The framework's hooks (ChangeOrderPersistence.cpp, ChangeOrderValidation.cpp).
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
  // Notes and file links hang on the order's row: a new row takes them only
  // once it exists.
  HRESULT PutPropertiesToDataSource(vyMiddleLayerDataAccess::IDataSource* ds, long pass) override;
  // The framework's validated flag, and the change events' own; a validated
  // order is not checked again by its save.
  bool GetValidated() const override;
  bool TrustValidatedFlag() override { return true; }

  // The object validator callback: the change-event set's test
  // (ChangeOrderChangeEvents.cpp).
  [[nodiscard]] HRESULT IsValid(VARIANT_BOOL* valid, IValidationFailure** failure);
  using IPersistentObjectImpl<CChangeOrder>::IsValid;

  // The change events (ChangeOrderChangeEvents.cpp).
  [[nodiscard]] HRESULT _AddChangeEvent(IUnknown* object, AddChangeEventStatusEnum* status, long lockStatus);
  [[nodiscard]] HRESULT GetCEStatus(EnumCEStatusType* ceStatus, QZChangeOrderStatusEnum status,
                                    VARIANT_BOOL releaseToAccounting, VARIANT_BOOL postApproved);
  [[nodiscard]] HRESULT GetChangeOrderIDAndStatusPrefillValue(VARIANT* value);
  [[nodiscard]] HRESULT UpdateAllChangeEventsStatus();
  [[nodiscard]] HRESULT UpdateAllChangeEventsChangeOrderNumber();

  // Numbering and the record id (ChangeOrderNumbering.cpp); virtual where
  // the rules and the tests ask them.
  [[nodiscard]] virtual HRESULT DetermineNextNumberForJob(BSTR* next, long job);
  [[nodiscard]] virtual HRESULT IsNumberUnique(VARIANT_BOOL* unique, BSTR* number, long* job);
  [[nodiscard]] HRESULT _PutNumber(BSTR number, bool notify);
  [[nodiscard]] HRESULT GetPropertyLength(const QString& name, short* length);
  [[nodiscard]] HRESULT SetNextID();

  // Values after a load or a creation, and values that follow the job
  // (ChangeOrderPrefills.cpp).
  [[nodiscard]] HRESULT PopulateIDField(VARIANT_BOOL* persisted);
  [[nodiscard]] HRESULT PopulateQZJobIDField(VARIANT_BOOL* persisted);
  [[nodiscard]] HRESULT PopulateChangeOrderDate(VARIANT_BOOL* persisted);
  [[nodiscard]] HRESULT PopulateNumberField(VARIANT_BOOL* persisted);
  [[nodiscard]] HRESULT PopulateStatusField(VARIANT_BOOL* persisted);
  [[nodiscard]] HRESULT PopulatePostApprovedField(VARIANT_BOOL* persisted, bool* makeReadOnly);
  [[nodiscard]] HRESULT PopulateReleaseToAccountingField(VARIANT_BOOL* persisted, bool* makeReadOnly);
  [[nodiscard]] HRESULT PopulateContractIDField(bool reset);
  [[nodiscard]] HRESULT PrefillContract(bool force);
  [[nodiscard]] HRESULT DetermineContractIDPrefillForJob(BSTR* contract, long job);
  [[nodiscard]] HRESULT PrefillNumber(bool force);
  [[nodiscard]] HRESULT PrefillToField(bool force);
  [[nodiscard]] HRESULT PrefillFromField(bool force);
  [[nodiscard]] HRESULT PrefillJCJobID();
  [[nodiscard]] HRESULT IsJobValidToPrefill(VARIANT_BOOL* valid, long job);
  [[nodiscard]] HRESULT PrefillChangeEvent(IChangeEvent* changeEvent);
  [[nodiscard]] HRESULT _CreateAndLoadJobObjectForJCL(IUnknown** job);
  [[nodiscard]] HRESULT InitializeFactoryManager();

  // User rights and read-only states (ChangeOrderPermissions.cpp).
  static QString QZFeatureID(long task);
  [[nodiscard]] HRESULT PermissionForChangeRequest(VARIANT_BOOL* allowed);
  [[nodiscard]] HRESULT PermissionForChangeRequestToApproved(VARIANT_BOOL* allowed);
  [[nodiscard]] HRESULT PermissionForPostApproved(VARIANT_BOOL* allowed);
  [[nodiscard]] HRESULT PermissionForReleaseToAccounting(VARIANT_BOOL* allowed);
  [[nodiscard]] HRESULT SetContractItemReadOnlyStatus(VARIANT_BOOL* persisted);
  [[nodiscard]] HRESULT SetNumberFieldReadOnlyStatus(VARIANT_BOOL* persisted);
  [[nodiscard]] HRESULT SetPropertyStatusBasedOnAbilityToEditApprovedRequests();
  [[nodiscard]] HRESULT _SetObjectandPropertiesReadOnly();
  [[nodiscard]] HRESULT GetContractIDFieldReadOnlyStatus(bool* readOnly);
  [[nodiscard]] HRESULT CanEditApprovedChangeEvents(VARIANT_BOOL* can);

  // The property reached by name only.
  HRESULT get_EstimateTransactionDate(DATE* v);
  HRESULT put_EstimateTransactionDate(DATE v);
  // The properties without a setter in IChangeOrder: set as a put_ would.
  HRESULT put_JCJobID(BSTR v);
  HRESULT put_NumberSortAs(BSTR v);
  HRESULT put_TotalPrice(double v);

  // Small tools of the rules: the update path (setter and events) and the
  // read-only update of a property.
  [[nodiscard]] HRESULT UpdateNamed(const char* name, const VARIANT& value);
  [[nodiscard]] HRESULT SetPropertyLocked(const char* name, bool locked);
  [[nodiscard]] bool IsPropertyLocked(const char* name);

  // IChangeOrder
#include "business/changeorders/ChangeOrderMembers.inc"

 private:
  [[nodiscard]] HRESULT ClaimChangeEventNumbers(std::vector<CChangeEventNumberClaim>& claims, const char* method);
  [[nodiscard]] HRESULT SaveWork();
  [[nodiscard]] HRESULT DeleteWork();
  [[nodiscard]] HRESULT AfterCommittedSave();
  void RestoreAfterRollback(bool wasPersisted);
  [[nodiscard]] HRESULT LockRowForWrites(QZChangeManagementObjectReadOnlyStatusEnum* status);
  [[nodiscard]] HRESULT LoadWritableChangeEventSet(QZChangeManagementObjectReadOnlyStatusEnum* status);
  [[nodiscard]] HRESULT ReloadChangeEventSet();
  [[nodiscard]] HRESULT SaveRemovedChangeEvents();
  [[nodiscard]] HRESULT LoadChangeEventSet();
  // Clears a held change-event set (dropping its members and their locks
  // without writing) and lets it go.
  static void ClearAndReleaseSet(CComPtr<IChangeEventMemoryContainer>& set);
  [[nodiscard]] HRESULT NoteJobRevisedCompletionDate();
  [[nodiscard]] HRESULT UpdateJobRevisedCompletionDate();
  [[nodiscard]] HRESULT PrefillContactField(const char* name, bool force,
                                            HRESULT (Costrail::IJCJob::*jobContact)(BSTR*));
  [[nodiscard]] HRESULT HasTask(long task, VARIANT_BOOL* allowed);

  // The data source that registers the document file with the data-file manager.
  CComPtr<IUnknown> resourceDataSource_;
  // The change events linked to this order, and those taken off it since it
  // was loaded.
  CComPtr<IChangeEventMemoryContainer> changeEvents_;
  CComPtr<IChangeEventMemoryContainer> removedChangeEvents_;
  // Read-only because the user lacks a right; because its row or a change
  // event's row is locked by another user.
  bool functionSecurity_ = false;
  bool recordInUse_ = false;
  VARIANT_BOOL postApprovedAtLastSave_ = VARIANT_FALSE;
  // The data source whose row EnableObjectForWrites locked; it holds the
  // lock until it is closed.
  CComPtr<vyMiddleLayerDataAccess::IDataSource> lockingDataSource_;
  CComPtr<IChangeManagementFamilySharedObject> familySharedObject_;
  bool installedSuiteFactory_ = false;
  // Notes and file links of a new row, written once the row exists.
  CRowAttachments rowAttachments_;
  // The revised completion date the job takes once the save has committed
  // (0: none).
  DATE jobCompletionDate_ = 0.0;
};
