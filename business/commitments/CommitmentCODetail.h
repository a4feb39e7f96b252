// The commitment change-order detail: one line of a commitment change
// order, charged to a job's extra, cost code and category, optionally tied
// to a commitment item and to a change-event detail.  It keeps its link to
// the change-event detail consistent on both sides, derives the change
// event, the change order and their numbers from that link, keeps units,
// unit cost, pre-tax amount, tax and amount consistent, and hands its
// values to the commitment change-order transaction handler.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/commitments/ICommitmentCODetail.h"
#include "business/framework/ConcurrencyImpl.h"
#include "business/framework/NamedPropertyImpl.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ChangeManagementValidationHelper.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "vyComErrorImpl.h"

// Holds the line's values as named domain properties and lets several puts set off further work. A
// units or unit cost put can fill the governing amount, a pre-tax or tax-group put works out the
// tax and amount, a job put fills or clears the job-cost fields, and a change-event-detail put
// locks and rewrites both ends of the link. Numbers of linked documents load late: puts raise
// stale flags, and the number getters refresh on the next read. The parent order supplies the set
// used for locking and receives amounts for its total, so put_ChangeRequestDetailID rewrites the
// far side only once a parent is set.
class CCommitmentCODetail
    : public ChangeManagementValidationHelper,
      public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCommitmentCODetail, &CLSID_CommitmentCODetail>,
      public ISupportErrorInfo,
      public CDualInterface<ICommitmentCODetail>,
      public vyLogComErrorImpl<CCommitmentCODetail>,
      public IPersistentObjectImpl<CCommitmentCODetail>,
      public CObjectImpl<CCommitmentCODetail, &CLSID_CommitmentCODetailDataSource>,
      public IRequireFactoryManagerImpl<CCommitmentCODetail>,
      public INamedPropertyImpl<CCommitmentCODetail>,
      public ISupportPropertyTypeInfoImpl<CCommitmentCODetail>,
      public CObjectSupportPropertyTypeInfoImpl<CCommitmentCODetail>,
      public IConcurrencyImpl<CCommitmentCODetail>,
      public IObjectInfoImpl<CCommitmentCODetail>,
      public ISupportCloningImpl<CCommitmentCODetail>,
      public IConnectionEventsImpl<CCommitmentCODetail>,
      public IRequireDataFileManagerImpl<CCommitmentCODetail>,
      public IRequireDataConnectionImpl<CCommitmentCODetail> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CommitmentCODetail";

  VY_COM_INTERFACES(CCommitmentCODetail,
                    VY_COM_ENTRY(ICommitmentCODetail),
                    VY_COM_ENTRY2(IDispatch, ICommitmentCODetail),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IObjectInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager),
                    VY_COM_ENTRY_SELF(CLSID_CommitmentCODetail))
  VY_MULTI_DISPATCH_ONLY(CCommitmentCODetail, ICommitmentCODetail, vyMiddleLayerBusiness::IPersistentObject,
                         vyFactoryManager::IRequireFactoryManager, vyMiddleLayer::ISupportPropertyTypeInfo,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IConcurrency,
                         vyMiddleLayerBusiness::IObjectInfo, vyMiddleLayerBusiness::ISupportCloning,
                         vyDataConnection::IConnectionEvents, vyDataConnection::IRequireDataConnection,
                         vyDataFileManager::IRequireDataFileManager)
  VY_SUPPORTS_ERROR_INFO_FOR(ICommitmentCODetail)

  CCommitmentCODetail();
  ~CCommitmentCODetail() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  // The validation helper's questions.
  HRESULT GetContract(BSTR* contract) override { return contract ? E_NOTIMPL : E_POINTER; }
  HRESULT GetJCJobID(BSTR* jcJobId) override;
  HRESULT GetQZJobID(long* jobIndex) override;
  IUnknown* GetObjectFactory() override { return GetFactoryManager(); }
  HRESULT GetExtra(BSTR* extra) override;
  HRESULT GetCostCode(BSTR* costCode) override;

  // The framework's hooks.
  HRESULT AfterObjectPopulated() override;
  HRESULT BeforeSave() override;
  HRESULT AddResourcesToDataFileManager();
  bool CanChangeDataConnection() const { return true; }
  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value, IValidationFailure** failure);
  HRESULT DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) override;
  // Valid unless a detail that is neither blank nor tied to a commitment
  // item carries neither a job nor an amount.
  [[nodiscard]] HRESULT IsDetailValidForNewCI(VARIANT_BOOL* valid, IValidationFailure** failure);

  // ICommitmentCODetail
