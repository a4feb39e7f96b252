// The change event: a priced proposal for a change on a job, with its
// details, add-ons and totals.  The framework gives it named, typed
// properties bound to the change-event data source, loading, saving,
// cloning and error reporting; this class gives the property table, the
// accessors of IChangeEvent, the object state's limited form and the hooks.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/ChangeEventServiceInterfaces.h"
#include "business/IChangeEvent.h"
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

#include <functional>
#include <memory>
#include <vector>

struct IChangeManagementFamilySharedObject;
struct IChangeEventDetail;
class CChangeEventNumberClaim;
class CChangeEventJobQuery;

namespace changeevents {
// The change event's contact properties, in the order the job's contact
// list takes their contacts.
inline constexpr const char* kContactProperties[] = {"ToContact",          "FromContact",            "MiscContact",
                                                     "InitiatedByContact", "ApprovalGivenByContact", "CcContacts"};
}  // namespace changeevents

// The state of a full object, and the bit of a limited one: a limited
// change event is read in part (a list's row), refuses writing and has no
// child sets.
inline constexpr long kChangeEventFullState = 0x8000;
inline constexpr long kChangeEventLimitedBit = 0x0001;
inline constexpr long kChangeEventLimitedState = kChangeEventFullState | kChangeEventLimitedBit;

