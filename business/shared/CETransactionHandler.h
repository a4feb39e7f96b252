// CCETransactionHandler: turns the edits of one change event's details or
// add-ons into job-cost (and, for approved-and-posted revenue, contract)
// transactions.  Members report (old, new) value pairs into two transaction
// maps, one for estimates and one for revenue; a send walks a map key by
// key, builds a reversal from the old values and a new transaction from the
// new values for each cost group, skips what would change nothing, and hands
// the rest to the transaction managers.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ICETransactionHandler.h"
#include "business/shared/TransactionMap.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "suite/Costledge.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyComErrorImpl.h"

#include <map>
#include <memory>
#include <optional>

// The forward declaration is enough for the unique_ptr member below, provided that code which
// destroys or replaces the helper includes its full definition.
class DataFileManagerHelper;
namespace Costrail {
struct IJCCostCode;
struct IJCSTDCategory;
}  // namespace Costrail
namespace Pactrail {
struct IContractItem;
}

// The single-thread model counts references without locking, so a handler must stay on one thread.
// Its transaction objects are members reused from one transaction to the next, so sends on one
// handler cannot overlap either.
class CCETransactionHandler : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CCETransactionHandler, &CLSID_CETransactionHandler>,
                              public CDualInterface<ICETransactionHandler>,
                              public vyLogComErrorImpl<CCETransactionHandler>,
                              public IRequireFactoryManagerImpl<CCETransactionHandler>,
                              public CDualInterface<vyMiddleLayerBusiness::ISupportCloning>,
                              public ISupportErrorInfo {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CETransactionHandler";

  // Two dual interfaces each bring their own IDispatch, so the map has to name the one that
  // answers a query for it: ICETransactionHandler.
  VY_COM_INTERFACES(CCETransactionHandler, VY_COM_ENTRY(ICETransactionHandler),
                    VY_COM_ENTRY2(IDispatch, ICETransactionHandler),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning), VY_COM_ENTRY(ISupportErrorInfo))
  VY_MULTI_DISPATCH_ONLY(CCETransactionHandler, ICETransactionHandler, vyMiddleLayerBusiness::ISupportCloning)
  VY_SUPPORTS_ERROR_INFO_FOR(ICETransactionHandler)

  CCETransactionHandler();
  // Defined in the .cpp file, where DataFileManagerHelper is a complete type, as the unique_ptr
  // member requires.
  ~CCETransactionHandler() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  // ICETransactionHandler
  [[nodiscard]] HRESULT StoreTransactionData(LONG index, EnumTransactionItemType itemType,
                                             EnumTransactionPropertyType propertyType, EnumTransactionGroupType group,
                                             VARIANT* oldValue, VARIANT* newValue) override;
  // Needs SetTransactionManagers, put_Job and put_RequestIndex first, otherwise it returns
  // E_INVALIDARG. The warnings pointer may be null; a string returned through it belongs to the
  // caller.
  [[nodiscard]] HRESULT SendEstimateTransactions(EnumCEEstimateStatusType reversalStatus,
                                                 EnumCEEstimateStatusType newEntryStatus, BSTR* warnings) override;
  // Needs what the estimate send needs and put_TransactionDate as well.
  [[nodiscard]] HRESULT SendRevenueTransactions(EnumCEStatusType reversalStatus, EnumCEStatusType newEntryStatus,
                                                BSTR* warnings) override;
  [[nodiscard]] HRESULT get_TransactionDate(DATE* date) override;
  [[nodiscard]] HRESULT put_TransactionDate(DATE date) override;
  [[nodiscard]] HRESULT get_RequestIndex(LONG* index) override;
  [[nodiscard]] HRESULT put_RequestIndex(LONG index) override;
  [[nodiscard]] HRESULT get_ChangeOrderIndex(LONG* index) override;
  [[nodiscard]] HRESULT put_ChangeOrderIndex(LONG index) override;
  [[nodiscard]] HRESULT get_Job(BSTR* job) override;
  [[nodiscard]] HRESULT put_Job(BSTR job) override;
  [[nodiscard]] HRESULT SetIgnoreOldData(LONG value) override;
  [[nodiscard]] HRESULT SetIgnoreNewData(LONG value) override;
  // The contracts argument may be null only where contracts are not installed.
  [[nodiscard]] HRESULT SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) override;
  [[nodiscard]] HRESULT SetContract(BSTR newContract, BSTR oldContract) override;
  [[nodiscard]] HRESULT DeleteEstimateTransactions(LONG itemId) override;
  [[nodiscard]] HRESULT DeleteRevenueTransactions(LONG itemId) override;
  [[nodiscard]] HRESULT get_JCTransactionsSent(LONG* sent) override;
  // Returns E_NOTIMPL; the count is read-only in practice.
  [[nodiscard]] HRESULT put_JCTransactionsSent(LONG sent) override;
  [[nodiscard]] HRESULT get_BillingLevel(LONG* level) override;
  [[nodiscard]] HRESULT put_BillingLevel(LONG level) override;
  [[nodiscard]] HRESULT get_BillingMethod(LONG* method) override;
  [[nodiscard]] HRESULT put_BillingMethod(LONG method) override;
  [[nodiscard]] HRESULT get_CNTransactionsSent(LONG* sent) override;
  [[nodiscard]] HRESULT put_CNTransactionsSent(LONG sent) override;
  [[nodiscard]] HRESULT HasTransactionDataChanged(EnumCETransactionType type, VARIANT_BOOL* modified) override;

  // ISupportCloning
  [[nodiscard]] HRESULT Clone(IUnknown** clone) override;

 protected:
  // Makes the transaction objects and look-up objects that are missing.
  [[nodiscard]] virtual HRESULT _Init();

 private:
  // Send chooses with a plain two-way test on this, so a third value would be handled as revenue.
  enum class Kind { Estimate, Revenue };
  // What one key's passes share: the flags, saved units and kept cost codes.
  struct KeyState;
  // A send fills the pair for its own kind and leaves the other at 0.
  struct Statuses {
    long newRevenue = 0, reversalRevenue = 0, newEstimate = 0, reversalEstimate = 0;
  };

  // The statuses are plain longs because the two public sends use different enum types.
  [[nodiscard]] HRESULT Send(Kind kind, long reversalStatus, long newStatus, BSTR* warnings);
  // The rows are const, so the map's own data stays as reported. RunPass takes a list that it may
  // change.
  [[nodiscard]] HRESULT _GenerateTransactionData(long key, const Statuses& statuses, const TransactionItemList& rows,
                                                 BSTR* warnings);
  [[nodiscard]] HRESULT RunPass(long key, const Statuses& statuses, TransactionItemList& working, bool firstPass,
                                KeyState& state, BSTR* warnings);
  [[nodiscard]] HRESULT _SetJCTransactionType(const Statuses& statuses, long group, Kind* kind);
  void ApplyRow(Kind kind, const TransactionItem& row, KeyState& state);
  [[nodiscard]] HRESULT FixUnitCost(KeyState& state);
  [[nodiscard]] HRESULT EndPass(Kind kind, KeyState& state, BSTR* warnings);
  [[nodiscard]] HRESULT _ProcessJCTransactionData(Kind kind, EnumTransactionMode mode, BSTR* warnings);
  [[nodiscard]] HRESULT _ProcessCNTransactionData(Kind kind, EnumTransactionMode mode, BSTR* warnings);
  bool _IsJCTransactionNoOp();
  bool _IsCNTransactionNoOp();
  void _VerifyUnits();
  bool _IsEstimateCostTypeTrackingUnits(Costledge::IJCTransactionData* transaction);
  // Returns S_OK on every path, even after an exception, which it reports. Callers cannot learn
  // from the result whether an extra was found.
  [[nodiscard]] HRESULT _ApplyCNBusinessRules(EnumTransactionMode side, BSTR costCode);
  // Sets extra to an empty string before anything can fail, so the caller finds a usable value
  // after an error.
  [[nodiscard]] HRESULT _GetContractItemExtra(BSTR contract, BSTR contractItem, CComBSTR& extra);
  [[nodiscard]] HRESULT _MoveContractAmountsToCorrectCostTypes(EnumTransactionMode side, BSTR costCode);
  // The job-cost cost type of a category or a cost code as the setting says
  // (0: none found); read once for each during a send.
  long CostTypeOf(BSTR category, BSTR extra, BSTR costCode, const char* method);
  // The uncached read behind CostTypeOf, which has already checked that the needed code and
  // look-up object are there. Call CostTypeOf instead.
  long ReadCostType(bool standard, BSTR category, BSTR extra, BSTR costCode, const char* method);
  void _InitializeTransactionObjects();
  void _InitializeCostTypeBuckets();
  // These return borrowed pointers; the members keep the references. The contract objects are not
  // made when contracts are not installed, so test the result of CN for null.
  Costledge::IJCTransactionData* JC(EnumTransactionMode side) const;
  Costledge::ICNTransactionData* CN(EnumTransactionMode side) const;
  void AddWarnings(BSTR* warnings, const CComBSTR& more) const;
  HRESULT Report(HRESULT hr, const char* text, const char* method);

  // The value 0.0 stands for not set and stops a revenue send.
  DATE transactionDate_ = 0.0;
  // The value 0 stands for not set and stops both sends.
  LONG requestIndex_ = 0;
  CComBSTR job_{u""};
  LONG changeOrderIndex_ = 0;
  // SetContract and Clone keep each copy in step with its contract, so a change to one must be
  // made to the other. All four are VT_EMPTY until SetContract runs.
  CComVariant oldContractCopy_, newContractCopy_, newContract_, oldContract_;
  LONG jcSent_ = 0;
  LONG cnSent_ = 0;
  // Declared before the contract item objects on purpose of lifetime: members are destroyed in
  // reverse order, so the objects made through this helper's factory are released before the
  // helper goes.
  std::unique_ptr<DataFileManagerHelper> dataFileManagerHelper_;
  CComPtr<Pactrail::IContractItem> contractItem_;
  // A second interface on the object in contractItem_. Loading through this one fills what the
  // other returns.
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> contractItemLoader_;
  // One pair serves all transactions, so values left from the last one must be cleared before the
  // next is built.
  CComPtr<Costledge::IJCTransactionData> jcNew_, jcOld_;
  CComPtr<Costledge::ICNTransactionData> cnNew_, cnOld_;
  CComPtr<Costledge::ICNTransactionManager> cnManager_;
  CComPtr<Costledge::IJCTransactionManager> jcManager_;
  CComPtr<Costrail::IJCSTDCategory> stdCategory_;
  CComPtr<Costrail::IJCCostCode> costCode_;
  // Every report goes into both maps, yet each is deleted from and sent on its own.
  CTransactionMap estimateMap_;
  CTransactionMap revenueMap_;
  // Extras by contract and item, joined with a line break. An empty extra is kept too, so an item
  // without one is not loaded again.
  std::map<QString, QString> contractExtras_;
  // The cost types read by the send under way (none outside a send).
  std::optional<std::map<std::pair<QString, QString>, long>> sendCostTypes_;
  // Filled by _Init, which must therefore run before a cost type is read: CostTypeOf uses it to
  // choose between category and cost code.
  long categoryUsage_ = 0;
  // The constructor's initializer replaces this default with the real answer.
  bool contractsInstalled_ = false;
  LONG billingMethod_ = 0;
  LONG billingLevel_ = 0;
};
