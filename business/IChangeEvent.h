// The change event's interfaces of Alterwise's type library: IChangeEvent
// (dual) and IChangeEventDetailAccess (by which the totaller reaches the
// event's sets), with the class's identity.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "com/dispatch.h"
#include "suite/dataaccess/vyValidationFailure.h"

// Sets out the COM contract of a change event in two interfaces. IChangeEvent carries its
// properties and operations and can be called through the vtable or, for the members in the
// dispatch table, by name. IChangeEventDetailAccess is vtable-only and gives the totaller the
// event's detail and add-on sets, along with a way to report that the details have gained or lost
// data. Results come back through pointer arguments while the HRESULT tells whether the call
// worked, so a caller checks the HRESULT before reading them. A change to a signature must be
// carried into the table.
struct ICETotals;
struct ICETotalsSink;
// A forward declaration is enough for the pointers used here and keeps this header free of the
// set's own header. Code that calls through such a pointer has to include the full definition.
struct ICEDetailMemoryContainer;
struct IAddonMemoryContainer;
namespace vyComUtils {
// Declared inside its namespace, as a declaration outside it would name a different type from the
// one in the signatures below.
struct IStringCollection;
}

// The order of the methods is the vtable layout, so moving or inserting one would make callers
// compiled earlier land on the wrong method. Properties come as a get_ and put_ pair, which take
// two vtable slots but share one DISPID in the table.
struct IChangeEvent : IDispatch {
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT put_ID(LONG v) = 0;
  virtual HRESULT get_Sequence(LONG* v) = 0;
  virtual HRESULT put_Sequence(LONG v) = 0;
  // By the COM rules for strings, a BSTR handed out belongs to the caller, who frees it with
  // SysFreeString, while one passed to a put_ method stays the caller's. A null BSTR means the
  // same as an empty string.
  virtual HRESULT get_FormType(BSTR* v) = 0;
  virtual HRESULT put_FormType(BSTR v) = 0;
  virtual HRESULT get_QZJobID(LONG* v) = 0;
  virtual HRESULT put_QZJobID(LONG v) = 0;
  virtual HRESULT get_Number(BSTR* v) = 0;
  virtual HRESULT put_Number(BSTR v) = 0;
  virtual HRESULT get_Description(BSTR* v) = 0;
  virtual HRESULT put_Description(BSTR v) = 0;
  // A DATE is a double that counts days from 30 December 1899, with the time of day as the
  // fraction: 1.5 is noon on 31 December 1899. Zero is therefore a real date, not a missing one,
  // as far as the type can tell.
  virtual HRESULT get_Date(DATE* v) = 0;
  virtual HRESULT put_Date(DATE v) = 0;
  // A LONG cannot hold a null, so the absence of a change order can only be expressed by an agreed
  // number; the type itself marks none.
  virtual HRESULT get_ChangeOrderID(LONG* v) = 0;
  virtual HRESULT put_ChangeOrderID(LONG v) = 0;
  virtual HRESULT get_ToContact(BSTR* v) = 0;
  virtual HRESULT put_ToContact(BSTR v) = 0;
  virtual HRESULT get_Source(BSTR* v) = 0;
  virtual HRESULT put_Source(BSTR v) = 0;
  virtual HRESULT get_SourceNumber(BSTR* v) = 0;
  virtual HRESULT put_SourceNumber(BSTR v) = 0;
  virtual HRESULT get_RFIID(LONG* v) = 0;
  virtual HRESULT put_RFIID(LONG v) = 0;
  virtual HRESULT get_ScheduleImpact(BSTR* v) = 0;
  virtual HRESULT put_ScheduleImpact(BSTR v) = 0;
  virtual HRESULT get_Scope(BSTR* v) = 0;
  virtual HRESULT put_Scope(BSTR v) = 0;
  virtual HRESULT get_FromContact(BSTR* v) = 0;
  virtual HRESULT put_FromContact(BSTR v) = 0;
  // When the value arrives in a VARIANT, EnumDispType::From casts it without a range check. A
  // late-bound caller can thus pass 42, although the last status is CES_VOIDED with 9, so the
  // signature does not protect an implementation from unknown values.
  virtual HRESULT get_Status(EnumCEStatusType* v) = 0;
  virtual HRESULT put_Status(EnumCEStatusType v) = 0;
  virtual HRESULT get_ResponseDueDate(DATE* v) = 0;
  virtual HRESULT put_ResponseDueDate(DATE v) = 0;
  virtual HRESULT get_StartedOnDate(DATE* v) = 0;
  virtual HRESULT put_StartedOnDate(DATE v) = 0;
  virtual HRESULT get_Reason(BSTR* v) = 0;
  virtual HRESULT put_Reason(BSTR v) = 0;
  // VARIANT_TRUE is -1, not 1, so compare with VARIANT_FALSE instead of testing for equality with
  // 1 or with the C++ true.
  virtual HRESULT get_Internal(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_Internal(VARIANT_BOOL v) = 0;
  virtual HRESULT get_Contract(BSTR* v) = 0;
  virtual HRESULT put_Contract(BSTR v) = 0;
  virtual HRESULT get_ContractItem(BSTR* v) = 0;
  virtual HRESULT put_ContractItem(BSTR v) = 0;
  virtual HRESULT get_Extra(BSTR* v) = 0;
  virtual HRESULT put_Extra(BSTR v) = 0;
  virtual HRESULT get_SpecSection(BSTR* v) = 0;
  virtual HRESULT put_SpecSection(BSTR v) = 0;
  virtual HRESULT get_WorkOrder(BSTR* v) = 0;
  virtual HRESULT put_WorkOrder(BSTR v) = 0;
  virtual HRESULT get_MiscCheckBox(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_MiscCheckBox(VARIANT_BOOL v) = 0;
  virtual HRESULT get_MiscDate(DATE* v) = 0;
  virtual HRESULT put_MiscDate(DATE v) = 0;
  virtual HRESULT get_MiscList(BSTR* v) = 0;
  virtual HRESULT put_MiscList(BSTR v) = 0;
  // Has its own enumeration, whose numbers do not line up with those of Status: 3 is CEES_APPROVED
  // here but CES_PENDING_2 there. A cast from one to the other compiles and gives a wrong status.
  virtual HRESULT get_ActualEstimateStatus(EnumCEEstimateStatusType* v) = 0;
  virtual HRESULT put_ActualEstimateStatus(EnumCEEstimateStatusType v) = 0;
  virtual HRESULT get_ActualEstimateSentDate(DATE* v) = 0;
  virtual HRESULT put_ActualEstimateSentDate(DATE v) = 0;
  // Tied to DetailHasDataChanged on the other interface, which reports whether the details hold
  // data and so whether this property may be written.
  virtual HRESULT get_PricingMethod(EnumCEPricingMethodType* v) = 0;
  virtual HRESULT put_PricingMethod(EnumCEPricingMethodType v) = 0;
  // Totals are binary doubles, so sums of cents may be off in the last digits: 0.1 + 0.2 does not
  // equal 0.3 exactly. Compare amounts with a tolerance or after rounding.
  virtual HRESULT get_TotalEstimate(double* v) = 0;
  virtual HRESULT put_TotalEstimate(double v) = 0;
  virtual HRESULT get_TotalPrice(double* v) = 0;
  virtual HRESULT put_TotalPrice(double v) = 0;
  virtual HRESULT get_MiscAmount(double* v) = 0;
  virtual HRESULT put_MiscAmount(double v) = 0;
  virtual HRESULT get_MiscContact(BSTR* v) = 0;
  virtual HRESULT put_MiscContact(BSTR v) = 0;
  virtual HRESULT PrefillEstimate() = 0;
  // Gives back two results, a number and a VARIANT of warnings. Warnings can accompany a
  // successful HRESULT, so a caller that looks only at the HRESULT would lose them. The caller
  // initialises the VARIANT beforehand and clears it afterwards, as it may own a string or an
  // array.
  virtual HRESULT SendEstimateTransactions(LONG* sent, VARIANT* warnings) = 0;
  virtual HRESULT SendRevenueTransactions(LONG* sent, VARIANT* warnings) = 0;
  virtual HRESULT RemoveFromChangeOrder() = 0;
  // The answer is in the flag, not in the HRESULT: S_OK with VARIANT_TRUE and S_OK with
  // VARIANT_FALSE are both successful calls, so testing SUCCEEDED alone does not answer the
  // question.
  virtual HRESULT AreAnyEstimatesMissing(VARIANT_BOOL* missing) = 0;
  virtual HRESULT AreAllDetailEstimatesMissing(VARIANT_BOOL* missing) = 0;
  virtual HRESULT UpdateTotals() = 0;
  // Set and read by two plain methods instead of a property, so a script calls SetRestricted and
  // GetRestricted by name and cannot assign to a Restricted member. The two also have separate
  // DISPIDs, 50 and 51.
  virtual HRESULT SetRestricted(EnumRestrictedModeType mode) = 0;
  virtual HRESULT GetRestricted(EnumRestrictedModeType* mode) = 0;
  virtual HRESULT Initialize() = 0;
  virtual HRESULT get_JCJobID(BSTR* v) = 0;
  virtual HRESULT put_JCJobID(BSTR v) = 0;
  virtual HRESULT get_ActualRevenueSentDate(DATE* v) = 0;
  virtual HRESULT put_ActualRevenueSentDate(DATE v) = 0;
  // Not in the dispatch table, so late-bound callers cannot reach it; DISPID 55 is left unused
  // between 54 and 56. If a failure object is returned, the caller owns a reference to it and must
  // release it.
  virtual HRESULT IsChangeEventComplete(IValidationFailure** failure, VARIANT_BOOL* complete) = 0;
  virtual HRESULT get_InitiatedByContact(BSTR* v) = 0;
  virtual HRESULT put_InitiatedByContact(BSTR v) = 0;
  virtual HRESULT get_ApprovalGivenByContact(BSTR* v) = 0;
  virtual HRESULT put_ApprovalGivenByContact(BSTR v) = 0;
  virtual HRESULT get_Notes(BSTR* v) = 0;
  virtual HRESULT put_Notes(BSTR v) = 0;
  // The one property pair that is missing from the dispatch table, because it passes a custom
  // interface pointer. The getter's caller releases the collection it receives.
  virtual HRESULT get_FileLinks(vyComUtils::IStringCollection** v) = 0;
  virtual HRESULT put_FileLinks(vyComUtils::IStringCollection* v) = 0;
  // Pair each call with RemoveTotalSink for the same pointer before the sink goes away. Both are
  // vtable-only, since ICETotalsSink is not a type that the table's VARIANTs carry.
  virtual HRESULT AddTotalSink(ICETotalsSink* sink) = 0;
  virtual HRESULT RemoveTotalSink(ICETotalsSink* sink) = 0;
  // The id comes first and the status second, the reverse of DownfillStatusFromChangeOrder. For
  // change order 12 and CES_PENDING_1, the calls are AddToChangeOrder(12, 2) and
  // DownfillStatusFromChangeOrder(2, 12) to a script. Both arguments travel as VT_I4, so swapped
  // values raise no type error there.
  virtual HRESULT AddToChangeOrder(LONG changeOrderId, EnumCEStatusType status) = 0;
  // Both arguments are plain IUnknown, so the compiler accepts them in the wrong order and the
  // receiver has to query each for the interface it needs. This is also why the method can stand
  // in the dispatch table.
  virtual HRESULT SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) = 0;
  // Hands out the ICETotals interface, which has no place in the dispatch table, so DISPID 65 is
  // unused. The caller releases the pointer.
  virtual HRESULT GetTotals(ICETotals** totals) = 0;
  virtual HRESULT GetInitialChangeOrderID(LONG* id) = 0;
  virtual HRESULT PopulateTransactions(EnumTransactionPopuateFor purpose) = 0;
  // One method both suspends and resumes. A caller that passes VARIANT_TRUE has to pass
  // VARIANT_FALSE on its error paths too, or totaling stays suspended. The totaller counts its
  // suspensions, so such calls must balance instead of merely ending on VARIANT_FALSE.
  virtual HRESULT SuspendTotaling(VARIANT_BOOL suspend) = 0;
  virtual HRESULT IsRevenueComplete(IValidationFailure** failure, VARIANT_BOOL* complete) = 0;
  virtual HRESULT CanEditPostApproved(VARIANT_BOOL* allowed) = 0;
  virtual HRESULT LockDownQZJobID() = 0;
  virtual HRESULT IsContractAvailable(VARIANT_BOOL* available) = 0;
  // The outcome is in the status, whose values start at 1. Compare with qzcorosNOT_READONLY (1); a
  // refusal such as qzcorosREADONLY_RECORD_IN_USE (3) is just as nonzero, so a truth test would
  // take it for success.
  virtual HRESULT EnableObjectForWrites(VARIANT_BOOL lock, QZChangeManagementObjectReadOnlyStatusEnum* status) = 0;
  virtual HRESULT RefreshProperties() = 0;
  virtual HRESULT AddContactsToJobContactCollection(IUnknown* job) = 0;
  virtual HRESULT UpdateJobContactList() = 0;
  virtual HRESULT CanAutoPrefillChangeEvent(VARIANT_BOOL* can) = 0;
  // Takes the property by name at run time, so renaming a property breaks its callers without a
  // compile error. The VARIANT's type must be looked at before its value is read.
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT get_MiscText(BSTR* v) = 0;
  virtual HRESULT put_MiscText(BSTR v) = 0;
  virtual HRESULT PrefillContract(BSTR contract) = 0;
  virtual HRESULT DoesPrefillDataExist(VARIANT_BOOL* price, VARIANT_BOOL* cost) = 0;
  virtual HRESULT get_CcContacts(BSTR* v) = 0;
  virtual HRESULT put_CcContacts(BSTR v) = 0;
  // The second argument is a VARIANT, not a VARIANT_BOOL, so its type is not fixed by the
  // signature. The receiver must check vt before reading a flag from it, since a caller may pass a
  // boolean, an integer or an empty value.
  virtual HRESULT ProposeRevenueSendDate(DATE date, VARIANT persist) = 0;
  virtual HRESULT ProposeEstimateSendDate(DATE date, VARIANT persist) = 0;
  virtual HRESULT ProposeEstimateStatus(EnumCEEstimateStatusType status) = 0;
  // Estimate and revenue are answered separately in one call, so neither flag may be taken as a
  // verdict on both.
  virtual HRESULT HasTransactionDataChanged(VARIANT_BOOL* estimate, VARIANT_BOOL* revenue) = 0;
  // The detail set has a method of the same name and signature, so an event and its set can be
  // given the same object. Passing it to one interface does not by itself pass it to the other.
  virtual HRESULT SetSharedObject(IUnknown* shared) = 0;
  virtual HRESULT get_ChangeOrderNumber(BSTR* v) = 0;
  virtual HRESULT put_ChangeOrderNumber(BSTR v) = 0;
  virtual HRESULT ObjectAddedToMemorySet() = 0;
  virtual HRESULT DoRestrictedModeUpdate() = 0;
  virtual HRESULT AfterRemovalFromSet() = 0;
  virtual HRESULT RecordCurrentCENumber() = 0;
  virtual HRESULT ReserveCurrentCENumber() = 0;
  virtual HRESULT get_NumberSortAs(BSTR* v) = 0;
  virtual HRESULT put_NumberSortAs(BSTR v) = 0;
  virtual HRESULT ResetPrefilledNumber() = 0;
  virtual HRESULT get_ProceedOrApprovalDate(DATE* v) = 0;
  virtual HRESULT put_ProceedOrApprovalDate(DATE v) = 0;
  // Here the status precedes the id. C++ rejects a plain integer in the first place, as a number
  // does not convert to an enumeration by itself, but it accepts a status in the second, because
  // an unscoped enumeration does convert to LONG.
  virtual HRESULT DownfillStatusFromChangeOrder(EnumCEStatusType status, LONG changeOrderId) = 0;
  // Whether the sets are locked is reported in the flag, so a refused lock can come back with a
  // successful HRESULT. Check both before changing the contained sets.
  virtual HRESULT RelockContainedSets(VARIANT_BOOL* locked) = 0;
  virtual HRESULT get_EstimateTransactionsSent(LONG* v) = 0;
  virtual HRESULT put_EstimateTransactionsSent(LONG v) = 0;
  // Works on the id passed in, not necessarily on the event's own ChangeOrderID, so a caller can
  // ask about a change order before the event is added to it.
  virtual HRESULT GetChangeOrderDate(LONG changeOrderId, DATE* date) = 0;
  // Uses the same enumeration as Status, unlike ActualEstimateStatus. Approval is spread over
  // three values here (5 to 7) but is the single value 3 for the estimate, so code shared by both
  // must not compare raw numbers.
  virtual HRESULT get_ActualRevenueStatus(EnumCEStatusType* v) = 0;
  virtual HRESULT put_ActualRevenueStatus(EnumCEStatusType v) = 0;
  virtual HRESULT AreChildrenLocked(VARIANT_BOOL* locked) = 0;
  // The collection is a single pointer, so the caller supplies it and keeps its own reference;
  // only the flag is an out argument. Being a custom interface, it also keeps this method out of
  // the dispatch table, where 103 is unused.
  virtual HRESULT LockAllLinkedCCODs(VARIANT_BOOL* locked, vyComUtils::IStringCollection* numbers) = 0;
  virtual HRESULT get_EstimatePath(BSTR* v) = 0;
  virtual HRESULT put_EstimatePath(BSTR v) = 0;
};

// How the totaller reaches a change event's sets (no dispatch).
struct IChangeEventDetailAccess : IUnknown {
  // By the COM rules, the caller owns a reference to the returned set and must release it. The
  // totaller keeping such a reference while the event keeps the totaller would form a cycle, which
  // is the kind that ReleaseContainers on ICETotaller lets go of.
  virtual HRESULT GetDetailContainer(ICEDetailMemoryContainer** details) = 0;
  // Handed out apart from the details, so a total that covers the whole event has to visit both
  // sets.
  virtual HRESULT GetAddonContainer(IAddonMemoryContainer** addons) = 0;
  // The pricing method is read-only while the details hold data.
  virtual HRESULT DetailHasDataChanged(VARIANT_BOOL hasData) = 0;
};

// Lets templates find the IID from the interface type. The GUID is the interface's identity for
// compiled clients, so an incompatible change to the methods calls for a new interface with a new
// IID, not an edit under this one.
template <> inline constexpr IID IIDOf<IChangeEvent> = MakeGuid("9FB7BDFF-25C0-4E03-AA5E-C9273576EBD0");
template <> inline constexpr IID IIDOf<IChangeEventDetailAccess> = MakeGuid("B3DBD802-C2A2-4259-867E-CE937F612928");

// Maps names to DISPIDs for late binding. Clients may store the numbers, so a used one must not be
// changed or given to another member; gaps such as 37 stay. ResultAs is needed where the C++ type
// hides the meaning: VARIANT_BOOL is a short and DATE a double, so without it Internal would
// arrive as an integer and Date as a plain number. Enumerations travel as VT_I4. Members with
// custom interface arguments are left out and need the vtable.
VY_DISPATCH_TABLE(IChangeEvent,
    DispGet<&IChangeEvent::get_ID>("ID", 1),
    DispPut<&IChangeEvent::put_ID>("ID", 1),
    DispGet<&IChangeEvent::get_Sequence>("Sequence", 2),
    DispPut<&IChangeEvent::put_Sequence>("Sequence", 2),
    DispGet<&IChangeEvent::get_FormType>("FormType", 3),
    DispPut<&IChangeEvent::put_FormType>("FormType", 3),
    DispGet<&IChangeEvent::get_QZJobID>("QZJobID", 4),
    DispPut<&IChangeEvent::put_QZJobID>("QZJobID", 4),
    DispGet<&IChangeEvent::get_Number>("Number", 5),
    DispPut<&IChangeEvent::put_Number>("Number", 5),
    DispGet<&IChangeEvent::get_Description>("Description", 6),
    DispPut<&IChangeEvent::put_Description>("Description", 6),
    DispGet<&IChangeEvent::get_Date>("Date", 7).ResultAs(VT_DATE),
    DispPut<&IChangeEvent::put_Date>("Date", 7),
    DispGet<&IChangeEvent::get_ChangeOrderID>("ChangeOrderID", 8),
    DispPut<&IChangeEvent::put_ChangeOrderID>("ChangeOrderID", 8),
    DispGet<&IChangeEvent::get_ToContact>("ToContact", 9),
    DispPut<&IChangeEvent::put_ToContact>("ToContact", 9),
    DispGet<&IChangeEvent::get_Source>("Source", 10),
    DispPut<&IChangeEvent::put_Source>("Source", 10),
    DispGet<&IChangeEvent::get_SourceNumber>("SourceNumber", 11),
    DispPut<&IChangeEvent::put_SourceNumber>("SourceNumber", 11),
    DispGet<&IChangeEvent::get_RFIID>("RFIID", 12),
    DispPut<&IChangeEvent::put_RFIID>("RFIID", 12),
    DispGet<&IChangeEvent::get_ScheduleImpact>("ScheduleImpact", 13),
    DispPut<&IChangeEvent::put_ScheduleImpact>("ScheduleImpact", 13),
    DispGet<&IChangeEvent::get_Scope>("Scope", 14),
    DispPut<&IChangeEvent::put_Scope>("Scope", 14),
    DispGet<&IChangeEvent::get_FromContact>("FromContact", 15),
    DispPut<&IChangeEvent::put_FromContact>("FromContact", 15),
    DispGet<&IChangeEvent::get_Status>("Status", 16),
    DispPut<&IChangeEvent::put_Status>("Status", 16),
    DispGet<&IChangeEvent::get_ResponseDueDate>("ResponseDueDate", 17).ResultAs(VT_DATE),
    DispPut<&IChangeEvent::put_ResponseDueDate>("ResponseDueDate", 17),
    DispGet<&IChangeEvent::get_StartedOnDate>("StartedOnDate", 18).ResultAs(VT_DATE),
    DispPut<&IChangeEvent::put_StartedOnDate>("StartedOnDate", 18),
    DispGet<&IChangeEvent::get_Reason>("Reason", 19),
    DispPut<&IChangeEvent::put_Reason>("Reason", 19),
    DispGet<&IChangeEvent::get_Internal>("Internal", 20).ResultAs(VT_BOOL),
    DispPut<&IChangeEvent::put_Internal>("Internal", 20),
    DispGet<&IChangeEvent::get_Contract>("Contract", 21),
    DispPut<&IChangeEvent::put_Contract>("Contract", 21),
    DispGet<&IChangeEvent::get_ContractItem>("ContractItem", 22),
    DispPut<&IChangeEvent::put_ContractItem>("ContractItem", 22),
    DispGet<&IChangeEvent::get_Extra>("Extra", 23),
    DispPut<&IChangeEvent::put_Extra>("Extra", 23),
    DispGet<&IChangeEvent::get_SpecSection>("SpecSection", 24),
    DispPut<&IChangeEvent::put_SpecSection>("SpecSection", 24),
    DispGet<&IChangeEvent::get_WorkOrder>("WorkOrder", 25),
    DispPut<&IChangeEvent::put_WorkOrder>("WorkOrder", 25),
    DispGet<&IChangeEvent::get_MiscCheckBox>("MiscCheckBox", 26).ResultAs(VT_BOOL),
    DispPut<&IChangeEvent::put_MiscCheckBox>("MiscCheckBox", 26),
    DispGet<&IChangeEvent::get_MiscDate>("MiscDate", 27).ResultAs(VT_DATE),
    DispPut<&IChangeEvent::put_MiscDate>("MiscDate", 27),
    DispGet<&IChangeEvent::get_MiscList>("MiscList", 28),
    DispPut<&IChangeEvent::put_MiscList>("MiscList", 28),
    DispGet<&IChangeEvent::get_ActualEstimateStatus>("ActualEstimateStatus", 29),
    DispPut<&IChangeEvent::put_ActualEstimateStatus>("ActualEstimateStatus", 29),
    DispGet<&IChangeEvent::get_ActualEstimateSentDate>("ActualEstimateSentDate", 30).ResultAs(VT_DATE),
    DispPut<&IChangeEvent::put_ActualEstimateSentDate>("ActualEstimateSentDate", 30),
    DispGet<&IChangeEvent::get_PricingMethod>("PricingMethod", 31),
    DispPut<&IChangeEvent::put_PricingMethod>("PricingMethod", 31),
    DispGet<&IChangeEvent::get_TotalEstimate>("TotalEstimate", 32),
    DispPut<&IChangeEvent::put_TotalEstimate>("TotalEstimate", 32),
    DispGet<&IChangeEvent::get_TotalPrice>("TotalPrice", 33),
    DispPut<&IChangeEvent::put_TotalPrice>("TotalPrice", 33),
    DispGet<&IChangeEvent::get_MiscAmount>("MiscAmount", 34),
    DispPut<&IChangeEvent::put_MiscAmount>("MiscAmount", 34),
    DispGet<&IChangeEvent::get_MiscContact>("MiscContact", 35),
    DispPut<&IChangeEvent::put_MiscContact>("MiscContact", 35),
    DispMethod<&IChangeEvent::PrefillEstimate>("PrefillEstimate", 36),
    DispMethod<&IChangeEvent::SendEstimateTransactions>("SendEstimateTransactions", 38),
    DispMethod<&IChangeEvent::SendRevenueTransactions>("SendRevenueTransactions", 39),
    DispMethod<&IChangeEvent::RemoveFromChangeOrder>("RemoveFromChangeOrder", 40),
    DispMethod<&IChangeEvent::AreAnyEstimatesMissing>("AreAnyEstimatesMissing", 44).ResultAs(VT_BOOL),
    DispMethod<&IChangeEvent::AreAllDetailEstimatesMissing>("AreAllDetailEstimatesMissing", 45).ResultAs(VT_BOOL),
    DispMethod<&IChangeEvent::UpdateTotals>("UpdateTotals", 49),
    DispMethod<&IChangeEvent::SetRestricted>("SetRestricted", 50),
    DispMethod<&IChangeEvent::GetRestricted>("GetRestricted", 51),
    DispMethod<&IChangeEvent::Initialize>("Initialize", 52),
    DispGet<&IChangeEvent::get_JCJobID>("JCJobID", 53),
    DispPut<&IChangeEvent::put_JCJobID>("JCJobID", 53),
    DispGet<&IChangeEvent::get_ActualRevenueSentDate>("ActualRevenueSentDate", 54).ResultAs(VT_DATE),
    DispPut<&IChangeEvent::put_ActualRevenueSentDate>("ActualRevenueSentDate", 54),
    DispGet<&IChangeEvent::get_InitiatedByContact>("InitiatedByContact", 56),
    DispPut<&IChangeEvent::put_InitiatedByContact>("InitiatedByContact", 56),
    DispGet<&IChangeEvent::get_ApprovalGivenByContact>("ApprovalGivenByContact", 57),
    DispPut<&IChangeEvent::put_ApprovalGivenByContact>("ApprovalGivenByContact", 57),
    DispGet<&IChangeEvent::get_Notes>("Notes", 58),
    DispPut<&IChangeEvent::put_Notes>("Notes", 58),
    DispMethod<&IChangeEvent::AddToChangeOrder>("AddToChangeOrder", 62),
    DispMethod<&IChangeEvent::SetTransactionManagers>("SetTransactionManagers", 64),
    DispMethod<&IChangeEvent::GetInitialChangeOrderID>("GetInitialChangeOrderID", 66),
    DispMethod<&IChangeEvent::PopulateTransactions>("PopulateTransactions", 67),
    DispMethod<&IChangeEvent::SuspendTotaling>("SuspendTotaling", 68),
    DispMethod<&IChangeEvent::CanEditPostApproved>("CanEditPostApproved", 70).ResultAs(VT_BOOL),
    DispMethod<&IChangeEvent::LockDownQZJobID>("LockDownQZJobID", 71),
    DispMethod<&IChangeEvent::IsContractAvailable>("IsContractAvailable", 72).ResultAs(VT_BOOL),
    DispMethod<&IChangeEvent::EnableObjectForWrites>("EnableObjectForWrites", 73),
    DispMethod<&IChangeEvent::RefreshProperties>("RefreshProperties", 74),
    DispMethod<&IChangeEvent::AddContactsToJobContactCollection>("AddContactsToJobContactCollection", 75),
    DispMethod<&IChangeEvent::UpdateJobContactList>("UpdateJobContactList", 76),
    DispMethod<&IChangeEvent::CanAutoPrefillChangeEvent>("CanAutoPrefillChangeEvent", 77).ResultAs(VT_BOOL),
    DispGet<&IChangeEvent::get_MiscText>("MiscText", 79),
    DispPut<&IChangeEvent::put_MiscText>("MiscText", 79),
    DispMethod<&IChangeEvent::PrefillContract>("PrefillContract", 80),
    DispGet<&IChangeEvent::get_CcContacts>("CcContacts", 82),
    DispPut<&IChangeEvent::put_CcContacts>("CcContacts", 82),
    DispMethod<&IChangeEvent::ProposeRevenueSendDate>("ProposeRevenueSendDate", 83),
    DispMethod<&IChangeEvent::ProposeEstimateSendDate>("ProposeEstimateSendDate", 84),
    DispMethod<&IChangeEvent::ProposeEstimateStatus>("ProposeEstimateStatus", 85),
    DispMethod<&IChangeEvent::HasTransactionDataChanged>("HasTransactionDataChanged", 86),
    DispMethod<&IChangeEvent::SetSharedObject>("SetSharedObject", 87),
    DispGet<&IChangeEvent::get_ChangeOrderNumber>("ChangeOrderNumber", 88),
    DispPut<&IChangeEvent::put_ChangeOrderNumber>("ChangeOrderNumber", 88),
    DispMethod<&IChangeEvent::ObjectAddedToMemorySet>("ObjectAddedToMemorySet", 89),
    DispMethod<&IChangeEvent::DoRestrictedModeUpdate>("DoRestrictedModeUpdate", 90),
    DispMethod<&IChangeEvent::AfterRemovalFromSet>("AfterRemovalFromSet", 91),
    DispMethod<&IChangeEvent::RecordCurrentCENumber>("RecordCurrentCENumber", 92),
    DispMethod<&IChangeEvent::ReserveCurrentCENumber>("ReserveCurrentCENumber", 93),
    DispGet<&IChangeEvent::get_NumberSortAs>("NumberSortAs", 94),
    DispPut<&IChangeEvent::put_NumberSortAs>("NumberSortAs", 94),
    DispMethod<&IChangeEvent::ResetPrefilledNumber>("ResetPrefilledNumber", 95),
    DispGet<&IChangeEvent::get_ProceedOrApprovalDate>("ProceedOrApprovalDate", 96).ResultAs(VT_DATE),
    DispPut<&IChangeEvent::put_ProceedOrApprovalDate>("ProceedOrApprovalDate", 96),
    DispMethod<&IChangeEvent::DownfillStatusFromChangeOrder>("DownfillStatusFromChangeOrder", 97),
    DispMethod<&IChangeEvent::RelockContainedSets>("RelockContainedSets", 98).ResultAs(VT_BOOL),
    DispGet<&IChangeEvent::get_EstimateTransactionsSent>("EstimateTransactionsSent", 99),
    DispPut<&IChangeEvent::put_EstimateTransactionsSent>("EstimateTransactionsSent", 99),
    DispMethod<&IChangeEvent::GetChangeOrderDate>("GetChangeOrderDate", 100).ResultAs(VT_DATE),
    DispGet<&IChangeEvent::get_ActualRevenueStatus>("ActualRevenueStatus", 101),
    DispPut<&IChangeEvent::put_ActualRevenueStatus>("ActualRevenueStatus", 101),
    DispMethod<&IChangeEvent::AreChildrenLocked>("AreChildrenLocked", 102).ResultAs(VT_BOOL),
    DispGet<&IChangeEvent::get_EstimatePath>("EstimatePath", 104),
    DispPut<&IChangeEvent::put_EstimatePath>("EstimatePath", 104))

inline constexpr CLSID CLSID_ChangeEvent = MakeGuid("3B9152E7-DBE2-4A9F-A0F6-C06A6AA3FC60");

// The saved change events as a set: the container adds nothing of its own to
// the framework's sets.
struct IChangeEventContainer : IDispatch {};
// The interface is empty but still needs its own IID, which lets a client ask for this kind of set
// instead of for IDispatch in general.
template <> inline constexpr IID IIDOf<IChangeEventContainer> = MakeGuid("D0FBA80F-3512-4E87-A5FD-4A607703BC8E");
// Identifies the class, while the GUID above identifies the interface. Creating an object takes
// both, and they are not interchangeable although their C++ types are alike.
inline constexpr CLSID CLSID_ChangeEventContainer = MakeGuid("F9C044B9-5946-4511-B0D0-AEAC7D5025AE");
// The table has no entries, so it offers no names of its own to late-bound callers.
VY_DISPATCH_TABLE(IChangeEventContainer)

// The interface of the family shared object that numbers the change events
// of one change order.
// The change event's detail and add-on sets.
inline constexpr IID IID_ICEDetailMemoryContainer = MakeGuid("34B3D33F-82BE-4CE2-B351-335DFAD3C783");
// A named constant beside the forward-declared interface lets code query for the add-on set
// without its full definition.
inline constexpr IID IID_IAddonMemoryContainer = MakeGuid("382661E1-DCDF-44F3-9908-D6F77ACE0123");
// Only the identity is given here, with no methods, so this header alone is enough to query for
// the interface but not to call it.
inline constexpr IID IID_IChangeManagementFamilySharedObject = MakeGuid("6B118FAD-8FF0-4CE1-ABAA-5023DEB770EA");
