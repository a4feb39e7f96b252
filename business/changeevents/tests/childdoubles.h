// Scripted stand-ins for the services a change event makes through its
// factory manager that other parts of the library provide: the totaller,
// the add-on set (a real memory set over the add-on data source, of the
// framework's test members) and the report totals.  Each records what it
// was asked, so that a test can see the order and the arguments.
#pragma once

#include "business/ChangeEventServiceInterfaces.h"
#include "business/tests/detailmemorycontainer.h"

#include <QStringList>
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
  HRESULT SetChangeEventID(long) override { return S_OK; }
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
  HRESULT DeleteEstimateTransactions(long item) override;
  HRESULT DeleteRevenueTransactions(long item) override;
  HRESULT Clone(IUnknown** clone) override;
};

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
  HRESULT SetCEID(long id) override;
  HRESULT SetJobBillingMethod(long) override { return S_OK; }
  HRESULT SetCEStatus(long) override { return S_OK; }
  HRESULT SetSharedObject(IUnknown*) override { return S_OK; }
  HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) override;
  HRESULT SetAddonsDirty(VARIANT_BOOL) override { return S_OK; }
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
  HRESULT DeleteChangeEventTotal(long id) override;
};

// Registers the three doubles under the services' identities for the life
// of the object.
class ChildDoubles {
 public:
  ChildDoubles();
  ~ChildDoubles();
  ChildDoubles(const ChildDoubles&) = delete;
  ChildDoubles& operator=(const ChildDoubles&) = delete;

 private:
  std::vector<DWORD> cookies_;
};

}  // namespace changeeventtest

VY_DISPATCH_TABLE(ICETotaller)
VY_DISPATCH_TABLE(ICETransactionHandler)
VY_DISPATCH_TABLE(IReportTotals)
VY_DISPATCH_TABLE(IAddonMemoryContainer)