#define CCOD_PROPERTY(Name, Type)         \
  HRESULT get_##Name(Type* v) override; \
  HRESULT put_##Name(Type v) override;
  // Each line declares a getter and putter pair; the two properties written out by hand between
  // them have a getter alone.
  CCOD_PROPERTY(ID, LONG)
  CCOD_PROPERTY(CommitmentCOID, LONG)
  HRESULT get_ChangeRequestNumber(BSTR* v) override;
  CCOD_PROPERTY(ChangeOrderNumber, BSTR)
  HRESULT get_ChangeRequestID(LONG* v) override;
  // The change-event link is changed through this id. The change event's own id and number have no
  // putter, because put_ChangeRequestDetailID and RemoveChangeEventDetailLink derive or clear
  // them.
  CCOD_PROPERTY(ChangeRequestDetailID, LONG)
  CCOD_PROPERTY(ChangeOrderID, LONG)
  CCOD_PROPERTY(Description, BSTR)
  CCOD_PROPERTY(Units, double)
  CCOD_PROPERTY(UnitCost, double)
  CCOD_PROPERTY(UnitDescription, BSTR)
  CCOD_PROPERTY(TaxGroup, BSTR)
  CCOD_PROPERTY(PreTaxAmount, double)
  CCOD_PROPERTY(Tax, double)
  CCOD_PROPERTY(Amount, double)
  CCOD_PROPERTY(QZJobID, LONG)
  CCOD_PROPERTY(JCJobID, BSTR)
  CCOD_PROPERTY(Extra, BSTR)
  CCOD_PROPERTY(CostCode, BSTR)
  CCOD_PROPERTY(Category, BSTR)
  CCOD_PROPERTY(CommitmentItemID, LONG)
  CCOD_PROPERTY(Commitment, BSTR)
  CCOD_PROPERTY(CommitmentItem, short)
  CCOD_PROPERTY(ReferenceNumber, BSTR)
  CCOD_PROPERTY(PriceDate, DATE)
  CCOD_PROPERTY(Source, BSTR)
  CCOD_PROPERTY(SourceNumber, BSTR)
  CCOD_PROPERTY(Reason, BSTR)
  CCOD_PROPERTY(BackCharge, VARIANT_BOOL)
  CCOD_PROPERTY(MiscText, BSTR)
  CCOD_PROPERTY(MiscContact, BSTR)
  CCOD_PROPERTY(MiscDate, DATE)
  CCOD_PROPERTY(MiscList, BSTR)
  CCOD_PROPERTY(MiscAmount, double)
  CCOD_PROPERTY(LastUsedNonCostedTax, double)
  CCOD_PROPERTY(UserPreTaxAmount, VARIANT_BOOL)
  CCOD_PROPERTY(UserAmount, VARIANT_BOOL)
  CCOD_PROPERTY(CILinkExists, VARIANT_BOOL)
  CCOD_PROPERTY(CRLinkExists, VARIANT_BOOL)
