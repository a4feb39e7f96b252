// The report-totals data source: the totals of change events (table 21 of
// the document file) and change orders (table 23), one amount column per
// kind of total.  The business layer's report totals create it by ProgID
// whenever a change event's totals are recomputed, a change order's totals
// move, or either is deleted.
//
// Every call reads its row afresh (the adjustments of a change order under
// the row's lock, given back before the call returns), so that totals that
// another user changed meanwhile are never overwritten from an old buffer,
// and a new row starts with no amounts.
#pragma once

#include "CMultiDispatch.h"
#include "dataaccess/Alterstore_i.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "suite/vyComUtils.h"
#include "vyComErrorImpl.h"

#include <memory>

class vyioDataFile;
class ChangeEventTotals;
class ChangeOrderTotals;

struct IReportTotalsDataSource : IDispatch {
  // Adds each pair's amount (the value) to the total of its kind (the key,
  // an EnumCETotalType as decimal text) of a change order.
  virtual HRESULT AdjustChangeOrderTotal(long lCOID, vyComUtils::IPairCollection* deltaTotals) = 0;
  // Replaces a change event's totals of the kinds the pairs name.
  virtual HRESULT ReplaceChangeEventTotal(long lCEID, vyComUtils::IPairCollection* totals) = 0;
  virtual HRESULT DeleteChangeOrderTotal(long lCOID) = 0;
  virtual HRESULT DeleteChangeEventTotal(long lCEID) = 0;
};
template <>
inline constexpr IID IIDOf<IReportTotalsDataSource> = MakeGuid("1A337700-EF28-44A1-8E32-C6EC0C3CE957");
// The methods that take a pair collection are called through the interface
// itself; the dispatch table carries the two that a script can call.
VY_DISPATCH_TABLE(IReportTotalsDataSource,
                  DispMethod<&IReportTotalsDataSource::DeleteChangeOrderTotal>("DeleteChangeOrderTotal", 3),
                  DispMethod<&IReportTotalsDataSource::DeleteChangeEventTotal>("DeleteChangeEventTotal", 4))

class CReportTotalsDataSource
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CReportTotalsDataSource, &CLSID_ReportTotalsDataSource>,
      public CDualInterface<IReportTotalsDataSource>,
      public ISupportErrorInfo,
      public vyLogComErrorImpl<CReportTotalsDataSource>,
      public IRequireTransactionGroupInitializationImpl<CReportTotalsDataSource>,
      public IRequireDataConnectionImpl<CReportTotalsDataSource, NoOp_DataConnectionPolicies<CReportTotalsDataSource>> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.ReportTotalsDataSource";

  VY_COM_INTERFACES(CReportTotalsDataSource,
                    VY_COM_ENTRY(IReportTotalsDataSource),
                    VY_COM_ENTRY2(IDispatch, IReportTotalsDataSource),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))
  VY_MULTI_DISPATCH(CReportTotalsDataSource, IReportTotalsDataSource,
                    vyMiddleLayerDataAccess::IRequireTransactionGroupInitialization,
                    vyDataConnection::IRequireDataConnection)

  CReportTotalsDataSource();
  ~CReportTotalsDataSource() override;

  static QString GetRegistryScript();
  // The connection may be replaced at any time: each call enters the scope
  // of the connection held then.
  bool CanChangeDataConnection() const { return true; }
  HRESULT InitializeConnectionEvents(IDataConnection*) { return S_OK; }

  [[nodiscard]] HRESULT AdjustChangeOrderTotal(long lCOID, vyComUtils::IPairCollection* deltaTotals) override;
  [[nodiscard]] HRESULT ReplaceChangeEventTotal(long lCEID, vyComUtils::IPairCollection* totals) override;
  [[nodiscard]] HRESULT DeleteChangeOrderTotal(long lCOID) override;
  [[nodiscard]] HRESULT DeleteChangeEventTotal(long lCEID) override;

 private:
  // Opens the document file and makes the cursors on the first call that
  // succeeds; a failed open is tried again by the next call.
  [[nodiscard]] HRESULT Intialize();

  std::unique_ptr<vyioDataFile> file_;
  std::unique_ptr<ChangeEventTotals> changeEventTotals_;
  std::unique_ptr<ChangeOrderTotals> changeOrderTotals_;
  bool initialized_ = false;
};
