// What the commitment change order asks of the memory set that holds its
// details (the set's own dual interface), with the set's identity.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "business/shared/ICCOTransactionHandler.h"
#include "com/dispatch.h"
#include "suite/dataaccess/vyValidationFailure.h"

struct ICommitmentCODetail;
struct IChangeEventDetail;
namespace vyComUtils {
struct IStringCollection;
}

struct ICommitmentCODetailMemoryContainer : IDispatch {
  virtual HRESULT IsAMemberDirty(VARIANT_BOOL* dirty) = 0;
  virtual HRESULT SetCommitmentCOID(LONG id) = 0;
  virtual HRESULT SetTransactionManager(IUnknown* jobCostManager) = 0;
  virtual HRESULT SetTransactionStatus(EnumCCOTransactionStatusType oldStatus,
                                       EnumCCOTransactionStatusType newStatus) = 0;
  virtual HRESULT SetTransactionDate(DATE date) = 0;
  virtual HRESULT UpdateCommitmentChanges(DATE completionDate) = 0;
  virtual HRESULT GetTransactionStatus(EnumCCOTransactionStatusType* status) = 0;
  virtual HRESULT RefreshTransactionData(VARIANT_BOOL clearOldData) = 0;
  virtual HRESULT SetVendorInfo(BSTR oldVendor, BSTR newVendor) = 0;
  virtual HRESULT PrefillProperty(BSTR property, VARIANT value, VARIANT_BOOL doNotUpdate) = 0;
  virtual HRESULT SetParent(IUnknown* parent) = 0;
  virtual HRESULT InitializeNewObject(ICommitmentCODetail* detail, VARIANT_BOOL prefill) = 0;
  virtual HRESULT SetQZJobID(LONG jobIndex) = 0;
  virtual HRESULT HasTransactionDataChanged(VARIANT_BOOL* changed) = 0;
  virtual HRESULT GetChangeEventDetailAvailability(vyComUtils::IStringCollection* unavailable,
                                                   vyComUtils::IStringCollection* available) = 0;
  virtual HRESULT GetTransactionsSent(LONG* count) = 0;
  virtual HRESULT DoDetailSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) = 0;
  virtual HRESULT UpdateJobContactList() = 0;
  virtual HRESULT LockChangeRequestDetail(LONG cedIndex, IChangeEventDetail** ced,
                                          QZChangeManagementObjectReadOnlyStatusEnum* status) = 0;
  virtual HRESULT FindLockedChangeRequestDetail(LONG cedIndex, IChangeEventDetail** ced) = 0;
  virtual HRESULT RemoveAllChangeRequestLinks() = 0;
  virtual HRESULT FlushLockedChangeRequestDetails() = 0;
};

template <> inline constexpr IID IIDOf<ICommitmentCODetailMemoryContainer> =
    MakeGuid("5AA1FC43-66D4-4BEA-AED7-D9836399E064");
// The order calls the set through the interface itself.
VY_DISPATCH_TABLE(ICommitmentCODetailMemoryContainer)

namespace vycom::dispatch {
// The set is handed out by name (GetCCODSet) as VT_DISPATCH.
template <>
struct DispType<ICommitmentCODetailMemoryContainer*>
    : InterfaceDispType<ICommitmentCODetailMemoryContainer, VT_DISPATCH> {
  static ICommitmentCODetailMemoryContainer* From(const VARIANT&) { return nullptr; }
  static HRESULT Put(VARIANT* v, ICommitmentCODetailMemoryContainer* value) {
    v->vt = VT_DISPATCH;
    v->pdispVal = value;
    return S_OK;
  }
};
}  // namespace vycom::dispatch
