// The change order's interfaces of Alterwise's type library: IChangeOrder
// (dual) in slot order, its enumerations and the classes' identities.
#pragma once

#include "business/Alterwise_i.h"
#include "business/ChangeManagementDispatch.h"
#include "business/ChangeManagementEnums.h"
#include "business/IChangeEventMemoryContainer.h"
#include "com/dispatch.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace vyComUtils {
// Declares the COM contract of the change order: the interface C++ callers use through the vtable,
// and the dispatch table through which scripts reach most of the same methods by name. A method's
// place in the struct fixes its vtable slot and its number in the table fixes its DISPID, so the
// two have to be kept in step by hand. The enumerations are the values that travel through these
// calls, and the GUIDs let a factory create the classes and ask them for the interfaces.
struct IPairCollection;
}  // namespace vyComUtils

// Numbering starts at 1, so a zeroed variable is none of these states. Callers exchange the plain
// numbers through get_Status and put_Status, so existing values have to stay as they are.
enum QZChangeOrderStatusEnum : long {
  qzcosNOT_ISSUED = 1,
  qzcosPENDING1 = 2,
  qzcosPENDING2 = 3,
  qzcosPENDING3 = 4,
  qzcosAPPROVED = 5,
  qzcosDENIED = 6,
  qzcosVOIDED = 7,
};

// What AddChangeEvent and AddNewChangeEvent made of the change event.
enum AddChangeEventStatusEnum : long {
  // Success is 1, not 0, and the refusals are non-zero too: compare with aceOK instead of testing
  // for true or false.
  aceOK = 1,
  aceALREADY_LINKED = 2,
  aceINVALID_CONTRACT = 3,
  aceLOCK_FAILED = 4,
  aceINCOMPLETE_CO = 5,
};

// Separate from EnumCEEstimateStatusType, which SetChangeEventEstimates takes; C++ does not
// convert one into the other without a cast.
enum QZChangeOrderEstimateType : long {
  qzcoetNOT_SENT = 1,
  qzcoetPENDING = 2,
  qzcoetAPPROVED = 3,
  qzcoetAPPROVED_RO = 4,
};

// The object categories of a change order: one loaded for a list has only
// the limited category.
enum QZChangeOrderObjectCategories : long {
  qzcoocLimitedCOForLists = 1,
};