class CChangeEvent
    : public ChangeManagementValidationHelper,
      public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CChangeEvent, &CLSID_ChangeEvent>,
      public ISupportErrorInfo,
      public CDualInterface<IChangeEvent>,
      public vyLogComErrorImpl<CChangeEvent>,
      public IPersistentObjectImpl<CChangeEvent>,
      public CObjectImpl<CChangeEvent, &CLSID_ChangeEventDataSource>,
      public IRequireFactoryManagerImpl<CChangeEvent>,
      public IConnectionEventsImpl<CChangeEvent>,
      public IRequireDataConnectionImpl<CChangeEvent>,
      public INamedPropertyImpl<CChangeEvent>,
      public ISupportPropertyTypeInfoImpl<CChangeEvent>,
      public CObjectSupportPropertyTypeInfoImpl<CChangeEvent>,
      public IConcurrencyImpl<CChangeEvent>,
      public ICETotalsSink,
      public IChangeEventDetailAccess,
      public IObjectInfoImpl<CChangeEvent>,
      public ISupportCloningImpl<CChangeEvent>,
      public IRequireDataFileManagerImpl<CChangeEvent>,
      public IRequireTransactionGroupInitializationImpl<CChangeEvent>,
      public IRequireSecurityImpl<CChangeEvent>,
      public IUnitTestPropertiesImpl<CChangeEvent> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ChangeEvent";

  VY_COM_INTERFACES(CChangeEvent,
                    VY_COM_ENTRY(IChangeEvent),
                    VY_COM_ENTRY2(IDispatch, IChangeEvent),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY(ICETotalsSink),
                    VY_COM_ENTRY(IChangeEventDetailAccess),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IObjectInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning),
                    VY_COM_ENTRY(vyAuthInterfaces::IRequireSecurity),
                    VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization),
                    VY_COM_ENTRY(Costrail::IUnitTestProperties),
                    VY_COM_ENTRY_SELF(CLSID_ChangeEvent))
  VY_MULTI_DISPATCH_ONLY(CChangeEvent, IChangeEvent, vyMiddleLayerBusiness::IPersistentObject,
                         vyFactoryManager::IRequireFactoryManager, vyDataConnection::IConnectionEvents,
                         vyDataConnection::IRequireDataConnection, vyMiddleLayer::ISupportPropertyTypeInfo,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IConcurrency,
                         vyMiddleLayerBusiness::IObjectInfo, vyMiddleLayerBusiness::ISupportCloning,
                         vyDataFileManager::IRequireDataFileManager,
                         vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization, Costrail::IUnitTestProperties)
  VY_SUPPORTS_ERROR_INFO_FOR(IChangeEvent)

  CChangeEvent();
  ~CChangeEvent() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  // The validation helper's questions.
  HRESULT GetContract(BSTR* contract) override;
  HRESULT GetJCJobID(BSTR* jcJobId) override;
  HRESULT GetQZJobID(long* jobIndex) override;
  IUnknown* GetObjectFactory() override;
  // A change event may move to another data connection at any time.
  virtual bool CanChangeDataConnection() { return true; }

  // The object state: exactly 0x8001 makes a limited object whose every
  // property may still be read.
  void SetAccessMask(long state) override;
  bool IsLimited() const { return (GetAccessMask() & kChangeEventLimitedBit) != 0; }
  HRESULT BeforePropertyGet(const CComBSTR& name) override;

  // Whether the details and add-ons are complete enough for the transactions
  // a save would send: the estimates once some were sent, the revenue once
  // the event is approved and posted; both tests' failures are merged into
  // one (ChangeEventCompleteness.cpp).
  [[nodiscard]] HRESULT AreDetailsAndAddonsValidForSendingTransactions(VARIANT_BOOL* valid,
                                                                       IValidationFailure** failure);
  [[nodiscard]] HRESULT AreDetailsAndAddonsValidForSendingEstimateTransactions(VARIANT_BOOL* valid,
                                                                               IValidationFailure** failure);
  [[nodiscard]] HRESULT AreDetailsAndAddonsValidForSendingRevenueTransactions(VARIANT_BOOL* valid,
                                                                              IValidationFailure** failure);

  // Whether the job bills through Contracts, so that a contract item may be
  // set; and the lock of Contract and ContractItem that the status applies
  // (ChangeEventContract.cpp).
  [[nodiscard]] virtual HRESULT IsContractItemAvailable(VARIANT_BOOL* available);
  [[nodiscard]] virtual HRESULT SetContractReadOnly(bool readOnly);
  // The approved-and-posted right of the user (security task 15206).
  virtual HRESULT AccessAllowedToEditApprovedPosted(VARIANT_BOOL* allowed);
  // Makes the event and every property read-only, with the property events.
  [[nodiscard]] virtual HRESULT _SetObjectandPropertiesReadOnly();

  // The framework's hooks.
  // The validation of one value and of the whole event (ChangeEventValidation.cpp).
  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value, IValidationFailure** failure);
  [[nodiscard]] HRESULT DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) override;
  HRESULT AddResourcesToDataFileManager();

  // Persistence with the child sets: the event, its details and add-ons,
  // its report totals and its cost transactions in one data-file
  // transaction.
  HRESULT Save() override;
  HRESULT Delete() override;
  HRESULT IsDirty(VARIANT_BOOL* dirty) override;
  HRESULT AfterObjectPopulated() override;
  HRESULT BeforeSave() override;
  HRESULT AfterSave(bool wasUpdate, vyMiddleLayerDataAccess::IDataSource* ds) override;
  HRESULT BeforeDelete() override;
  HRESULT AfterClone(CChangeEvent* clone) override;
  // Notes and file links hang on the event's row: a new row takes them
  // only once it exists.
  HRESULT PutPropertiesToDataSource(vyMiddleLayerDataAccess::IDataSource* ds, long pass) override;

  // The child sets: loaded for a saved event, started empty for a new one,
  // sorted by change event, sequence and id.
  [[nodiscard]] HRESULT _SetupChildContainersData();
  [[nodiscard]] HRESULT _LoadChildContainersForExistingCE(long id);
  [[nodiscard]] HRESULT _LoadChildContainersForNewCE();
  [[nodiscard]] HRESULT _SortContainers();
  [[nodiscard]] HRESULT _PopulateQZJobIDField(VARIANT_BOOL* persisted);
  // The suite's job-contact list of the event's job (ChangeEventJobContacts.cpp).
  [[nodiscard]] HRESULT _CreateAndLoadJobObjectForJCL(IUnknown** job);

  // Rules of the numbering, prefill and status parts that population and
  // saving call; a failure of any of them, E_NOTIMPL included, fails the
  // load or save that called it.
  [[nodiscard]] virtual HRESULT PrefillPricingMethod();
  [[nodiscard]] virtual HRESULT PrefillFromField();
  [[nodiscard]] virtual HRESULT PrefillCustomLists();
  [[nodiscard]] virtual HRESULT _PopulatePrefillMap();
  [[nodiscard]] virtual HRESULT UpdateChangeOrderNumber();
  [[nodiscard]] virtual HRESULT IsJobValidToPrefill(long jobIndex, VARIANT_BOOL* valid);
  [[nodiscard]] virtual HRESULT _PrefillTotallerJCJobID();
  // The prefills of the job setter and the user's pricing-method default
  // (ChangeEventPrefill.cpp).
  [[nodiscard]] HRESULT PrefillToField(bool force);
  [[nodiscard]] HRESULT PrefillJCJobID();
  [[nodiscard]] HRESULT PrefillAddonsFromJob();
  void SetDefaultPricingMethodPrefill(long method);
  // Runs `step` on every detail of the set, in set order
  // (ChangeEventEstimatePrefill.cpp).
  [[nodiscard]] HRESULT WalkDetails(bool reportMissing, const char* method,
                                    const std::function<HRESULT(IChangeEventDetail*)>& step);
  // The cost transactions of a save (the sending and recording steps).
  [[nodiscard]] virtual HRESULT SendAndRecordTransactions();

  // The child objects, made together by Initialize on first need; a
  // failure throws a middle-layer exception carrying Initialize's HRESULT.
  CComPtr<IUnknown> Details();
  CComPtr<IUnknown> Addons();
  // The totaller, made with the child sets on first need.
  CComPtr<ICETotaller> Totaller();

  // ICETotalsSink: the totaller's sums copied into the event's totals and
  // into the price column of its status.
  HRESULT OnTotalsChange(ICETotals* totals, EnumCETotallerOriginator originator, VARIANT_BOOL newRow) override;

  // IChangeEventDetailAccess
  HRESULT GetDetailContainer(ICEDetailMemoryContainer** details) override;
  HRESULT GetAddonContainer(IAddonMemoryContainer** addons) override;
  HRESULT DetailHasDataChanged(VARIANT_BOOL hasData) override;

  // The properties reached by name only.
