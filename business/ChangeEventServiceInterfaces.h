// The shared services that a change event and its detail set call: the
// totaller and its totals, the transaction handler, the add-on set and the
// add-on, and the report totals.  Only the members the change event and its
// detail set use are declared, in the form the services publish them; the
// services themselves live with the add-ons and transactions.
#pragma once

#include "com/dispatch.h"
#include "suite/dataaccess/vyValidationFailure.h"

struct IChangeEvent;
struct IChangeEventDetailAccess;

// Who asked the totaller to recalculate.
enum EnumCETotallerOriginator : long {
  CETO_OTHER = 1,
  CETO_CHANGEEVENTDETAIL = 2,
  CETO_ADDON = 3,
};

struct ICETotals : IUnknown {};

struct ICETotalsSink : IUnknown {
  virtual HRESULT OnTotalsChange(ICETotals* totals, EnumCETotallerOriginator originator, VARIANT_BOOL newRow) = 0;
};

struct ICETotaller : IDispatch {
  virtual HRESULT CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) = 0;
  virtual HRESULT Suspend(VARIANT_BOOL suspend) = 0;
  virtual HRESULT IsSuspended(VARIANT_BOOL* suspended) = 0;
  virtual HRESULT SetContainerAccess(IChangeEventDetailAccess* access) = 0;
  virtual HRESULT ReleaseContainers() = 0;
  virtual HRESULT AddSink(ICETotalsSink* sink) = 0;
  virtual HRESULT RemoveSink(ICETotalsSink* sink) = 0;
  virtual HRESULT SetChangeEventID(long id) = 0;
  virtual HRESULT SetJCJobID(BSTR job) = 0;
  virtual HRESULT UpdateInitialTotals() = 0;
};

struct ICETransactionHandler : IDispatch {
  virtual HRESULT DeleteEstimateTransactions(long itemId) = 0;
  virtual HRESULT DeleteRevenueTransactions(long itemId) = 0;
};

struct IAddon : IDispatch {
  virtual HRESULT PopulateTransactionMap(long purpose) = 0;
};

struct IAddonMemoryContainer : IDispatch {
  virtual HRESULT SetTotaller(ICETotaller* totaller) = 0;
  virtual HRESULT SetCEID(long id) = 0;
  virtual HRESULT SetJobBillingMethod(long method) = 0;
  virtual HRESULT SetCEStatus(long status) = 0;
  virtual HRESULT SetSharedObject(IUnknown* shared) = 0;
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) = 0;
  virtual HRESULT SetAddonsDirty(VARIANT_BOOL dirty) = 0;
  virtual HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) = 0;
  virtual HRESULT GetTransactionHandler(ICETransactionHandler** handler) = 0;
  virtual HRESULT Clone(ICETotaller* totaller, IUnknown** clone) = 0;
};

struct IReportTotals : IDispatch {
  virtual HRESULT UpdateReportTotals(IChangeEvent* event) = 0;
  virtual HRESULT DeleteChangeEventTotal(long changeEventId) = 0;
};

template <> inline constexpr IID IIDOf<ICETotals> = MakeGuid("E741CBE4-A00B-4EE8-8051-1D9AC76BBA4C");
template <> inline constexpr IID IIDOf<ICETotalsSink> = MakeGuid("6CAC4E26-0B35-4807-906A-983BFBA624CC");
template <> inline constexpr IID IIDOf<ICETotaller> = MakeGuid("691F4E28-71FD-4CA2-AE83-8DC154874FA5");
template <> inline constexpr IID IIDOf<ICETransactionHandler> = MakeGuid("ED2D368D-44B9-4D20-AFAF-A213B68037E6");
template <> inline constexpr IID IIDOf<IAddon> = MakeGuid("806140DB-1A09-4826-A92C-538F37FC20F7");
template <> inline constexpr IID IIDOf<IAddonMemoryContainer> = MakeGuid("382661E1-DCDF-44F3-9908-D6F77ACE0123");
template <> inline constexpr IID IIDOf<IReportTotals> = MakeGuid("BB6E97B4-0355-4747-A412-393465BA339B");

inline constexpr CLSID CLSID_CETotaller = MakeGuid("7EFC16C5-6374-4AA4-A4C7-BECEF42E4A8C");
inline constexpr CLSID CLSID_CETransactionHandler = MakeGuid("EA4315A8-5D07-4406-8481-CBA75F38D277");
inline constexpr CLSID CLSID_AddonMemoryContainer = MakeGuid("B98A7F65-86A1-4595-AAD6-9643CC7771A6");
inline constexpr char kReportTotalsProgId[] = "Brackwater.ChangeManagement.ReportTotals";

// A totaller held still for the life of the scope (none is allowed); the
// suspension is counted, so nested scopes give back the earlier state.
class CSuspendedTotaller {
 public:
  explicit CSuspendedTotaller(ICETotaller* totaller) : totaller_(totaller) {
    if (totaller_) {
      totaller_->AddRef();
      (void)totaller_->Suspend(VARIANT_TRUE);
    }
  }
  ~CSuspendedTotaller() {
    if (totaller_) {
      (void)totaller_->Suspend(VARIANT_FALSE);
      totaller_->Release();
    }
  }
  CSuspendedTotaller(const CSuspendedTotaller&) = delete;
  CSuspendedTotaller& operator=(const CSuspendedTotaller&) = delete;

 private:
  ICETotaller* totaller_;
};

// A commitment change-order detail that a change-event detail is linked to,
// and the set in which the change event's detail set locks them.
struct ICommitmentCODetail : IDispatch {
  virtual HRESULT get_ID(LONG* id) = 0;
  virtual HRESULT put_ChangeOrderID(LONG id) = 0;
};

template <> inline constexpr IID IIDOf<ICommitmentCODetail> = MakeGuid("89B1E8C4-5C9E-41DA-9DF8-8741EB26017E");
inline constexpr CLSID CLSID_LightCommitmentCODetailMemoryContainer = MakeGuid("9C94231D-8160-4A6B-8C88-4B26003464B4");
inline constexpr IID IID_ILightCommitmentCODetailMemoryContainer = MakeGuid("6A2B75A9-E09C-4394-9253-70F19ABB37F4");