// The order of the methods is binary contract. IDispatch fills slots 0 to 6, so get_ID is slot 7
// and put_ID slot 8; a method put between them would move put_ID to 9 and make callers built
// earlier call the wrong one. Additions belong at the end.
struct IChangeOrder : IDispatch {
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT put_ID(LONG v) = 0;
  virtual HRESULT get_QZJobID(LONG* v) = 0;
  // Works for a new order; a saved one keeps its job, and the property stays locked even after
  // EnableObjectForWrites.
  virtual HRESULT put_QZJobID(LONG v) = 0;
  // By COM's rule the string handed out belongs to the caller, who frees it; this holds for the
  // other BSTR getters too.
  virtual HRESULT get_Number(BSTR* v) = 0;
  virtual HRESULT put_Number(BSTR v) = 0;
  // Has no put, so the dispatch table lists it with DispGet alone, as it does TotalPrice and
  // JCJobID.
  virtual HRESULT get_NumberSortAs(BSTR* v) = 0;
  virtual HRESULT get_Description(BSTR* v) = 0;
  // On a loaded order this answers E_FAIL until EnableObjectForWrites has made the order writable.
  virtual HRESULT put_Description(BSTR v) = 0;
  // An OLE date: a double counting days from 30 December 1899, with the time as the fraction. 1.5
  // is noon on 31 December 1899.
  virtual HRESULT get_Date(DATE* v) = 0;
  virtual HRESULT put_Date(DATE v) = 0;
  virtual HRESULT get_ScheduleImpact(BSTR* v) = 0;
  virtual HRESULT put_ScheduleImpact(BSTR v) = 0;
  virtual HRESULT get_RevisedCompletionDate(DATE* v) = 0;
  virtual HRESULT put_RevisedCompletionDate(DATE v) = 0;
  virtual HRESULT get_ContractID(BSTR* v) = 0;
  virtual HRESULT put_ContractID(BSTR v) = 0;
  virtual HRESULT get_ContractItem(BSTR* v) = 0;
  virtual HRESULT put_ContractItem(BSTR v) = 0;
  virtual HRESULT get_Status(QZChangeOrderStatusEnum* v) = 0;
  // Also governs posting: a pending order has PostApproved false and locked, and approval unlocks
  // it for a user who has the post right.
  virtual HRESULT put_Status(QZChangeOrderStatusEnum v) = 0;
  virtual HRESULT get_ReleaseToAccounting(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_ReleaseToAccounting(VARIANT_BOOL v) = 0;
  virtual HRESULT get_PostApproved(VARIANT_BOOL* v) = 0;
  // Posting sets ReleaseToAccounting to true and locks it; taking the posting back unlocks it but
  // leaves it true. Without the release right, posting is refused with E_FAIL.
  virtual HRESULT put_PostApproved(VARIANT_BOOL v) = 0;
  virtual HRESULT get_TotalPrice(double* v) = 0;
  virtual HRESULT get_JCJobID(BSTR* v) = 0;
  // Holds XML, not a plain name: the job contact list is filled from this text and from
  // FromContact.
  virtual HRESULT get_ToContact(BSTR* v) = 0;
  virtual HRESULT put_ToContact(BSTR v) = 0;
  virtual HRESULT get_FromContact(BSTR* v) = 0;
  virtual HRESULT put_FromContact(BSTR v) = 0;
  virtual HRESULT GetRemovedChangeEventSet(IChangeEventMemoryContainer** set) = 0;
  virtual HRESULT GetChangeEventSet(IChangeEventMemoryContainer** set) = 0;
  virtual HRESULT RemoveChangeEvent(LONG changeEventId, vyMiddleLayerBusiness::IPersistentObject** removed) = 0;
  // The outcome is in the status as well as in the HRESULT, so a caller has to look at both.
  virtual HRESULT AddChangeEvent(LONG changeEventId, AddChangeEventStatusEnum* status,
                                 vyComUtils::IStringCollection* lockedDetails) = 0;
  // A freshly loaded order answers qzcorosREADONLY_OTHER here, before anyone has tried to lock it.
  virtual HRESULT get_ChangeOrderReadOnlyStatus(QZChangeManagementObjectReadOnlyStatusEnum* v) = 0;
  virtual HRESULT IsContractAvailable(VARIANT_BOOL* available) = 0;
  virtual HRESULT IsContractItemAvailable(VARIANT_BOOL* available) = 0;
  virtual HRESULT CanAddExistingChangeEvents(VARIANT_BOOL* can) = 0;
  virtual HRESULT CanAddNewChangeEvents(VARIANT_BOOL* can) = 0;
  virtual HRESULT ChangeEventsEstimateStatusRange(VARIANT_BOOL* linked, VARIANT_BOOL* notSent,
                                                  VARIANT_BOOL* pending, VARIANT_BOOL* approved) = 0;
  virtual HRESULT SetChangeEventEstimates(EnumCEEstimateStatusType status, DATE sentDate) = 0;
  virtual HRESULT SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) = 0;
  // Succeeds even when another user holds the row; only the status tells whether the order can be
  // edited.
  virtual HRESULT EnableObjectForWrites(QZChangeManagementObjectReadOnlyStatusEnum* status) = 0;
  virtual HRESULT RefreshProperties() = 0;
  virtual HRESULT LockDownQZJobID() = 0;
  virtual HRESULT UpdateJobContactList() = 0;
  // For a caller that already has the job's list open; UpdateJobContactList opens it first and
  // then comes here.
  virtual HRESULT AddContactsToJobContactCollection(IUnknown* job) = 0;
  virtual HRESULT UpdateTotal() = 0;
  virtual HRESULT get_Notes(BSTR* v) = 0;
  virtual HRESULT put_Notes(BSTR v) = 0;
  virtual HRESULT get_FileLinks(vyComUtils::IStringCollection** v) = 0;
  virtual HRESULT put_FileLinks(vyComUtils::IStringCollection* v) = 0;
  virtual HRESULT GetChangeEventPrefills(vyComUtils::IPairCollection** prefills) = 0;
  virtual HRESULT AddNewChangeEvent(vyMiddleLayerBusiness::IPersistentObject* changeEvent,
                                    AddChangeEventStatusEnum* status) = 0;
  virtual HRESULT GetIncompleteChangeEvents(vyComUtils::IStringCollection* incomplete, VARIANT_BOOL* anyValid) = 0;
  virtual HRESULT CanEditChangeEvents(VARIANT_BOOL* can) = 0;
  virtual HRESULT GetUnsentEstimates(vyComUtils::IStringCollection* unsent) = 0;
  virtual HRESULT CanPostApproved(VARIANT_BOOL* can) = 0;
  virtual HRESULT CanReleaseToAccounting(VARIANT_BOOL* can) = 0;
  virtual HRESULT GetWasPostApprovedAtLastSave(VARIANT_BOOL* was) = 0;
  virtual HRESULT ContractInUseForApprovedCO(VARIANT_BOOL* inUse) = 0;
};

