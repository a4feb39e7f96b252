// What the mappers offer: ICCODPrefiller, the prefill records of new
// commitment change-order details (pair collections of detail property
// names and values, in a fixed order), and the mappers' own interfaces
// that take commitment items or change-event details.
#pragma once

#include "com/dispatch.h"

struct IChangeEventDetail;
namespace vyComUtils {
struct IPairCollection;
}

struct ICCODPrefiller : IDispatch {
  virtual HRESULT GetCount(long* count) = 0;
  virtual HRESULT GetCCODPrefill(long index, vyComUtils::IPairCollection** prefills) = 0;
};

struct ICItoCCODMapper : IDispatch {
  virtual HRESULT AddCommitmentItem(BSTR commitmentId, short itemNumber) = 0;
  // The values of the pairs of `itemNumbers`, in index order.
  virtual HRESULT AddCommitmentItems(BSTR commitmentId, vyComUtils::IPairCollection* itemNumbers) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT AddMemoryCommitmentItem(IUnknown* item) = 0;
};

struct ICEDtoCCODMapper : IDispatch {
  virtual HRESULT Clear() = 0;
  virtual HRESULT SetObjectFactory(IUnknown* objectFactory) = 0;
  virtual HRESULT AddChangeEventDetail(IChangeEventDetail* detail) = 0;
};

template <> inline constexpr IID IIDOf<ICCODPrefiller> = MakeGuid("132CEEA0-3D90-4B08-A52A-ADEF62C7B8E0");
template <> inline constexpr IID IIDOf<ICItoCCODMapper> = MakeGuid("30341AE4-67C3-46C2-BBAF-1E0A27406287");
template <> inline constexpr IID IIDOf<ICEDtoCCODMapper> = MakeGuid("BF8093A2-8666-40FD-B4BF-6B49AA0E167D");
inline constexpr CLSID CLSID_CItoCCODMapper = MakeGuid("7EE061A4-6325-4AD4-A7BD-155E8957E843");
inline constexpr CLSID CLSID_CEDtoCCODMapper = MakeGuid("3A5DFC13-CB16-4984-8334-B654882802D9");

VY_DISPATCH_TABLE(ICCODPrefiller, DispMethod<&ICCODPrefiller::GetCount>("GetCount", 1))
VY_DISPATCH_TABLE(ICItoCCODMapper,
                  DispMethod<&ICItoCCODMapper::AddCommitmentItem>("AddCommitmentItem", 1),
                  DispMethod<&ICItoCCODMapper::Clear>("Clear", 3),
                  DispMethod<&ICItoCCODMapper::AddMemoryCommitmentItem>("AddMemoryCommitmentItem", 4))
VY_DISPATCH_TABLE(ICEDtoCCODMapper, DispMethod<&ICEDtoCCODMapper::Clear>("Clear", 1),
                  DispMethod<&ICEDtoCCODMapper::SetObjectFactory>("SetObjectFactory", 2))
