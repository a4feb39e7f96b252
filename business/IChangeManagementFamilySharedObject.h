// The family shared object's interface of Alterwise's type library: the
// numbers that the change events edited with one change order reserve,
// release and are offered.
#pragma once

#include "business/ChangeManagementDispatch.h"
#include "business/IChangeEvent.h"
#include "com/dispatch.h"

// What the family knows of one change-event number.
enum QZCEReservedStatus : long {
  // Numbering starts at 1, so a zeroed variable matches none of the states.
  qzcersUNKNOWN = 1,
  qzcersRESERVED_FOR_ANOTHER_CE = 2,
  qzcersRESERVED_FOR_THIS_CE = 3,
  qzcersRELEASED = 4,
};

namespace vycom::dispatch {
// Gives the enum an automation type, which the table entry for IsCENumberReserved needs for its
// status argument; it has to be visible before that table is expanded.
template <> struct DispType<QZCEReservedStatus> : EnumDispType<QZCEReservedStatus> {};
}  // namespace vycom::dispatch

// Vtable order and dispatch ids 1 to 9 run in step here: a new method belongs at the end with the
// next id, or existing clients reach the wrong one.
struct IChangeManagementFamilySharedObject : IDispatch {
  virtual HRESULT IsCENumberPrefillInitialized(VARIANT_BOOL* initialized) = 0;
  virtual HRESULT InitializeCENumberMaxLength(LONG maxLength) = 0;
  // By COM convention the caller owns the returned BSTR and frees it with SysFreeString.
  virtual HRESULT GetNextCENumberPrefill(BSTR* next) = 0;
  virtual HRESULT ReserveCENumber(BSTR number, LONG id) = 0;
  virtual HRESULT ReleaseCENumber(BSTR number, LONG id) = 0;
  // The answer depends on the id as well as the number: the enum separates a number held for the
  // change event asked about from one held for another.
  virtual HRESULT IsCENumberReserved(BSTR number, LONG id, QZCEReservedStatus* status) = 0;
  virtual HRESULT RemoveCENumber(BSTR number, LONG id) = 0;
  virtual HRESULT SetBaselineCENumber(BSTR number, LONG changeEventId) = 0;
  virtual HRESULT IsThisCENumberTheBaseline(BSTR number, LONG changeEventId, VARIANT_BOOL* baseline) = 0;
};

template <> inline constexpr IID IIDOf<IChangeManagementFamilySharedObject> = IID_IChangeManagementFamilySharedObject;

VY_DISPATCH_TABLE(IChangeManagementFamilySharedObject,
    DispMethod<&IChangeManagementFamilySharedObject::IsCENumberPrefillInitialized>("IsCENumberPrefillInitialized", 1)
        .ResultAs(VT_BOOL),
    DispMethod<&IChangeManagementFamilySharedObject::InitializeCENumberMaxLength>("InitializeCENumberMaxLength", 2),
    DispMethod<&IChangeManagementFamilySharedObject::GetNextCENumberPrefill>("GetNextCENumberPrefill", 3),
    DispMethod<&IChangeManagementFamilySharedObject::ReserveCENumber>("ReserveCENumber", 4),
    DispMethod<&IChangeManagementFamilySharedObject::ReleaseCENumber>("ReleaseCENumber", 5),
    DispMethod<&IChangeManagementFamilySharedObject::IsCENumberReserved>("IsCENumberReserved", 6),
    DispMethod<&IChangeManagementFamilySharedObject::RemoveCENumber>("RemoveCENumber", 7),
    DispMethod<&IChangeManagementFamilySharedObject::SetBaselineCENumber>("SetBaselineCENumber", 8),
    DispMethod<&IChangeManagementFamilySharedObject::IsThisCENumberTheBaseline>("IsThisCENumberTheBaseline", 9)
        .ResultAs(VT_BOOL))

inline constexpr CLSID CLSID_ChangeManagementFamilySharedObject = MakeGuid("071D6681-B760-47E3-B2D5-CDF7A1505061");