// The container of change orders adds nothing of its own to the framework's set.
struct IChangeOrderContainer : IDispatch {};

// Keyed by type, so code that creates or queries objects can write IIDOf<IChangeOrder> and cannot
// pair an interface with the wrong IID.
template <> inline constexpr IID IIDOf<IChangeOrder> = MakeGuid("1A0E58C6-6507-4ABE-9323-11C3F9AA79ED");
template <> inline constexpr IID IIDOf<IChangeOrderContainer> = MakeGuid("788A2F6C-4AC7-4E8F-BE4B-C9C13599BC21");
// Names the class to create, where the IIDs above name the interface asked of it; CreateObject
// takes one of each.
inline constexpr CLSID CLSID_ChangeOrder = MakeGuid("132960A8-F454-4695-B59C-6FBB2D8ED8A8");
inline constexpr CLSID CLSID_ChangeOrderContainer = MakeGuid("A2135B64-5DA2-43B1-9C2E-2A37028A0530");

namespace vycom::dispatch {
// Gives the dispatch templates a VARIANT form for the enumerations declared here that appear in
// the table's methods.
template <> struct DispType<QZChangeOrderStatusEnum> : EnumDispType<QZChangeOrderStatusEnum> {};
template <> struct DispType<AddChangeEventStatusEnum> : EnumDispType<AddChangeEventStatusEnum> {};
}  // namespace vycom::dispatch

// Members whose arguments have no VARIANT form are reached through the
// vtable only; the sets are handed in and out again by reference.
#define CO_DISP_PROPERTY(Name, id) DispGet<&IChangeOrder::get_##Name>(#Name, id), DispPut<&IChangeOrder::put_##Name>(#Name, id)
// DATE is only another name for double, so the type alone cannot tell a date from TotalPrice;
// ResultAs marks the result as a date for scripts.
#define CO_DISP_DATE(Name, id) \
  DispGet<&IChangeOrder::get_##Name>(#Name, id).ResultAs(VT_DATE), DispPut<&IChangeOrder::put_##Name>(#Name, id)
// VARIANT_BOOL is a short underneath; without the mark a script could receive the number -1
// instead of True.
#define CO_DISP_FLAG(Name, id) \
  DispGet<&IChangeOrder::get_##Name>(#Name, id).ResultAs(VT_BOOL), DispPut<&IChangeOrder::put_##Name>(#Name, id)
