// Optimistic concurrency of a business object (IConcurrency).  The business
// class T gives the object's state to it:
//   void SetPersisted(bool);          the object's persisted flag
//   void MarkAllDomainPropertiesDirty();  every domain property dirty, in the
//                                         order of the object's property map
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/MethodGuard.h"
#include "suite/vyMiddleLayerBusiness.h"

// The concurrency modes.
constexpr long kConcurrencyNone = 0;
constexpr long kConcurrencyTimestamps = 1;  // row stamps are compared before an update

template <class T>
class IConcurrencyImpl : public CDualInterface<vyMiddleLayerBusiness::IConcurrency> {
 public:
  virtual ~IConcurrencyImpl() = default;

  HRESULT SetConcurrencyMode(long mode) override {
    mode_ = mode;
    return S_OK;
  }
  HRESULT GetConcurrencyMode(long* mode) override {
    if (!mode) {
      return T::template ReportMiddleLayerError<vyMiddleLayerBusiness::IConcurrency>(
          E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, "IConcurrencyImpl::GetConcurrencyMode()");
    }
    *mode = mode_;
    return S_OK;
  }
  HRESULT ResetToNew() override {
    return RunReported<T, vyMiddleLayerBusiness::IConcurrency>("IConcurrencyImpl::ResetToNew()", [&] {
      Self().SetPersisted(false);
      Self().MarkAllDomainPropertiesDirty();
      return S_OK;
    });
  }
  HRESULT MarkAllPropertiesDirty() override {
    return RunReported<T, vyMiddleLayerBusiness::IConcurrency>("IConcurrencyImpl::MarkAllPropertiesDirty()", [&] {
      Self().MarkAllDomainPropertiesDirty();
      return S_OK;
    });
  }

  long ConcurrencyMode() const { return mode_; }

 private:
  T& Self() { return static_cast<T&>(*this); }

  long mode_ = kConcurrencyTimestamps;
};
