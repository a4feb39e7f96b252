// The detail set of a change event (ICEDetailMemoryContainer, dual) with
// the identities of its class.
#pragma once

#include "business/ChangeEventServiceInterfaces.h"
#include "business/ChangeManagementDispatch.h"
#include "com/dispatch.h"
#include "suite/dataaccess/vyValidationFailure.h"

// Describes the set of details that belongs to one change event, as a COM interface that C++
// callers use through the vtable and late-bound callers by name. The owner gives the set its
// totaller, its change event's id and the shared object; the set then answers for its details as a
// whole, with totals, prefilling, validation and dirty state. It also locks commitment
// change-order details, finds those already locked and flushes them. The dispatch table must agree
// with the declarations in names and signatures.
struct IChangeEventDetail;
struct ICommitmentCODetail;

// How GetChangeEventDetails would pick details (not offered by the set).
enum EnumGetCEDMode : long {
  // The only mode defined, so no working choice can be passed to GetChangeEventDetails.
  GETCEDMODE_UNKNOWN = 0,
};

// The order of the methods is the binary layout that callers are compiled against, so none may be
// moved or inserted. A DISPID here equals the method's position: GetTotalEstimate is second and
// has 2, while SetTotaller, the eighth, is not in the table and leaves 8 unused.
struct ICEDetailMemoryContainer : IDispatch {
  virtual HRESULT GetChangeEventDetails(EnumGetCEDMode mode, BSTR filter, ICEDetailMemoryContainer** details) = 0;
  virtual HRESULT GetTotalEstimate(double* total) = 0;
  virtual HRESULT GetTotalPrice(double* total) = 0;
  virtual HRESULT IsEstimatePrefillable(VARIANT_BOOL* prefillable) = 0;
  virtual HRESULT PrefillEstimate() = 0;
  virtual HRESULT PrefillAllChangeEventsContractItem(VARIANT_BOOL onlyIfBlank) = 0;
  virtual HRESULT SetDetailsReadOnly(VARIANT_BOOL readOnly) = 0;
  virtual HRESULT SetTotaller(ICETotaller* totaller) = 0;
  virtual HRESULT GetTransactionHandler(ICETransactionHandler** handler) = 0;
  virtual HRESULT SetCEID(long id) = 0;
  // The VARIANT carries any type, so the signature does not guarantee that the value suits the
  // named property.
  virtual HRESULT PrefillProperty(BSTR name, VARIANT value, VARIANT_BOOL doNotUpdate) = 0;
  virtual HRESULT ChangeEventContractChanged() = 0;
  virtual HRESULT InitializeNewObject(IChangeEventDetail* detail) = 0;
  virtual HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) = 0;
  // The copy comes back as IUnknown, so the caller must query it for ICEDetailMemoryContainer
  // before using it as a set, and release both references.
  virtual HRESULT Clone(ICETotaller* totaller, IUnknown** clone) = 0;
  virtual HRESULT Validated(VARIANT_BOOL* validated) = 0;
  virtual HRESULT SetSharedObject(IUnknown* shared) = 0;
  virtual HRESULT SetDetailsDirty(VARIANT_BOOL dirty) = 0;
  virtual HRESULT DoDetailSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) = 0;
  virtual HRESULT CalculateTotals() = 0;
  // Read the status by name: its values start at 1, so even qzcorosNOT_READONLY is nonzero and a
  // plain truth test cannot tell success from refusal.
  virtual HRESULT LockCommitmentCODetail(long id, ICommitmentCODetail** detail,
                                         QZChangeManagementObjectReadOnlyStatusEnum* status) = 0;
  // Has no status argument, unlike LockCommitmentCODetail, so it cannot say why a detail could not
  // be locked.
  virtual HRESULT FindLockedCommitmentCODetail(long id, ICommitmentCODetail** detail) = 0;
  virtual HRESULT RemoveAllCommitmentCOLinks() = 0;
  virtual HRESULT SetChangeOrderLink(long changeOrderId) = 0;
  virtual HRESULT FlushLockedCommitmentCODetails() = 0;
};

// The same GUID is repeated as IID_ICEDetailMemoryContainer in IChangeEvent.h; the two must stay
// equal, or queries through one would miss the other.
template <> inline constexpr IID IIDOf<ICEDetailMemoryContainer> = MakeGuid("34B3D33F-82BE-4CE2-B351-335DFAD3C783");

inline constexpr CLSID CLSID_CEDetailMemoryContainer = MakeGuid("FCBAD2AA-0BE7-4DB3-85B5-9D28DA336865");

// Members whose arguments a VARIANT cannot carry (the services' own
// interfaces) are reached through the vtable only.
VY_DISPATCH_TABLE(ICEDetailMemoryContainer,
    DispMethod<&ICEDetailMemoryContainer::GetTotalEstimate>("GetTotalEstimate", 2),
    DispMethod<&ICEDetailMemoryContainer::GetTotalPrice>("GetTotalPrice", 3),
    DispMethod<&ICEDetailMemoryContainer::IsEstimatePrefillable>("IsEstimatePrefillable", 4).ResultAs(VT_BOOL),
    DispMethod<&ICEDetailMemoryContainer::PrefillEstimate>("PrefillEstimate", 5),
    DispMethod<&ICEDetailMemoryContainer::PrefillAllChangeEventsContractItem>("PrefillAllChangeEventsContractItem", 6),
    DispMethod<&ICEDetailMemoryContainer::SetDetailsReadOnly>("SetDetailsReadOnly", 7),
    DispMethod<&ICEDetailMemoryContainer::SetCEID>("SetCEID", 10),
    DispMethod<&ICEDetailMemoryContainer::PrefillProperty>("PrefillProperty", 11),
    DispMethod<&ICEDetailMemoryContainer::ChangeEventContractChanged>("ChangeEventContractChanged", 12),
    DispMethod<&ICEDetailMemoryContainer::IsAMemberDirty>("IsAMemberDirty", 14).ResultAs(VT_BOOL),
    DispMethod<&ICEDetailMemoryContainer::Validated>("Validated", 16).ResultAs(VT_BOOL),
    DispMethod<&ICEDetailMemoryContainer::SetSharedObject>("SetSharedObject", 17),
    DispMethod<&ICEDetailMemoryContainer::SetDetailsDirty>("SetDetailsDirty", 18),
    DispMethod<&ICEDetailMemoryContainer::CalculateTotals>("CalculateTotals", 20),
    DispMethod<&ICEDetailMemoryContainer::RemoveAllCommitmentCOLinks>("RemoveAllCommitmentCOLinks", 23),
    DispMethod<&ICEDetailMemoryContainer::SetChangeOrderLink>("SetChangeOrderLink", 24),
    DispMethod<&ICEDetailMemoryContainer::FlushLockedCommitmentCODetails>("FlushLockedCommitmentCODetails", 25))
