// The add-on: one markup line of a change event (a percentage of chosen cost
// amounts, a fixed amount, or a subtotal of the lines above it).  The
// framework gives it persistence over the add-on data source, named
// properties, cloning and concurrency; this class gives the property table,
// the IAddon accessors, the read-only states of each line type, prefills,
// numbering, completion tests, its share of the change event's totals and
// the transaction rows it records for job costing.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/addons/IAddon.h"
#include "business/framework/ConcurrencyImpl.h"
#include "business/framework/NamedPropertyImpl.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"
#include "business/framework/SavedReadOnlyStates.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ChangeManagementValidationHelper.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "dataaccess/framework/PropertyTypeInfoSupport.h"
#include "vyComErrorImpl.h"

#include <map>

class CAddon : public ChangeManagementValidationHelper,
               public CComObjectRootEx<CComSingleThreadModel>,
               public CComCoClass<CAddon, &CLSID_Addon>,
               public ISupportErrorInfo,
               public CDualInterface<IAddon>,
               public vyLogComErrorImpl<CAddon>,
               public IPersistentObjectImpl<CAddon>,
               public CObjectImpl<CAddon, &CLSID_AddonDataSource>,
               public IRequireFactoryManagerImpl<CAddon>,
               public INamedPropertyImpl<CAddon>,
               public ISupportPropertyTypeInfoImpl<CAddon>,
               public CObjectSupportPropertyTypeInfoImpl<CAddon>,
               public IConcurrencyImpl<CAddon>,
               public IObjectInfoImpl<CAddon>,
               public ISupportCloningImpl<CAddon>,
               public IRequireSecurityImpl<CAddon>,
               public IConnectionEventsImpl<CAddon>,
               public IRequireDataConnectionImpl<CAddon> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.Addon";

  VY_COM_INTERFACES(CAddon,
                    VY_COM_ENTRY(IAddon),
                    VY_COM_ENTRY2(IDispatch, IAddon),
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
                    VY_COM_ENTRY(vyAuthInterfaces::IRequireSecurity),
                    VY_COM_ENTRY_SELF(CLSID_Addon))
  VY_MULTI_DISPATCH_ONLY(CAddon, IAddon, vyMiddleLayerBusiness::IPersistentObject,
                         vyFactoryManager::IRequireFactoryManager, vyMiddleLayer::ISupportPropertyTypeInfo,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IConcurrency,
                         vyMiddleLayerBusiness::IObjectInfo, vyMiddleLayerBusiness::ISupportCloning,
                         vyDataConnection::IConnectionEvents, vyDataConnection::IRequireDataConnection,
                         vyAuthInterfaces::IRequireSecurity)
  VY_SUPPORTS_ERROR_INFO_FOR(IAddon)

  CAddon();
  ~CAddon() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  // The validation helper's questions: stored values, without the read check.
  HRESULT GetContract(BSTR* contract) override;
  HRESULT GetJCJobID(BSTR* jcJobId) override;
  HRESULT GetQZJobID(long* jobIndex) override;
  IUnknown* GetObjectFactory() override;
  HRESULT GetExtra(BSTR* extra) override;
  HRESULT GetCostCode(BSTR* costCode) override;

  // The persistence hooks.
  HRESULT AfterObjectPopulated() override;
  HRESULT BeforeSave() override;
  HRESULT AfterSave(bool wasUpdate, vyMiddleLayerDataAccess::IDataSource* ds) override;
  HRESULT BeforeDelete() override;
  bool CanChangeDataConnection() const { return true; }
  // A validated add-on is not validated again before its save.
  bool TrustValidatedFlag() override { return true; }
  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value, IValidationFailure** failure);
  HRESULT DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) override;

  // IAddon
#define ADDON_PROPERTY(Name, CType, Policy, Dispid) \
  HRESULT get_##Name(CType* v) override;            \
  HRESULT put_##Name(CType v) override;
