// CCETotaller: the money totals of one change event by report-total kind.
// It asks each detail and then each add-on of the event to add its amounts
// into it, derives the event's total price and estimate from the overall
// accumulators, keeps a snapshot of the totals as loaded or last saved (the
// initial totals, which the report totals move by), and tells its sinks
// after each recalculation.  It keeps each detail's share of the last
// calculation, so that after one detail changed only that detail is asked
// again (ICEMemberTotaller); while the detail set's members and their order
// stay as they were, the kept shares are added again without walking the set.
#pragma once

#include "business/framework/BusinessModule.h"
#include "CMultiDispatch.h"
#include "business/framework/ServiceImpl.h"
#include "business/shared/ICETotaller.h"
#include "com/atlbase.h"
#include "com/bstr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyComErrorImpl.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

class CCETotaller : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CCETotaller, &CLSID_CETotaller>,
                    public CDualInterface<ICETotaller>,
                    public vyLogComErrorImpl<CCETotaller>,
                    public IRequireFactoryManagerImpl<CCETotaller>,
                    public ICETotals,
                    public ICEMemberTotaller,
                    public CDualInterface<vyMiddleLayerBusiness::ISupportCloning> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CETotaller";

  VY_COM_INTERFACES(CCETotaller, VY_COM_ENTRY(ICETotaller), VY_COM_ENTRY2(IDispatch, ICETotaller),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager), VY_COM_ENTRY(ICETotals),
                    VY_COM_ENTRY(ICEMemberTotaller), VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning))
  VY_MULTI_DISPATCH_ONLY(CCETotaller, ICETotaller, vyMiddleLayerBusiness::ISupportCloning)

  CCETotaller() = default;
  ~CCETotaller();

  static QString GetRegistryScript();
  static HINSTANCE ResourceInstance() { return BusinessResourceInstance(); }

  // ICETotaller
  [[nodiscard]] HRESULT CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) override;
  [[nodiscard]] HRESULT SetContainerAccess(IChangeEventDetailAccess* access) override;
  [[nodiscard]] HRESULT AddSink(ICETotalsSink* sink) override;
  [[nodiscard]] HRESULT RemoveSink(ICETotalsSink* sink) override;
  [[nodiscard]] HRESULT SetChangeEventID(LONG id) override;
  [[nodiscard]] HRESULT ReleaseContainers() override;
  [[nodiscard]] HRESULT UpdateInitialTotals() override;
  [[nodiscard]] HRESULT Suspend(VARIANT_BOOL suspend) override;
  [[nodiscard]] HRESULT SetJCJobID(BSTR jcJob) override;
  [[nodiscard]] HRESULT IsSuspended(VARIANT_BOOL* suspended) override;

  // ICEMemberTotaller
  [[nodiscard]] HRESULT MemberChanged(IUnknown* member, EnumCETotallerOriginator originator, VARIANT_BOOL newRow) override;

  // ICETotals
  [[nodiscard]] HRESULT GetTotal(EnumCETotalType kind, double* value) override;
  [[nodiscard]] HRESULT GetInitialTotal(EnumCETotalType kind, double* value) override;
  [[nodiscard]] HRESULT Refresh() override;
  [[nodiscard]] HRESULT IncrementTotal(EnumCETotalType kind, double value) override;
  [[nodiscard]] HRESULT SetTotal(EnumCETotalType kind, double value) override;

  // ISupportCloning
  [[nodiscard]] HRESULT Clone(IUnknown** clone) override;

 private:
  // The totals by kind: the kinds of EnumCETotalType in place, any other
  // number a caller gives in a map.  A kind never set is 0.0.
  class Totals {
   public:
    [[nodiscard]] double Get(long kind) const;
    void Set(long kind, double value);
    void Add(long kind, double value);

   private:
    [[nodiscard]] static bool Known(long kind) { return kind >= 0 && kind < CETT_LAST; }
    std::array<double, CETT_LAST> known_{};
    std::map<long, double> other_;
  };

  struct Increment {
    long kind = 0;
    double value = 0.0;
  };
  // What one detail added to the totals when it was last asked: `count`
  // increments from `first` on, in order.
  struct Share {
    IUnknown* member = nullptr;  // identity only: the detail set holds the member
    size_t first = 0;
    size_t count = 0;
  };
  struct KeptShares {
    std::vector<Share> shares;
    std::vector<Increment> increments;
  };

  // `changed` is the one detail to ask again (nullptr: every detail).
  [[nodiscard]] HRESULT Calculate(IUnknown* changed, EnumCETotallerOriginator originator, VARIANT_BOOL newRow);
  [[nodiscard]] HRESULT CalculateDetailTotals(IUnknown* changed);
  [[nodiscard]] HRESULT WalkDetailShares(IUnknown* changed);
  [[nodiscard]] HRESULT AddDetailShare(IUnknown* detail, IUnknown* changed, const KeptShares& previous, size_t& hint);
  [[nodiscard]] HRESULT ReplayDetailShares(IUnknown* changed);
  void AddKeptShare(const Share& share, const std::vector<Increment>& from);
  [[nodiscard]] HRESULT AskDetail(IUnknown* detail);
  [[nodiscard]] std::optional<ULONGLONG> DetailSetVersion() const;
  void ForgetShares();
  [[nodiscard]] HRESULT CalculateAddonTotals();
  std::vector<ICETotalsSink*>::iterator _FindSink(ICETotalsSink* sink);
  double _GetTotal(long kind) const;
  double _GetInitialTotal(long kind);
  void _SetTotal(long kind, double value);
  void _IncrementTotal(long kind, double value);
  void _ReleaseSinks() { sinks_.clear(); }
  void TellSinks(EnumCETotallerOriginator originator, VARIANT_BOOL newRow);
  [[nodiscard]] HRESULT ReportCloneFailure(HRESULT hr, const char* text);

  std::vector<ICETotalsSink*> sinks_;  // no reference held: a sink removes itself before it goes
  LONG changeEventId_ = 0;
  CComBSTR jcJobId_{u""};
  CComPtr<IUnknown> detailContainer_;
  CComPtr<IUnknown> addonContainer_;
  Totals current_;
  Totals initial_;
  bool initialTaken_ = false;
  long suspendCount_ = 0;
  std::vector<Share> shares_;          // the details' shares in set order
  std::vector<Increment> increments_;  // the shares' increments, share after share
  bool sharesKnown_ = false;           // shares_ holds every detail's share of the last calculation
  std::optional<ULONGLONG> sharesVersion_;  // the detail set's version when shares_ were walked
  bool recording_ = false;             // what the detail being asked adds goes to increments_
  bool runningTotalRead_ = false;      // a detail read or set a running total: its share depends on order
};
