// IBatch: the next batch number of the master file, as a read-only property.
#pragma once

#include "com/dispatch.h"

struct IBatch : IDispatch {
  virtual HRESULT get_Batch(BSTR* pVal) = 0;
};

template <> inline constexpr IID IIDOf<IBatch> = MakeGuid("72AC2942-7F39-40EC-9425-CC989BA66973");
inline constexpr CLSID CLSID_Batch = MakeGuid("C2C9E2B3-A749-46A3-A1DE-12A3436587AC");

VY_DISPATCH_TABLE(IBatch, DispGet<&IBatch::get_Batch>("Batch", 1))