#include "business/addons/AddonProperties.inc"
#undef ADDON_PROPERTY
  HRESULT GetTotalCostAmount(double* amount) override;
  HRESULT GetTotalAmount(double* amount) override;
  HRESULT IsEstimateComplete(LONG usingCategory, IValidationFailure** failure, VARIANT_BOOL* complete) override;
  HRESULT IsEstimatePrefillable(VARIANT_BOOL* prefillable) override;
  HRESULT PrefillEstimate() override;
  HRESULT UpdateTotals(BSTR jcJobId, ICETotals* totals) override;
  HRESULT SetTotaller(ICETotaller* totaller) override;
  HRESULT SetAddOnReadOnly(VARIANT_BOOL readOnly) override;
  HRESULT SetTransactionHandler(ICETransactionHandler* handler) override;
  HRESULT PopulateTransactionMap(EnumTransactionPopuateFor purpose) override;
  HRESULT UpdatePrice(double price) override;
  HRESULT UpdateCostAmount(double cost) override;
  HRESULT CopyObject(IAddon** copy) override;
  HRESULT IsRevenueComplete(VARIANT_BOOL costCodeRequired, VARIANT_BOOL contractItemRequired,
                            IValidationFailure** failure, VARIANT_BOOL* complete) override;
  HRESULT SetAmountsReadonly(VARIANT_BOOL readOnly) override;
  HRESULT SetJobBillingMethod(LONG method) override;
  HRESULT SetCEStatus(EnumCEStatusType status) override;
  HRESULT SetPropertyReadOnlyStatus(BSTR name, VARIANT_BOOL readOnly) override;
  HRESULT PrefillProperty(BSTR name, VARIANT value) override;
  HRESULT IsTransactionRow(VARIANT_BOOL* row) override;
  HRESULT DoEstimatesExist(VARIANT_BOOL* exist) override;
  HRESULT ReverseTransactionData() override;
  HRESULT get_bDoTotalling(VARIANT_BOOL* v) override;
  HRESULT put_bDoTotalling(VARIANT_BOOL v) override;
  HRESULT SetSharedObject(IUnknown* shared) override;
  HRESULT SetObjectDirty(VARIANT_BOOL dirty) override;
  HRESULT ResetContractItemReadOnlyStatus() override;

  // The add-on's own questions that its rules ask.
  [[nodiscard]] HRESULT CEIDFieldIsEmpty(VARIANT_BOOL* empty);
  [[nodiscard]] HRESULT DoesAddonCategoryExist(VARIANT category, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT DoesAddonCostCodeExist(VARIANT costCode, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT IsCategoryValidForEstimatesSent(VARIANT category, VARIANT_BOOL* valid);
  [[nodiscard]] HRESULT IsCostCodeValidForEstimatesSent(VARIANT costCode, VARIANT_BOOL* valid);
  [[nodiscard]] HRESULT IsContractItemValidForApprovedStatus(VARIANT contractItem, VARIANT_BOOL* valid);
  [[nodiscard]] HRESULT IsCostCodeValidForApprovedStatus(VARIANT costCode, VARIANT_BOOL* valid);
  [[nodiscard]] HRESULT ContractItemExists(VARIANT item, VARIANT_BOOL* exists);
  [[nodiscard]] HRESULT JobValidOnContractItem(VARIANT item, VARIANT_BOOL* valid);
  [[nodiscard]] HRESULT CreateValidationFailure(long code, BSTR property, VARIANT value, IValidationFailure** failure);

  // Recomputes the totals after an edit of an amount or its base.
  [[nodiscard]] HRESULT CalculateTotals();
  // Bracket the add-on's own recalculation: every read-only flag is kept
  // and cleared, then put back (and announced) afterwards.
  void SaveReadOnlyStateAndAllowWrite();
  void RestoreReadOnlyState();
  // An add-on of type percentage or amount sends amounts to job costing.
  [[nodiscard]] bool _IsTransactionRow();

 private:
  // The line shapes of the three types and what they share.
  [[nodiscard]] HRESULT ShapeForType(EnumAddonType type);
  [[nodiscard]] HRESULT _SetPercentageProperties();
  [[nodiscard]] HRESULT _SetAmountProperties();
  [[nodiscard]] HRESULT _SetSubtotalProperties();
  [[nodiscard]] HRESULT _InitializeBasedOnType();
  [[nodiscard]] HRESULT _InitializeCategory();
  [[nodiscard]] HRESULT Unlock(std::initializer_list<const char*> names);
  void ClearAndLock(const char* name);
  [[nodiscard]] HRESULT SetNextID();
  [[nodiscard]] HRESULT PrefillJCJobID();
  void _LogMessageToSytem(const char* column);
  [[nodiscard]] bool AmountPresent(const char* name);
  [[nodiscard]] bool TransientFlag(const char* name);
  [[nodiscard]] HRESULT JobBilling(bool* known, long* method, long* level);

  // The totals of one line type.
  void TotalPercentageLine(ICETotals* totals);
  void TotalAmountLine(ICETotals* totals);
  void TotalSubtotalLine(ICETotals* totals);
  void WriteComputed(const char* name, double value);

  // A setter that records a transaction row: the row's property type and
  // group, when it is worth recording, whether the totals follow, and what
  // follows a change of the value.
  struct RecordedRow {
    enum When { kAmount, kText, kAlways };
    EnumTransactionPropertyType type;
    EnumTransactionGroupType group;
    When when;
    bool recalculate;
    HRESULT (CAddon::*afterPut)();
  };
  [[nodiscard]] HRESULT PutRecorded(const char* name, const CComVariant& proposed, const RecordedRow& row);
  [[nodiscard]] HRESULT FollowCostCode();
  [[nodiscard]] HRESULT Record(EnumTransactionPropertyType type, EnumTransactionGroupType group,
                               const CComVariant& stored, const CComVariant& proposed);
  [[nodiscard]] HRESULT RecordStoredValues();

  // Typed access to one property's stored value.
  CDomainPropertyBase& Property(const char* name);
  [[nodiscard]] CComVariant Stored(const char* name);
  [[nodiscard]] EnumAddonType StoredType();
  [[nodiscard]] LONG StoredLong(const char* name);
  [[nodiscard]] double StoredDouble(const char* name);
  [[nodiscard]] QString StoredText(const char* name);
  [[nodiscard]] bool StoredFlag(const char* name);
  void PutSilently(const char* name, const CComVariant& value);
  [[nodiscard]] HRESULT Announce(const char* name, const CComVariant& value);
  [[nodiscard]] HRESULT AnnounceReadOnly(const char* name, bool readOnly);

  CSavedReadOnlyStates savedReadOnly_;
  CComPtr<ICETotaller> totaller_;
  CComPtr<ICETransactionHandler> handler_;
  LONG jobBillingMethod_ = 1;
  EnumCEStatusType ceStatus_ = CES_UNKNOWN;
  VARIANT_BOOL doTotalling_ = VARIANT_FALSE;
  bool installedSuiteFactory_ = false;
};