#define CE_NAMED_ONLY(Name, V) \
  HRESULT get_##Name(V* v);    \
  HRESULT put_##Name(V v);
  CE_NAMED_ONLY(PrelinkRevenueStatus, EnumCEStatusType)
  CE_NAMED_ONLY(PreApprovedRevenueStatus, EnumCEStatusType)
  CE_NAMED_ONLY(NotIssuedPrice, double)
  CE_NAMED_ONLY(Pending_1_Price, double)
  CE_NAMED_ONLY(Pending_2_Price, double)
  CE_NAMED_ONLY(Pending_3_Price, double)
  CE_NAMED_ONLY(ApprovedPrice, double)
  CE_NAMED_ONLY(Urgency, BSTR)
  CE_NAMED_ONLY(CompletionDate, DATE)
  CE_NAMED_ONLY(PrelinkEstimateSentDate, DATE)
#undef CE_NAMED_ONLY

  // Numbering: the proposal of a job's next number and sequence, the
  // uniqueness test and the record id (ChangeEventNumbering.cpp), and the
  // numbers of a change order's family (ChangeEventReservation.cpp).
  // Virtual where the rules and the sets ask them.
  [[nodiscard]] HRESULT _PutNumber(BSTR number);
  [[nodiscard]] HRESULT _PutSequence(long sequence);
  [[nodiscard]] virtual HRESULT PrefillNumber(bool force);
  [[nodiscard]] bool ProposalTakenMeanwhile(const QString& proposal, long jobId);
  [[nodiscard]] virtual HRESULT PrefillSequence();
  [[nodiscard]] HRESULT DetermineNextNumberForJob(QString* next, long jobId);
  [[nodiscard]] HRESULT GetHighestCENumberForJob(QString* highest, long jobId);
  [[nodiscard]] HRESULT GetBaselineCENumberForJob(QString* baseline, long* changeEventId, long jobId);
  [[nodiscard]] HRESULT GetLastSequenceForJob(long* sequence);
  [[nodiscard]] HRESULT GetMaxCENumberLength(short* length);
  [[nodiscard]] HRESULT InitializeCENumberPrefill();
  [[nodiscard]] virtual HRESULT IsNumberUnique(VARIANT_BOOL* unique, const QString& number, long jobId);
  [[nodiscard]] virtual HRESULT SetNextID();
  // The status rules and the change-order link (ChangeEventStatus.cpp).
  [[nodiscard]] HRESULT SetCEStatusReadOnlyState();
  [[nodiscard]] HRESULT SetContractItemReadOnlyStatus();

  // The save validates and writes the row while no other user of the job
  // can take a number, after making sure the number is still free
  // (ChangeEventNumberClaim.cpp).
  [[nodiscard]] HRESULT ValidateObjectBeforeSave() override;
  [[nodiscard]] HRESULT SaveToCurrentDataSourceRow(vyMiddleLayerDataAccess::IDataSource* ds) override;
  [[nodiscard]] HRESULT TakeNumberClaim(long job, const char* method);
  [[nodiscard]] HRESULT TakeNumberClaimBeforeSave();
  void ReleaseNumberClaim();

  // IChangeEvent
