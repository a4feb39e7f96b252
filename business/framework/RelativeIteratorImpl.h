// The container's two ways to an iterator by place rather than by key:
// IRelativeIteratorFind (the first row at or after a key) and
// IRelativeIteratorPosition (a row's place as a fraction of the rows).  Both
// work on the container's one cursor and make the iterator with the
// container's CreateNewIterator.
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/MethodGuard.h"
#include "business/framework/ObjectFromInterface.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyComErrorImpl.h"
#include "vyDataAccess.h"

template <class T>
class IRelativeIteratorFindImpl : public CDualInterface<vyMiddleLayerBusiness::IRelativeIteratorFind> {
  using Interface = vyMiddleLayerBusiness::IRelativeIteratorFind;
  using IRelativeRowFind = vyMiddleLayerDataAccess::IRelativeRowFind;

 public:
  virtual ~IRelativeIteratorFindImpl() = default;

  HRESULT FindGE(VARIANT key, vyMiddleLayerBusiness::IPersistentObjectIterator** iterator) override {
    return FindFrom("IRelativeIteratorFindImpl::FindGE()", &IRelativeRowFind::FindRowGE, key, iterator);
  }
  HRESULT FindGT(VARIANT key, vyMiddleLayerBusiness::IPersistentObjectIterator** iterator) override {
    return FindFrom("IRelativeIteratorFindImpl::FindGT()", &IRelativeRowFind::FindRowGT, key, iterator);
  }

 private:
  // S_FALSE with a null iterator when no row qualifies.
  HRESULT FindFrom(const char* method, HRESULT (IRelativeRowFind::*find)(VARIANT, VARIANT_BOOL*), VARIANT key,
                   vyMiddleLayerBusiness::IPersistentObjectIterator** iterator) {
    return RunReported<T, Interface>(method, [&] {
      if (!iterator) {
        return T::template ReportMiddleLayerError<Interface>(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer,
                                                             method);
      }
      *iterator = nullptr;
      T& self = static_cast<T&>(*this);
      VARIANT_BOOL found = VARIANT_FALSE;
      ThrowIfFailed((self.RequiredRelativeRowFind(method)->*find)(key, &found));
      if (found != VARIANT_TRUE) return S_FALSE;
      ThrowIfFailed(self.CreateNewIterator(iterator));
      return S_OK;
    });
  }
};

template <class T, class TIterator>
class IRelativeIteratorPositionImpl : public CDualInterface<vyMiddleLayerBusiness::IRelativeIteratorPosition> {
  using Interface = vyMiddleLayerBusiness::IRelativeIteratorPosition;

 public:
  virtual ~IRelativeIteratorPositionImpl() = default;

  // The place of the iterator's row; the cursor is left on it.
  HRESULT GetRelativePosition(vyMiddleLayerBusiness::IPersistentObjectIterator* iterator, double* position) override {
    static constexpr char kMethod[] = "IRelativeIteratorPositionImpl::GetRelativePosition()";
    return RunReported<T, Interface>(kMethod, [&] {
      if (!iterator) return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, kMethod);
      if (!position) return Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *position = 0;
      TIterator* state = nullptr;
      if (FAILED(GetObjectFromInterface(iterator, &state))) return Report(E_FAIL, vyMiddleLayerMessage::kIteratorOfAnotherClass, kMethod);
      T& self = static_cast<T&>(*this);
      if (!self.RowNavigation()) return Report(E_FAIL, vyMiddleLayerMessage::kNoRowNavigation, kMethod);
      long flag = 1;
      ThrowIfFailed(self.RowNavigation()->GoToBookmark(state->Bookmark(), state->CallerGuid(), &flag));
      if (flag != 0) return E_FAIL;
      ThrowIfFailed(self.RequiredRelativeRowPosition(kMethod)->GetRelativeRowPosition(position));
      return S_OK;
    });
  }

  // An iterator at the place asked for; `position` gets the place reached.
  HRESULT SetRelativePosition(double* position, vyMiddleLayerBusiness::IPersistentObjectIterator** iterator) override {
    static constexpr char kMethod[] = "IRelativeIteratorPositionImpl::SetRelativePosition()";
    return RunReported<T, Interface>(kMethod, [&] {
      if (!position) return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, kMethod);
      if (!iterator) return Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *iterator = nullptr;
      T& self = static_cast<T&>(*this);
      ThrowIfFailed(self.RequiredRelativeRowPosition(kMethod)->SetRelativeRowPosition(*position, position));
      ThrowIfFailed(self.CreateNewIterator(iterator));
      return S_OK;
    });
  }

 private:
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<Interface>(hr, id, method);
  }
};
