// The change-event totaller's interfaces: ICETotaller (recalculation,
// listeners, suspension), ICETotals (the running and initial totals by kind
// that the members read and write while they compute) and ICETotalsSink
// (told after each recalculation), with the class's identity.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "com/dispatch.h"
#include "dataaccess/reporttotals/ReportTotalKinds.h"

struct IChangeEventDetailAccess;

// Who caused a recalculation; the totaller only passes it on to its sinks.
enum EnumCETotallerOriginator : long {
  CETO_OTHER = 1,
  CETO_CHANGEEVENTDETAIL = 2,
  CETO_ADDON = 3,
};

struct ICETotals : IUnknown {
  // 0.0 for a kind that was never set.
  virtual HRESULT GetTotal(EnumCETotalType kind, double* value) = 0;
  // The total as it stood when the change event was loaded or last saved.
  virtual HRESULT GetInitialTotal(EnumCETotalType kind, double* value) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT IncrementTotal(EnumCETotalType kind, double value) = 0;
  virtual HRESULT SetTotal(EnumCETotalType kind, double value) = 0;
};

struct ICETotalsSink : IUnknown {
  virtual HRESULT OnTotalsChange(ICETotals* totals, EnumCETotallerOriginator originator, VARIANT_BOOL newRow) = 0;
};

struct ICETotaller : IDispatch {
  virtual HRESULT CalculateTotals(EnumCETotallerOriginator originator, VARIANT_BOOL newRow) = 0;
  virtual HRESULT SetContainerAccess(IChangeEventDetailAccess* access) = 0;
  virtual HRESULT AddSink(ICETotalsSink* sink) = 0;
  virtual HRESULT RemoveSink(ICETotalsSink* sink) = 0;
  virtual HRESULT SetChangeEventID(LONG id) = 0;
  virtual HRESULT ReleaseContainers() = 0;
  virtual HRESULT UpdateInitialTotals() = 0;
  virtual HRESULT Suspend(VARIANT_BOOL suspend) = 0;
  virtual HRESULT SetJCJobID(BSTR jcJob) = 0;
  virtual HRESULT IsSuspended(VARIANT_BOOL* suspended) = 0;
};

// Recalculation after one member of the detail set changed or joined it: the
// other details' shares are taken as they stood at the last calculation, so
// that a change to one line costs one line's work.  A totaller without it is
// asked for a whole CalculateTotals instead.
struct ICEMemberTotaller : IUnknown {
  virtual HRESULT MemberChanged(IUnknown* member, EnumCETotallerOriginator originator, VARIANT_BOOL newRow) = 0;
};

template <> inline constexpr IID IIDOf<ICETotaller> = MakeGuid("691F4E28-71FD-4CA2-AE83-8DC154874FA5");
template <> inline constexpr IID IIDOf<ICETotals> = MakeGuid("E741CBE4-A00B-4EE8-8051-1D9AC76BBA4C");
template <> inline constexpr IID IIDOf<ICETotalsSink> = MakeGuid("6CAC4E26-0B35-4807-906A-983BFBA624CC");
template <> inline constexpr IID IIDOf<ICEMemberTotaller> = MakeGuid("C4A4D823-6E3A-44F4-8745-117FBF7D56A2");
inline constexpr CLSID CLSID_CETotaller = MakeGuid("7EFC16C5-6374-4AA4-A4C7-BECEF42E4A8C");

// Recalculates after `member` changed: only that member when the totaller
// keeps the others' shares, else every member.
inline HRESULT RecalculateAfterMemberChange(ICETotaller* totaller, IUnknown* member, EnumCETotallerOriginator originator,
                                            VARIANT_BOOL newRow) {
  ICEMemberTotaller* byMember = nullptr;
  if (SUCCEEDED(totaller->QueryInterface(IIDOf<ICEMemberTotaller>, reinterpret_cast<void**>(&byMember))) && byMember) {
    const HRESULT hr = byMember->MemberChanged(member, originator, newRow);
    byMember->Release();
    return hr;
  }
  return totaller->CalculateTotals(originator, newRow);
}

namespace vycom::dispatch {
template <> struct DispType<EnumCETotallerOriginator> : EnumDispType<EnumCETotallerOriginator> {};
template <> struct DispType<EnumCETotalType> : EnumDispType<EnumCETotalType> {};
// A member's UpdateTotals may be called by name with the totals as VT_UNKNOWN:
// the argument is the totals interface of the object the VARIANT holds (the
// VARIANT keeps the object alive for the call).
template <>
struct DispType<ICETotals*> : InterfaceDispType<ICETotals, VT_UNKNOWN> {
  static ICETotals* From(const VARIANT& v) {
    ICETotals* totals = nullptr;
    if (v.punkVal && SUCCEEDED(v.punkVal->QueryInterface(IIDOf<ICETotals>, reinterpret_cast<void**>(&totals))))
      totals->Release();
    return totals;
  }
  static HRESULT Put(VARIANT* v, ICETotals* value) {
    v->vt = VT_UNKNOWN;
    v->punkVal = value;
    return S_OK;
  }
};
}  // namespace vycom::dispatch

// The methods that take an interface are called through the interface itself.
VY_DISPATCH_TABLE(ICETotaller,
                  DispMethod<&ICETotaller::CalculateTotals>("CalculateTotals", 1),
                  DispMethod<&ICETotaller::SetChangeEventID>("SetChangeEventID", 5),
                  DispMethod<&ICETotaller::ReleaseContainers>("ReleaseContainers", 6),
                  DispMethod<&ICETotaller::UpdateInitialTotals>("UpdateInitialTotals", 7),
                  DispMethod<&ICETotaller::Suspend>("Suspend", 8),
                  DispMethod<&ICETotaller::SetJCJobID>("SetJCJobID", 9),
                  DispMethod<&ICETotaller::IsSuspended>("IsSuspended", 10).ResultAs(VT_BOOL))
