// CCCOTransactionHandler: turns the edits of one commitment change order's
// details into job-cost commitment transactions.  Each detail reports its
// values as (old, new) pairs; a send builds, per detail, a reversal from the
// old values and a new transaction from the new values, works out the new
// transaction's non-costed tax, has the job-cost manager re-index the
// commitment items the detail leaves or joins (or make one), skips what
// would change nothing and hands the rest to the manager.  It remembers per
// detail the commitment item the manager made and the non-costed tax sent.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ICCOTransactionHandler.h"
#include "business/shared/TransactionMap.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "suite/Costledge.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyComErrorImpl.h"

#include <map>

namespace Costrail {
struct IJCCostCode;
struct IJCSTDCategory;
struct IJCTaxGroupList;
}  // namespace Costrail

class CCCOTransactionHandler : public CComObjectRootEx<CComSingleThreadModel>,
                               public CComCoClass<CCCOTransactionHandler, &CLSID_CCOTransactionHandler>,
                               public CDualInterface<ICCOTransactionHandler>,
                               public vyLogComErrorImpl<CCCOTransactionHandler>,
                               public IRequireFactoryManagerImpl<CCCOTransactionHandler>,
                               public CDualInterface<vyMiddleLayerBusiness::ISupportCloning>,
                               public ISupportErrorInfo {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CCOTransactionHandler";

  VY_COM_INTERFACES(CCCOTransactionHandler, VY_COM_ENTRY(ICCOTransactionHandler),
                    VY_COM_ENTRY2(IDispatch, ICCOTransactionHandler),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning), VY_COM_ENTRY(ISupportErrorInfo))
  VY_MULTI_DISPATCH_ONLY(CCCOTransactionHandler, ICCOTransactionHandler, vyMiddleLayerBusiness::ISupportCloning)
  VY_SUPPORTS_ERROR_INFO_FOR(ICCOTransactionHandler)

  CCCOTransactionHandler();
  ~CCCOTransactionHandler() override;

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  // ICCOTransactionHandler
  [[nodiscard]] HRESULT StoreTransactionData(LONG index, EnumTransactionItemType itemType,
                                             EnumTransactionPropertyType propertyType, EnumTransactionGroupType group,
                                             VARIANT* oldValue, VARIANT* newValue) override;
  [[nodiscard]] HRESULT SendTransactions(BSTR* warnings) override;
  [[nodiscard]] HRESULT get_TransactionDate(DATE* date) override;
  [[nodiscard]] HRESULT put_TransactionDate(DATE date) override;
  [[nodiscard]] HRESULT SetIgnoreOldData(LONG value) override;
  [[nodiscard]] HRESULT SetIgnoreNewData(LONG value) override;
  [[nodiscard]] HRESULT SetTransactionManagers(IUnknown* jobCostManager) override;
  [[nodiscard]] HRESULT DeleteTransactions(LONG itemId) override;
  [[nodiscard]] HRESULT get_TransactionsSent(LONG* sent) override;
  [[nodiscard]] HRESULT put_TransactionsSent(LONG sent) override;
  [[nodiscard]] HRESULT HasTransactionDataChanged(VARIANT_BOOL* changed) override;
  [[nodiscard]] HRESULT SetTransactionStatus(EnumCCOTransactionStatusType oldStatus,
                                             EnumCCOTransactionStatusType newStatus) override;
  [[nodiscard]] HRESULT GetTransactionStatus(EnumCCOTransactionStatusType* status) override;
  [[nodiscard]] HRESULT SetVendor(BSTR oldVendor, BSTR newVendor) override;
  [[nodiscard]] HRESULT GetCommitmentItemLink(LONG detailId, short* commitmentItem, LONG* itemIndex) override;
  [[nodiscard]] HRESULT CountNewCommitmentItems(LONG* count) override;
  [[nodiscard]] HRESULT SendTransaction(LONG detailId, BSTR* warnings) override;
  [[nodiscard]] HRESULT UpdateCommitmentChanges(DATE completionDate) override;
  [[nodiscard]] HRESULT GetNonCostedTax(LONG detailId, double* nonCostedTax, VARIANT_BOOL* sent) override;
  [[nodiscard]] HRESULT ClearNewTransactionData() override;

  // ISupportCloning
  [[nodiscard]] HRESULT Clone(IUnknown** clone) override;

 protected:
  // Makes the transaction objects, look-up objects and tax-group list that
  // are missing.
  [[nodiscard]] virtual HRESULT _Init();

 private:
  struct CommitmentItemLink {
    short commitmentItem = 0;
    long itemIndex = 0;
  };
  // How a commitment item is shared, for the manager's re-indexing.
  struct ItemSharing {
    long status = 0;
    long changeOrderId = 0;
    long detailId = 0;
  };

  // Sends one key's transactions when its statuses or rows ask for it.
  [[nodiscard]] HRESULT SendKey(long key, const TransactionItemList* rows, BSTR* warnings);
  [[nodiscard]] HRESULT _GenerateTransactionData(long key, const TransactionItemList& rows, BSTR* warnings);
  [[nodiscard]] HRESULT RunPass(long key, TransactionItemList& working, bool firstPass, BSTR* warnings);
  [[nodiscard]] HRESULT PutPassContext(long key);
  void ApplyRow(const TransactionItem& row);
  [[nodiscard]] HRESULT EndPass(BSTR* warnings);
  [[nodiscard]] HRESULT _SetJCTransactionType();
  [[nodiscard]] HRESULT _ProcessTransactionData(EnumTransactionMode mode, BSTR* warnings);
  bool _IsJCTransactionNoOp();
  [[nodiscard]] HRESULT _CalcNonCostedTax(EnumTransactionMode mode);
  [[nodiscard]] HRESULT _VerifyUnits();
  [[nodiscard]] HRESULT _IsCostTypeTrackingUnits(Costledge::IJCTransactionData* data, bool* tracking);
  [[nodiscard]] HRESULT _UpdateCommitmentItemStructure();
  [[nodiscard]] HRESULT ReindexItem(short item, Costledge::IJCTransactionData* data, const char* failureText,
                                    long* itemIndex);
  [[nodiscard]] HRESULT _GetCommitmentItemUpdateStatus(short item, ItemSharing* sharing);
  [[nodiscard]] HRESULT CountSavedDetailsOfItem(short item, long* changeOrders, long* details, ItemSharing* sharing);
  [[nodiscard]] HRESULT _GetCommitmentDetailSetForCI();
  void _InitializeTransactionObjects();
  Costledge::IJCTransactionData* Data(EnumTransactionMode mode) const;
  void AddWarnings(BSTR* warnings, const CComBSTR& more) const;
  HRESULT Report(HRESULT hr, const char* text, const char* method);

  DATE transactionDate_ = 0.0;
  bool payablesInstalled_ = false;
  LONG transactionsSent_ = 0;
  CComPtr<Costledge::IJCTransactionData> jcNew_, jcOld_;
  CComPtr<Costledge::IJCTransactionManager> jcManager_;
  CComPtr<Costrail::IJCSTDCategory> stdCategory_;
  CComPtr<Costrail::IJCCostCode> costCode_;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectSet> commitmentDetails_;
  CComPtr<Costrail::IJCTaxGroupList> taxGroups_;
  CComBSTR newVendor_, oldVendor_;
  EnumCCOTransactionStatusType oldStatus_ = CCO_TRAN_STATUS_NOT_ISSUED;
  EnumCCOTransactionStatusType newStatus_ = CCO_TRAN_STATUS_NOT_ISSUED;
  CTransactionMap map_;
  long categoryUsage_ = 0;
  std::map<long, CommitmentItemLink> commitmentItemLinks_;
  std::map<long, double> nonCostedTaxesSent_;
};
