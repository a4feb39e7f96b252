// The middle layer's business-object interfaces that the framework gives
// every business object.
#pragma once

#include "com/dispatch.h"

namespace vyMiddleLayerBusiness {

// Optimistic concurrency: with mode 1 (the default) an update checks that
// the row was not changed since it was read.
struct IConcurrency : IDispatch {
  virtual HRESULT SetConcurrencyMode(long mode) = 0;
  virtual HRESULT GetConcurrencyMode(long* mode) = 0;
  // The object counts as new, with every property to be written.
  virtual HRESULT ResetToNew() = 0;
  // Every property is written by the next save.
  virtual HRESULT MarkAllPropertiesDirty() = 0;
};

}  // namespace vyMiddleLayerBusiness

template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IConcurrency> = MakeGuid("93EEC4CC-9292-46C0-A954-8FA7193D33A6");

namespace vyMiddleLayerBusiness {
inline constexpr GUID LIBID_vyMiddleLayerBusiness = MakeGuid("4D2E8B16-7A3C-4F59-B0E1-C6D95A7F2E38");
}  // namespace vyMiddleLayerBusiness

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IConcurrency,
                  DispMethod<&vyMiddleLayerBusiness::IConcurrency::SetConcurrencyMode>("SetConcurrencyMode", 1),
                  DispMethod<&vyMiddleLayerBusiness::IConcurrency::GetConcurrencyMode>("GetConcurrencyMode", 2),
                  DispMethod<&vyMiddleLayerBusiness::IConcurrency::ResetToNew>("ResetToNew", 3),
                  DispMethod<&vyMiddleLayerBusiness::IConcurrency::MarkAllPropertiesDirty>("MarkAllPropertiesDirty", 4))
