// The detail set of a commitment change order
// (ICommitmentCODetailMemoryContainer, dual) with the identities of its class.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "business/shared/ICCOTransactionHandler.h"
#include "com/dispatch.h"
#include "suite/dataaccess/vyValidationFailure.h"

// Forward declarations are enough because these types appear here only as pointer parameters. Code
// that calls through such a pointer needs the full definition.
struct IChangeEventDetail;
struct ICommitmentCODetail;
namespace vyComUtils {
// The declaration has to sit inside vyComUtils; outside it, it would declare a different,
// unrelated type and the signatures below would not match.
struct IStringCollection;
}

// The order of the members is part of the contract, since callers that use the vtable find a
// method by its position. The dispatch ids follow the same order: IsAMemberDirty is 1 and
// FlushLockedChangeRequestDetails is 22. A new member therefore belongs at the end, with the next
// number.
struct ICommitmentCODetailMemoryContainer : IDispatch {
  // VARIANT_BOOL is a short in C++, so the dispatch table adds ResultAs(VT_BOOL) to tell this
  // result from an ordinary integer. HasTransactionDataChanged needs the same.
  virtual HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) = 0;
  virtual HRESULT SetCommitmentCOID(long id) = 0;
  // A VARIANT can carry an IUnknown, so this method and SetParent stay callable through IDispatch.
  // An implementation has to query the pointer for the interface it wants to use.
  virtual HRESULT SetTransactionManager(IUnknown* jobCostManager) = 0;
  // Both arguments have the same type, so a call with old and new swapped still compiles. The same
  // holds for SetVendorInfo.
  virtual HRESULT SetTransactionStatus(EnumCCOTransactionStatusType oldStatus,
                                       EnumCCOTransactionStatusType newStatus) = 0;
  virtual HRESULT SetTransactionDate(DATE date) = 0;
  virtual HRESULT UpdateCommitmentChanges(DATE completionDate) = 0;
  virtual HRESULT GetTransactionStatus(EnumCCOTransactionStatusType* status) = 0;
  virtual HRESULT RefreshTransactionData(VARIANT_BOOL clearOldData) = 0;
  virtual HRESULT SetVendorInfo(BSTR oldVendor, BSTR newVendor) = 0;
  virtual HRESULT PrefillProperty(BSTR property, VARIANT value, VARIANT_BOOL doNotUpdate) = 0;
  virtual HRESULT SetParent(IUnknown* parent) = 0;
  // Vtable only: its place in the order is 12, and the dispatch table leaves that id out instead
  // of renumbering the methods after it.
  virtual HRESULT InitializeNewObject(ICommitmentCODetail* detail, VARIANT_BOOL prefill) = 0;
  virtual HRESULT SetQZJobID(long jobIndex) = 0;
  virtual HRESULT HasTransactionDataChanged(VARIANT_BOOL* changed) = 0;
  // Vtable only, which leaves id 15 unused in the dispatch table. The unavailable collection comes
  // before the available one, and both have the same type.
  virtual HRESULT GetChangeEventDetailAvailability(vyComUtils::IStringCollection* unavailable,
                                                   vyComUtils::IStringCollection* available) = 0;
  virtual HRESULT GetTransactionsSent(long* count) = 0;
  // Vtable only, leaving id 17 unused. The verdict comes back in valid, apart from the HRESULT.
  virtual HRESULT DoDetailSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) = 0;
  virtual HRESULT UpdateJobContactList() = 0;
  // Vtable only, as is FindLockedChangeRequestDetail; ids 19 and 20 are left out for them. This
  // one also hands back a read-only status, which the find does not.
  virtual HRESULT LockChangeRequestDetail(long cedIndex, IChangeEventDetail** ced,
                                          QZChangeManagementObjectReadOnlyStatusEnum* status) = 0;
  virtual HRESULT FindLockedChangeRequestDetail(long cedIndex, IChangeEventDetail** ced) = 0;
  virtual HRESULT RemoveAllChangeRequestLinks() = 0;
  virtual HRESULT FlushLockedChangeRequestDetails() = 0;
};

template <> inline constexpr IID IIDOf<ICommitmentCODetailMemoryContainer> =
    MakeGuid("5AA1FC43-66D4-4BEA-AED7-D9836399E064");
inline constexpr CLSID CLSID_CommitmentCODetailMemoryContainer = MakeGuid("D24452B2-FFE4-4F8C-B86A-32013BB9B1A0");

// Members whose arguments a VARIANT cannot carry (the services' own
// interfaces) are reached through the vtable only.
VY_DISPATCH_TABLE(ICommitmentCODetailMemoryContainer,
    DispMethod<&ICommitmentCODetailMemoryContainer::IsAMemberDirty>("IsAMemberDirty", 1).ResultAs(VT_BOOL),
    DispMethod<&ICommitmentCODetailMemoryContainer::SetCommitmentCOID>("SetCommitmentCOID", 2),
    DispMethod<&ICommitmentCODetailMemoryContainer::SetTransactionManager>("SetTransactionManager", 3),
    DispMethod<&ICommitmentCODetailMemoryContainer::SetTransactionStatus>("SetTransactionStatus", 4),
    DispMethod<&ICommitmentCODetailMemoryContainer::SetTransactionDate>("SetTransactionDate", 5),
    DispMethod<&ICommitmentCODetailMemoryContainer::UpdateCommitmentChanges>("UpdateCommitmentChanges", 6),
    DispMethod<&ICommitmentCODetailMemoryContainer::GetTransactionStatus>("GetTransactionStatus", 7),
    DispMethod<&ICommitmentCODetailMemoryContainer::RefreshTransactionData>("RefreshTransactionData", 8),
    DispMethod<&ICommitmentCODetailMemoryContainer::SetVendorInfo>("SetVendorInfo", 9),
    DispMethod<&ICommitmentCODetailMemoryContainer::PrefillProperty>("PrefillProperty", 10),
    DispMethod<&ICommitmentCODetailMemoryContainer::SetParent>("SetParent", 11),
    DispMethod<&ICommitmentCODetailMemoryContainer::SetQZJobID>("SetQZJobID", 13),
    DispMethod<&ICommitmentCODetailMemoryContainer::HasTransactionDataChanged>("HasTransactionDataChanged", 14)
        .ResultAs(VT_BOOL),
    DispMethod<&ICommitmentCODetailMemoryContainer::GetTransactionsSent>("GetTransactionsSent", 16),
    DispMethod<&ICommitmentCODetailMemoryContainer::UpdateJobContactList>("UpdateJobContactList", 18),
    DispMethod<&ICommitmentCODetailMemoryContainer::RemoveAllChangeRequestLinks>("RemoveAllChangeRequestLinks", 21),
    DispMethod<&ICommitmentCODetailMemoryContainer::FlushLockedChangeRequestDetails>("FlushLockedChangeRequestDetails",
                                                                                     22))