#define CO_DISP_QUESTION(Name, id) DispMethod<&IChangeOrder::Name>(#Name, id).ResultAs(VT_BOOL)
// Ids follow the interface's order, a get and its put sharing one. The gaps at 27, 37, 38, 40 and
// 42 are the places of vtable-only methods: ChangeEventsEstimateStatusRange stands between
// CanAddNewChangeEvents, 26, and SetChangeEventEstimates, 28. Closing a gap would renumber what
// follows and break clients that bound by number.
VY_DISPATCH_TABLE(IChangeOrder,
                  CO_DISP_PROPERTY(ID, 1), CO_DISP_PROPERTY(QZJobID, 2), CO_DISP_PROPERTY(Number, 3),
                  DispGet<&IChangeOrder::get_NumberSortAs>("NumberSortAs", 4), CO_DISP_PROPERTY(Description, 5),
                  CO_DISP_DATE(Date, 6), CO_DISP_PROPERTY(ScheduleImpact, 7), CO_DISP_DATE(RevisedCompletionDate, 8),
                  CO_DISP_PROPERTY(ContractID, 9), CO_DISP_PROPERTY(ContractItem, 10), CO_DISP_PROPERTY(Status, 11),
                  CO_DISP_FLAG(ReleaseToAccounting, 12), CO_DISP_FLAG(PostApproved, 13),
                  DispGet<&IChangeOrder::get_TotalPrice>("TotalPrice", 14),
                  DispGet<&IChangeOrder::get_JCJobID>("JCJobID", 15), CO_DISP_PROPERTY(ToContact, 16),
                  CO_DISP_PROPERTY(FromContact, 17),
                  DispMethodInOut<&IChangeOrder::GetRemovedChangeEventSet, false>("GetRemovedChangeEventSet", 18),
                  DispMethodInOut<&IChangeOrder::GetChangeEventSet, false>("GetChangeEventSet", 19),
                  DispMethod<&IChangeOrder::RemoveChangeEvent>("RemoveChangeEvent", 20),
                  DispMethod<&IChangeOrder::AddChangeEvent>("AddChangeEvent", 21),
                  DispGet<&IChangeOrder::get_ChangeOrderReadOnlyStatus>("ChangeOrderReadOnlyStatus", 22),
                  CO_DISP_QUESTION(IsContractAvailable, 23), CO_DISP_QUESTION(IsContractItemAvailable, 24),
                  CO_DISP_QUESTION(CanAddExistingChangeEvents, 25), CO_DISP_QUESTION(CanAddNewChangeEvents, 26),
                  DispMethod<&IChangeOrder::SetChangeEventEstimates>("SetChangeEventEstimates", 28),
                  DispMethod<&IChangeOrder::SetTransactionManagers>("SetTransactionManagers", 29),
                  DispMethod<&IChangeOrder::EnableObjectForWrites>("EnableObjectForWrites", 30),
                  DispMethod<&IChangeOrder::RefreshProperties>("RefreshProperties", 31),
                  DispMethod<&IChangeOrder::LockDownQZJobID>("LockDownQZJobID", 32),
                  DispMethod<&IChangeOrder::UpdateJobContactList>("UpdateJobContactList", 33),
                  DispMethod<&IChangeOrder::AddContactsToJobContactCollection>("AddContactsToJobContactCollection", 34),
                  DispMethod<&IChangeOrder::UpdateTotal>("UpdateTotal", 35), CO_DISP_PROPERTY(Notes, 36),
                  DispMethod<&IChangeOrder::AddNewChangeEvent>("AddNewChangeEvent", 39),
                  CO_DISP_QUESTION(CanEditChangeEvents, 41), CO_DISP_QUESTION(CanPostApproved, 43),
                  CO_DISP_QUESTION(CanReleaseToAccounting, 44), CO_DISP_QUESTION(GetWasPostApprovedAtLastSave, 45),
                  CO_DISP_QUESTION(ContractInUseForApprovedCO, 46))
#undef CO_DISP_PROPERTY
#undef CO_DISP_DATE
#undef CO_DISP_FLAG
#undef CO_DISP_QUESTION
VY_DISPATCH_TABLE(IChangeOrderContainer)
