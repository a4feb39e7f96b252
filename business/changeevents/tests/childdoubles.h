// Scripted stand-ins for the services a change event makes through its
// factory manager that other parts of the library provide: the totaller,
// the add-on set (a real memory set over the add-on data source, of the
// framework's test members) and the report totals.  Each records what it
// was asked, so that a test can see the order and the arguments.
#pragma once

#include "business/ChangeEventServiceInterfaces.h"
#include "business/tests/detailmemorycontainer.h"
#include "changeeventfixture.h"

#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace changeeventtest {

// What every double of one test wrote, in call order.
QStringList& Journal();

class CScriptedTotaller : public CComObjectRootEx<CComSingleThreadModel>,
                          public IDispatchImpl<ICETotaller>,
                          public IDispatchImpl<vyMiddleLayerBusiness::ISupportCloning> {
 public:
  VY_COM_INTERFACES(CScriptedTotaller, VY_COM_ENTRY(ICETotaller), VY_COM_ENTRY2(IDispatch, ICETotaller),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning))
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

  HRESULT CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) override;
  HRESULT Suspend(VARIANT_BOOL suspend) override;
  HRESULT IsSuspended(VARIANT_BOOL* suspended) override;
  HRESULT SetContainerAccess(IChangeEventDetailAccess* access) override;
  HRESULT ReleaseContainers() override;
  HRESULT AddSink(ICETotalsSink*) override { return S_OK; }
  HRESULT RemoveSink(ICETotalsSink*) override { return S_OK; }
  HRESULT SetChangeEventID(LONG) override { return S_OK; }
  HRESULT SetJCJobID(BSTR) override { return S_OK; }
  HRESULT UpdateInitialTotals() override;
  HRESULT Clone(IUnknown** clone) override;

  long suspended = 0;
  long calculations = 0;
  bool hasAccess = false;
};

class CScriptedTransactionHandler : public CComObjectRootEx<CComSingleThreadModel>,
                                    public IDispatchImpl<ICETransactionHandler>,
                                    public IDispatchImpl<vyMiddleLayerBusiness::ISupportCloning> {
 public:
  VY_COM_INTERFACES(CScriptedTransactionHandler, VY_COM_ENTRY(ICETransactionHandler),
                    VY_COM_ENTRY2(IDispatch, ICETransactionHandler),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning))
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);
  HRESULT DeleteEstimateTransactions(LONG item) override;
  HRESULT DeleteRevenueTransactions(LONG item) override;
  // Answers HandlerStoreResult().
  HRESULT StoreTransactionData(LONG, EnumTransactionItemType, EnumTransactionPropertyType, EnumTransactionGroupType,
                               VARIANT*, VARIANT*) override;
  // The rest of the handler is not asked for by the sets these tests drive.
  HRESULT SendEstimateTransactions(EnumCEEstimateStatusType, EnumCEEstimateStatusType, BSTR*) override { return S_OK; }
  HRESULT SendRevenueTransactions(EnumCEStatusType, EnumCEStatusType, BSTR*) override { return S_OK; }
  HRESULT get_TransactionDate(DATE*) override { return E_NOTIMPL; }
  HRESULT put_TransactionDate(DATE) override { return S_OK; }
  HRESULT get_RequestIndex(LONG*) override { return E_NOTIMPL; }
  HRESULT put_RequestIndex(LONG) override { return S_OK; }
  HRESULT get_ChangeOrderIndex(LONG*) override { return E_NOTIMPL; }
  HRESULT put_ChangeOrderIndex(LONG) override { return S_OK; }
  HRESULT get_Job(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Job(BSTR) override { return S_OK; }
  HRESULT SetIgnoreOldData(LONG) override { return S_OK; }
  HRESULT SetIgnoreNewData(LONG) override { return S_OK; }
  HRESULT SetTransactionManagers(IUnknown*, IUnknown*) override { return S_OK; }
  HRESULT SetContract(BSTR, BSTR) override { return S_OK; }
  HRESULT get_JCTransactionsSent(LONG*) override { return E_NOTIMPL; }
  HRESULT put_JCTransactionsSent(LONG) override { return S_OK; }
  HRESULT get_BillingLevel(LONG*) override { return E_NOTIMPL; }
  HRESULT put_BillingLevel(LONG) override { return S_OK; }
  HRESULT get_BillingMethod(LONG*) override { return E_NOTIMPL; }
  HRESULT put_BillingMethod(LONG) override { return S_OK; }
  HRESULT get_CNTransactionsSent(LONG*) override { return E_NOTIMPL; }
  HRESULT put_CNTransactionsSent(LONG) override { return S_OK; }
  // Answers what HandlerChanges() holds for the type.
  HRESULT HasTransactionDataChanged(EnumCETransactionType type, VARIANT_BOOL* changed) override;
  HRESULT Clone(IUnknown** clone) override;
};