#undef CCOD_PROPERTY

  HRESULT SetObjectIdentityProperties() override;
  HRESULT CollectTransactionData(ICCOTransactionHandler* handler) override;
  HRESULT PrefillProperty(BSTR name, VARIANT value) override;
  HRESULT get_Parent(vyMiddleLayerBusiness::IPersistentObject** parent) override;
  HRESULT put_Parent(vyMiddleLayerBusiness::IPersistentObject* parent) override;
  HRESULT PrefillProperties(vyComUtils::IPairCollection* prefill, VARIANT_BOOL onlyIfBlank,
                            VARIANT_BOOL overwriteReadOnly) override;
  HRESULT PrefillPropertiesOverride(vyComUtils::IPairCollection* prefill, VARIANT_BOOL ignoreBlanks,
                                    VARIANT_BOOL* overrides) override;
  HRESULT CommitmentItemPrefill(short* itemNumber) override;
  HRESULT get_PersistedChangeRequestDetailID(LONG* v) override;
  // Clears the ids and number on this side first, then asks the passed detail to drop its end;
  // with a null detail just this side is cleared.
  HRESULT RemoveChangeEventDetailLink(IChangeEventDetail* detail) override;
  // Answers true without a search when taxes are not tracked or the name is empty, so true is no
  // proof that the group has a rate.
  HRESULT DoesTaxGroupExist(VARIANT taxGroup, VARIANT_BOOL* exists) override;
  HRESULT PrefillTaxGroup() override;
  // Looks for the pair in a data source sorted by commitment and item number, by stepping back
  // from the first greater row.
  HRESULT IsAnyCCODLinkedToCommitmentItem(BSTR commitment, short itemNumber, VARIANT_BOOL* linked) override;
  // Takes number and id together because the number must be stored before put_CommitmentItemID
  // runs: the read-only states are decided from the number, not from the id.
  HRESULT UpdateCommitmentItemLinks(short itemNumber, LONG itemId) override;
  // Works backwards from a tax-inclusive amount to tax and pre-tax amount; while taxes are not
  // tracked it is the same as put_Amount.
  HRESULT SetAfterTaxAmount(double amount) override;
  HRESULT SetObjectAddedToSetFlag() override;
  HRESULT AddContactsToJobContactCollection(IUnknown* job) override;
  // Compares with the baseline value first, so a name that has not changed counts as existing
  // without a search of the list.
  HRESULT DoesTaxGroupExistIfChanged(VARIANT taxGroup, VARIANT_BOOL* exists) override;
  HRESULT ContainsValidTaxGroup(VARIANT_BOOL* valid) override;
  // Loads both numbers from the ids now stored. An id below one, or a document that cannot be
  // loaded, gives an empty number and not an error.
  HRESULT RefreshLinkedDocumentNumbers() override;
  HRESULT WillPrefillOverwriteExistingData(vyComUtils::IPairCollection* prefill, VARIANT_BOOL* overwrites) override;

  // The detail's typed values without the read check (for its own steps).
  double AmountValue(const char* name);
  long LongValue(const char* name);
  CComBSTR TextValue(const char* name);

 private:
  [[nodiscard]] HRESULT PrefillID();
  // Lifts the read-only flag for a single write and then restores the state found, also when the
  // write fails.
  [[nodiscard]] HRESULT _PutValueOnReadOnlyProperty(const char* name, const VARIANT& value);
  [[nodiscard]] HRESULT _UpdateChangeRequestNumber(BSTR number);
  [[nodiscard]] HRESULT _UpdateChangeOrderNumber(BSTR number);
  // The stale flag comes in by reference so that one body serves both numbers and lowers just the
  // flag of the number it wrote.
  [[nodiscard]] HRESULT _UpdateNumber(const char* name, BSTR number, bool& staleFlag);
  // Needs both ids, the old one to release and the new one to claim; equal ids lock and change
  // nothing.
  [[nodiscard]] HRESULT _RelinkChangeEventDetails(long oldId, long newId);
  [[nodiscard]] HRESULT _LockedChangeEventDetail(long id, CComPtr<IChangeEventDetail>& detail);
  // Must run after the detail id is settled. Zero or less clears the event id, the order id and
  // the event number.
  [[nodiscard]] HRESULT _FollowChangeEventDetailLink(long newId);
  // With unlock true the fields open whatever the commitment item is; with false the item number
  // and then the job decide.
  [[nodiscard]] HRESULT _UpdateLinkedReadOnlyStatus(bool unlock);
  [[nodiscard]] HRESULT _UpdateJobCostFieldsReadOnlyStatus();
  [[nodiscard]] HRESULT _SetReadOnly(std::initializer_list<const char*> names, bool readOnly);
  // The argument has the opposite sense to that of _SetReadOnly: true makes the three properties
  // writable.
  [[nodiscard]] HRESULT _UnlockLinkedNumbers(bool unlock);
  [[nodiscard]] HRESULT PrefillJCJobID();
  // Leaves the governing amount alone when units or unit cost is zero, so an amount entered
  // without them survives.
  [[nodiscard]] HRESULT _UpdateTotal();
  // Can lower the user flag but does not raise it.
  [[nodiscard]] HRESULT _UpdateAmountsUserFlag();
  [[nodiscard]] HRESULT _UpdateTaxAndAmount(double preTaxAmount);
  // Succeeds with a rate of zero when the detail has no tax group or names one that the list
  // lacks.
  [[nodiscard]] HRESULT _GetTaxRate(double* rate);
  // The rate pointer may be null when just existence matters; found is written at once and must
  // not be null.
  [[nodiscard]] HRESULT _FindTaxGroup(BSTR name, bool* found, double* rate);
  [[nodiscard]] HRESULT _PrefillUnitDescription();
  [[nodiscard]] HRESULT _PrefillVendorDefaults();
  [[nodiscard]] HRESULT _VendorOfParent(IUnknown** vendor);
  bool TaxesTracked();
  // Names the property that units times unit cost fills.
  const char* GoverningAmount();
  const char* GoverningUserFlag();

  vyMiddleLayerBusiness::IPersistentObject* parent_ = nullptr;  // not counted: the order outlives its details
  // Both stale flags go up when the linked detail's id is put, which spares loading the documents
  // until someone reads a number.
  bool changeRequestNumberStale_ = false;
  bool changeOrderNumberStale_ = false;
  bool installedSuiteFactory_ = false;
  bool prefillRunning_ = false;
  // Once set, put_Amount hands 0.0 to the order's total in place of the new amount.
  bool addedToSet_ = false;
  // Held while a job put fills in vendor defaults, so that a job put made during that fill does
  // not start another one.
  bool vendorDefaultGuard_ = false;
  VARIANT_BOOL ciLinkPut_ = VARIANT_FALSE;
  VARIANT_BOOL crLinkPut_ = VARIANT_FALSE;
  CComPtr<IUnknown> commitmentItemSet_;
  CComPtr<IUnknown> resourceDataSource_;
};
