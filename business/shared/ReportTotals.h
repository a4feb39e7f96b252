// CReportTotals keeps the stored totals that reports read in step with the
// change events: after a save it writes an event's current totals and moves
// each change order's totals by the change since the last save (including a
// move from one change order to another); it also removes the stored totals
// of a deleted change event or change order.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/framework/ServiceImpl.h"
#include "com/atlbase.h"
#include "com/dispatch.h"
#include "vyComErrorImpl.h"

struct IChangeEvent;
struct IReportTotalsDataSource;

struct IReportTotals : IDispatch {
  virtual HRESULT UpdateReportTotals(IChangeEvent* changeEvent) = 0;
  virtual HRESULT DeleteChangeOrderTotal(LONG changeOrderId) = 0;
  virtual HRESULT DeleteChangeEventTotal(LONG changeEventId) = 0;
};

template <> inline constexpr IID IIDOf<IReportTotals> = MakeGuid("BB6E97B4-0355-4747-A412-393465BA339B");
inline constexpr CLSID CLSID_ReportTotals = MakeGuid("A0AAF7A6-7B85-4492-8998-EA7ED1DD1DDB");
inline constexpr char kReportTotalsProgId[] = "Brackwater.ChangeManagement.ReportTotals";

// The change event is handed through the interface itself.
VY_DISPATCH_TABLE(IReportTotals, DispMethod<&IReportTotals::DeleteChangeOrderTotal>("DeleteChangeOrderTotal", 2),
                  DispMethod<&IReportTotals::DeleteChangeEventTotal>("DeleteChangeEventTotal", 3))

class CReportTotals : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CReportTotals, &CLSID_ReportTotals>,
                      public ISupportErrorInfo,
                      public vyLogComErrorImpl<CReportTotals>,
                      public IRequireFactoryManagerImpl<CReportTotals>,
                      public CDualInterface<IReportTotals> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ReportTotals";

  VY_COM_INTERFACES(CReportTotals, VY_COM_ENTRY(IReportTotals), VY_COM_ENTRY2(IDispatch, IReportTotals),
                    VY_COM_ENTRY(ISupportErrorInfo), VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager))
  VY_MULTI_DISPATCH_ONLY(CReportTotals, IReportTotals)
  VY_SUPPORTS_ERROR_INFO_FOR(IReportTotals)

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  [[nodiscard]] HRESULT UpdateReportTotals(IChangeEvent* changeEvent) override;
  [[nodiscard]] HRESULT DeleteChangeOrderTotal(LONG changeOrderId) override;
  [[nodiscard]] HRESULT DeleteChangeEventTotal(LONG changeEventId) override;

 private:
  // Runs a method body with the class's handling of exceptions.
  template <class Body>
  HRESULT Guarded(const char* method, Body&& body);
  [[nodiscard]] HRESULT CreateDataSource(IUnknown** source);
  // Removes the stored totals of one id through the data source.
  [[nodiscard]] HRESULT DeleteTotal(const char* method, HRESULT (IReportTotalsDataSource::*remove)(long), LONG id);
};