// Whether the scripted handlers say their data of a transaction type
// changed; empty (nothing changed) for every new ChildDoubles.
std::map<EnumCETransactionType, VARIANT_BOOL>& HandlerChanges();
// What the scripted handlers answer a store of transaction data; S_OK for
// every new ChildDoubles.
HRESULT& HandlerStoreResult();

class CTestAddonSet : public detailtest::CTestDetailMemoryContainer, public IDispatchImpl<IAddonMemoryContainer> {
 public:
  VY_COM_INTERFACES(CTestAddonSet,
                    VY_COM_ENTRY(IAddonMemoryContainer),
                    VY_COM_ENTRY2(IDispatch, IAddonMemoryContainer),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObjectSet),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportMemorySet),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportSorting))
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

  HRESULT SetTotaller(ICETotaller* totaller) override;
  HRESULT SetCEID(LONG id) override;
  HRESULT SetJobBillingMethod(LONG) override { return S_OK; }
  HRESULT SetCEStatus(EnumCEStatusType) override { return S_OK; }
  // The rest of the add-on set is not asked for by the event's load and save.
  HRESULT GetTotalCostAmount(double*) override { return E_NOTIMPL; }
  HRESULT GetTotalAmount(double*) override { return E_NOTIMPL; }
  HRESULT IsEstimatePrefillable(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT PrefillEstimate() override { return E_NOTIMPL; }
  HRESULT UpdateTotals() override { return S_OK; }
  HRESULT SetAddonsReadOnly(VARIANT_BOOL) override { return S_OK; }
  HRESULT SetPropertyReadOnlyStatus(BSTR, VARIANT_BOOL) override { return S_OK; }
  HRESULT InitializeNewObject(IAddon*) override { return S_OK; }
  HRESULT Validated(VARIANT_BOOL*) override { return E_NOTIMPL; }
  // The add-ons of these tests break no rule.
  HRESULT DoAddonSetIsValidSet(IValidationFailure** failure, VARIANT_BOOL* valid) override {
    if (!failure || !valid) return E_POINTER;
    *failure = nullptr;
    *valid = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT CalculateTotals() override { return S_OK; }
  HRESULT SetSharedObject(IUnknown*) override { return S_OK; }
  HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) override;
  // Marks every member changed or unchanged, as the add-on set does.
  HRESULT SetAddonsDirty(VARIANT_BOOL dirty) override;
  HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) override;
  HRESULT GetTransactionHandler(ICETransactionHandler** handler) override;
  HRESULT Clone(ICETotaller* totaller, IUnknown** clone) override;
  HRESULT AfterObjectAdded(vyMiddleLayerBusiness::IPersistentObject* object, long lockStatus) override;

  long ceid = 0;
  CComPtr<ICETotaller> heldTotaller;
};

class CScriptedReportTotals : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IReportTotals> {
 public:
  VY_COM_INTERFACES(CScriptedReportTotals, VY_COM_ENTRY(IReportTotals), VY_COM_ENTRY2(IDispatch, IReportTotals))
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);
  HRESULT UpdateReportTotals(IChangeEvent* event) override;
  HRESULT DeleteChangeEventTotal(LONG id) override;
  HRESULT DeleteChangeOrderTotal(LONG) override { return S_OK; }
};

// Makes the class of that identity the given double's, for the life of
// the object.
class ClassOverride {
 public:
  ClassOverride(const CLSID& clsid, ComCreator creator);
  ~ClassOverride();
  ClassOverride(const ClassOverride&) = delete;
  ClassOverride& operator=(const ClassOverride&) = delete;

 private:
  DWORD cookie_ = 0;
};

// Registers the doubles above under the services' identities for the life
// of the object.
class ChildDoubles {
 public:
  ChildDoubles();

 private:
  std::vector<std::unique_ptr<ClassOverride>> overrides_;
};

// A change-event fixture whose services are the scripted doubles above, for
// the tests that watch what the event and its sets ask of them.
class ChildDoublesFixture : public ChangeEventFixture {
 protected:
  void SetUp() override {
    ChangeEventFixture::SetUp();
    doubles_.emplace();
  }
  void TearDown() override {
    doubles_.reset();
    ChangeEventFixture::TearDown();
  }

 private:
  std::optional<ChildDoubles> doubles_;
};

}  // namespace changeeventtest

