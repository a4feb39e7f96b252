// The change events of one change order (IChangeEventMemoryContainer, dual)
// with the identity of its class.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "com/dispatch.h"
#include "suite/dataaccess/vyValidationFailure.h"

struct IChangeEvent;
namespace vyMiddleLayerBusiness {
struct IPersistentObject;
}

// Compiled clients call these methods by vtable slot, so their order is part of the binary
// contract: inserting or moving one shifts the slots after it. RemoveChangeEventFromSet,
// DoChangeEventSetIsValidTest and InitializeNewObject have no entry in the table below, which
// therefore offers late-bound callers no id for them.
struct IChangeEventMemoryContainer : IDispatch {
  virtual HRESULT DownfillChangeEventsStatusFromChangeOrder(EnumCEStatusType status, long changeOrderId) = 0;
  virtual HRESULT RemoveAllChangeEventsFromChangeOrder() = 0;
  virtual HRESULT PrefillAllChangeEventsContractItem(BSTR contractItem, VARIANT_BOOL onlyIfBlank) = 0;
  // By COM convention the interface pointer handed back in removed carries a reference that the
  // caller releases.
  virtual HRESULT RemoveChangeEventFromSet(long changeEventId, vyMiddleLayerBusiness::IPersistentObject** removed) = 0;
  virtual HRESULT MakeObjectsWriteable() = 0;
  virtual HRESULT SetTransactionManagers(IUnknown* jobCost, IUnknown* contracts) = 0;
  // An automation DATE is a double counting days from 30 December 1899, with the time as the
  // fraction: 2.5 is noon on 1 January 1900.
  virtual HRESULT ProposeRevenueSendDate(DATE date) = 0;
  virtual HRESULT ProposeEstimateSendDate(DATE date) = 0;
  // VARIANT_BOOL is a plain short to the compiler, so this method and the two other flag queries
  // in the table are marked ResultAs(VT_BOOL); the C++ type alone cannot tell a flag from a
  // number.
  virtual HRESULT Validated(VARIANT_BOOL* validated) = 0;
  virtual HRESULT DoChangeEventSetIsValidTest(IValidationFailure** failure, VARIANT_BOOL* valid) = 0;
  virtual HRESULT SetSharedObject(IUnknown* shared) = 0;
  virtual HRESULT InitializeNewObject(IChangeEvent* event) = 0;
  virtual HRESULT ChangeAllChangeEventsChangeOrderNumber(BSTR number) = 0;
  virtual HRESULT PrefillChangeEventsApprovedDate(DATE changeOrderDate) = 0;
  virtual HRESULT WereAnyEstimatesSent(VARIANT_BOOL* sent) = 0;
  virtual HRESULT AreChangeEventsLocked(VARIANT_BOOL* locked) = 0;
  virtual HRESULT FlushLockedCommitmentCOs() = 0;
};

// Ties the interface type to its IID at compile time, so templates can find it from the type
// alone. The value must stay equal to the one that existing clients ask for.
template <> inline constexpr IID IIDOf<IChangeEventMemoryContainer> = MakeGuid("8CDA92A8-B19B-47A8-8C50-0FE736B39663");

inline constexpr CLSID CLSID_ChangeEventMemoryContainer = MakeGuid("7FCA7BB6-7C67-432F-8741-8DC50BE378F6");

// There is no dispatch id 4.
VY_DISPATCH_TABLE(IChangeEventMemoryContainer,
    DispMethod<&IChangeEventMemoryContainer::DownfillChangeEventsStatusFromChangeOrder>("DownfillChangeEventsStatusFromChangeOrder", 1),
    DispMethod<&IChangeEventMemoryContainer::RemoveAllChangeEventsFromChangeOrder>("RemoveAllChangeEventsFromChangeOrder", 2),
    DispMethod<&IChangeEventMemoryContainer::PrefillAllChangeEventsContractItem>("PrefillAllChangeEventsContractItem", 3),
    DispMethod<&IChangeEventMemoryContainer::MakeObjectsWriteable>("MakeObjectsWriteable", 6),
    DispMethod<&IChangeEventMemoryContainer::SetTransactionManagers>("SetTransactionManagers", 7),
    DispMethod<&IChangeEventMemoryContainer::ProposeRevenueSendDate>("ProposeRevenueSendDate", 8),
    DispMethod<&IChangeEventMemoryContainer::ProposeEstimateSendDate>("ProposeEstimateSendDate", 9),
    DispMethod<&IChangeEventMemoryContainer::Validated>("Validated", 10).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventMemoryContainer::SetSharedObject>("SetSharedObject", 12),
    DispMethod<&IChangeEventMemoryContainer::ChangeAllChangeEventsChangeOrderNumber>("ChangeAllChangeEventsChangeOrderNumber", 14),
    DispMethod<&IChangeEventMemoryContainer::PrefillChangeEventsApprovedDate>("PrefillChangeEventsApprovedDate", 15),
    DispMethod<&IChangeEventMemoryContainer::WereAnyEstimatesSent>("WereAnyEstimatesSent", 16).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventMemoryContainer::AreChangeEventsLocked>("AreChangeEventsLocked", 17).ResultAs(VT_BOOL),
    DispMethod<&IChangeEventMemoryContainer::FlushLockedCommitmentCOs>("FlushLockedCommitmentCOs", 18))
