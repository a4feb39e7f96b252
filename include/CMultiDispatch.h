// One IDispatch for all the dual interfaces of a class.  Entry i (from 1) of
// the class's list has the selector i << 16: a name is looked up in the
// entries in order and the first that knows it gives its DISPID with the
// entry's selector in the high word; Invoke routes on the high word.  Each
// interface still describes only itself: the class derives from its own
// interface through CDualInterface, as the service mix-ins do from theirs, so
// that GetTypeInfo asked through an interface answers with that interface's
// type information.
//
//   class CFoo : ..., public CDualInterface<IFooDataSource>, public IDataSourceImpl<CFoo> ... {
//     VY_MULTI_DISPATCH(CFoo, IFooDataSource, vyMiddleLayerDataAccess::IDataSource, ...)
//   };
//
// VY_MULTI_DISPATCH also answers ISupportErrorInfo through the same list:
// error info is declared for every interface of the list (the interfaces its
// reports name).  Classes that declare error info for their own interface
// alone use VY_MULTI_DISPATCH_ONLY and VY_SUPPORTS_ERROR_INFO_FOR.
#pragma once

#include "com/dispatch.h"

#include <algorithm>

// One dual interface of a multi-dispatch class: its type information is its
// own; names and calls go through the class's CMultiDispatch.
template <class I>
class CDualInterface : public I {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override { return ::DispatchGetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return ::DispatchGetTypeInfo(::DispatchTableOf<I>(), index, info, IIDOf<I>);
  }
};

template <class T, class... Interfaces>
class CMultiDispatch {
 public:
  static auto Parts(T* object) { return DispatchPartsOf<Interfaces...>(object); }
  static bool Lists(REFIID iid) { return ((iid == IIDOf<Interfaces>) || ...); }
};

#define VY_MULTI_DISPATCH_ONLY(Class, ...)                                                                      \
  using MultiDispatch = ::CMultiDispatch<Class, __VA_ARGS__>;                                                   \
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {                  \
    if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;                                                      \
    const auto parts = MultiDispatch::Parts(this);                                                             \
    return ::MultiDispatchGetIDsOfNames(parts, names, count, ids);                                             \
  }                                                                                                            \
  HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,                  \
                 EXCEPINFO* excepInfo, UINT* argErr) override {                                                \
    if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;                                                      \
    const auto parts = MultiDispatch::Parts(this);                                                             \
    return ::MultiDispatchInvoke(parts, id, flags, params, result, excepInfo, argErr);                         \
  }

#define VY_MULTI_DISPATCH(Class, ...)                                                                           \
  VY_MULTI_DISPATCH_ONLY(Class, __VA_ARGS__)                                                                   \
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return MultiDispatch::Lists(iid) ? S_OK : S_FALSE; }

// Error info is declared for one interface, the class's own.
#define VY_SUPPORTS_ERROR_INFO_FOR(I) \
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == IIDOf<I> ? S_OK : S_FALSE; }