#include "business/changeevents/ChangeEventMembers.inc"

 private:
  void ReleaseTotaller();
  bool limited_ = false;
  EnumRestrictedModeType restrictedMode_ = RM_UNKNOWN;
  LONG estimateTransactionsSent_ = 0;
  CComPtr<IUnknown> details_;
  CComPtr<IUnknown> addons_;
  CComPtr<IUnknown> sharedObject_;
  CComPtr<IUnknown> resourceDataSource_;
  // The data source whose row EnableObjectForWrites locked; it holds the
  // lock until it is closed.
  CComPtr<vyMiddleLayerDataAccess::IDataSource> writeDataSource_;
  bool detailsLockedElsewhere_ = false;
  bool addonsLockedElsewhere_ = false;
  // The maximum length of Number, read once (-1 until then); the number
  // the client recorded before an edit; the last number proposed.
  short numberLength_ = -1;
  QString recordedNumber_;
  QString proposedNumber_;
  // The claim of the job's numbers, from validation until the row is written.
  std::shared_ptr<CChangeEventNumberClaim> numberClaim_;
  [[nodiscard]] HRESULT FamilyObject(IChangeManagementFamilySharedObject** family);
  [[nodiscard]] HRESULT ReadNumberLength(short* length);
  std::function<HRESULT(HRESULT, long, const QString&)> NumberQueryReporter(const char* method);
  // A number query of the job standing on its highest number.
  [[nodiscard]] HRESULT StandOnHighestNumber(CDataSourceProxy& proxy, std::unique_ptr<CChangeEventJobQuery>* query,
                                             long jobId, const char* method, bool* onRow);
  [[nodiscard]] HRESULT EnsureNumberStillFree();
  // The status last set, which the revenue transactions send.
  EnumCEStatusType revenueStatus_ = CES_UNKNOWN;
  [[nodiscard]] HRESULT ApplyStatusRow(EnumCEStatusType oldStatus, EnumCEStatusType newStatus);
  [[nodiscard]] HRESULT OverrideStatus(EnumCEStatusType status);
  void StoreDirect(const char* name, const CComVariant& value);
  void SetChildSetsReadOnly(bool readOnly);
  void PrefillChildSets(const char* name, const CComVariant& value, bool includeAddons = true);
  [[nodiscard]] HRESULT TellDetailsChangeOrderLink(long changeOrderId);
  [[nodiscard]] HRESULT SetAddonPropertyEditable(const char* name);
  [[nodiscard]] HRESULT PutPushedText(const char* name, BSTR text, const char* method);
  CComPtr<ICETotaller> totaller_;
  // The cost transactions (ChangeEventTransactions.cpp): the managers the
  // caller handed in and the proposals of the next estimate send.
  CComPtr<IUnknown> jcTransactionManager_;
  CComPtr<IUnknown> cnTransactionManager_;
  DATE proposedEstimateSendDate_ = 0.0;
  bool persistEstimateSendDate_ = true;
  EnumCEEstimateStatusType proposedEstimateStatus_ = CEES_UNKNOWN;
  DATE proposedRevenueSendDate_ = 0.0;
  bool persistRevenueSendDate_ = true;
  void CopySendProposalsTo(CChangeEvent& clone) const;
  DATE TakeEstimateSendDate();
  DATE TakeRevenueSendDate();
  [[nodiscard]] HRESULT ResolveRevenueStatusToSend();
  void RecordRevenueSend();
  [[nodiscard]] HRESULT IsRevenueCompleteForDetails(VARIANT_BOOL costCodeRequired, VARIANT_BOOL contractItemRequired,
                                                    IValidationFailure** failure, VARIANT_BOOL* complete);
  [[nodiscard]] HRESULT IsRevenueCompleteForAddons(VARIANT_BOOL costCodeRequired, VARIANT_BOOL contractItemRequired,
                                                   IValidationFailure** failure, VARIANT_BOOL* complete);
  [[nodiscard]] HRESULT SendThroughHandlers(LONG* count, DATE date, BSTR* warnings,
                                            const std::function<HRESULT(ICETransactionHandler*, BSTR*)>& send);
  void RecordEstimateSend();
  bool initialized_ = false;
  // The pricing method read from the user's registry value (-1 until read).
  long defaultPricingMethod_ = -1;
  [[nodiscard]] HRESULT JobCostJobNumber(BSTR* number, bool* found);
  [[nodiscard]] HRESULT LoadJobAddons(long job, CComPtr<vyMiddleLayerBusiness::ISupportMemorySet>& loaded);
  [[nodiscard]] HRESULT AddSubtotalAddon(vyMiddleLayerBusiness::ISupportMemorySet* target, long id, long job);
  [[nodiscard]] HRESULT AddCopiedAddon(vyMiddleLayerBusiness::ISupportMemorySet* target, IAddon* addon, long id,
                                       double sequence);
  bool installedSuiteFactory_ = false;
  LONG initialChangeOrderId_ = 0;

  [[nodiscard]] HRESULT InTransaction(const char* method, HRESULT (CChangeEvent::*work)());
  void PutBackAfterRollback(const PersistenceState& kept);
  [[nodiscard]] HRESULT SaveWork();
  [[nodiscard]] HRESULT DeleteWork();
  [[nodiscard]] HRESULT CreateChildObjects();
  void SetUpChildObjects();
  [[nodiscard]] HRESULT PopulateSavedEvent();
  [[nodiscard]] HRESULT PopulateNewEvent();
  [[nodiscard]] HRESULT PopulateEither(bool persisted);
  // Reverses the event's sent transactions in job costing before it goes.
  [[nodiscard]] virtual HRESULT ReverseTransactionsOnDelete();
  [[nodiscard]] HRESULT DeleteChildren(IUnknown* set);
  void ClearCollectedTransactions();
  void RelockChildrenAfterSave();
  // Whether both child sets took the locks of their rows again.
  [[nodiscard]] bool RelockChildSets();
  // The child sets whose update a save or delete rolled back afterwards.
  void UndoChildSetUpdates();
  // The child sets that wrote their rows in the running save or delete.
  std::vector<CComPtr<IUnknown>> updatedChildSets_;
  // The children a running delete marked for deletion, with their sets: a
  // delete that fails gives them back to their sets.
  std::vector<std::pair<CComPtr<IUnknown>, CComPtr<vyMiddleLayerBusiness::IPersistentObject>>> markedChildren_;
  void RestoreMarkedChildren();
  CRowAttachments rowAttachments_;

  [[nodiscard]] HRESULT LockRowForWrites(QZChangeManagementObjectReadOnlyStatusEnum* status);
};
