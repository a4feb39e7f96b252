// IDispatch of a class that derives from several dual interfaces, answered by
// the dispatch table of one of them:  VY_DISPATCH_BY(IMainInterface)
#pragma once

#include "com/dispatch.h"

#define VY_DISPATCH_BY(I)                                                                                     \
  HRESULT GetTypeInfoCount(UINT* count) override { return ::DispatchGetTypeInfoCount(count); }                \
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {                                         \
    return ::DispatchGetTypeInfo(::DispatchTableOf<I>(), index, info);                                       \
  }                                                                                                          \
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {                    \
    return ::DispatchTableOf<I>().GetIDsOfNames(names, count, ids);                                          \
  }                                                                                                          \
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, \
                 UINT* argErr) override {                                                                    \
    return ::DispatchTableOf<I>().Invoke(static_cast<I*>(this), id, flags, params, result, excepInfo, argErr); \
  }
