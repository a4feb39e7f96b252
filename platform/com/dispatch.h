// IDispatch: calls by name.  In place of type libraries every dual interface
// has a dispatch table -- its members by name and DISPID, each with an
// invoker that unpacks the arguments into the C++ method's parameter types.
//
//   VY_DISPATCH_TABLE(IGreeter,
//                     DispMethod<&IGreeter::Greet>("Greet", 1),
//                     DispGet<&IGreeter::get_Count>("Count", 2),
//                     DispPut<&IGreeter::put_Count>("Count", 2),
//                     DispGet<&IGreeter::get_Ready>("Ready", 3).ResultAs(VT_BOOL))
//
// A method's (or property get's) last parameter is its result when it points
// to a type that a VARIANT carries (long*, BSTR*, VARIANT*, IDispatch**, ...);
// the other parameters are arguments, converted with VariantChangeType.  A
// pointer to such a type before the last parameter is an out argument: the
// caller passes a VARIANT by reference (VT_BYREF | VT_VARIANT, or VT_BYREF
// with the type it wants) and gets the value there when the method succeeds.
// DispMethodInOut declares a member whose pointer parameters are in-out: the
// value the reference holds goes in as well.
// A dual interface (one derived from IDispatch) travels as VT_DISPATCH: an
// argument is queried for the parameter's interface (an object without it is
// DISP_E_TYPEMISMATCH; VT_EMPTY or a null object passes null), a result or
// an out argument is handed back as the IDispatch it derives from.  The
// C++ types map to VARIANT types as: short VT_I2 (VARIANT_BOOL is a short:
// say ResultAs(VT_BOOL) for a boolean result), int/LONG VT_I4, long VT_I4
// (read as VT_I8, so no argument is cut), unsigned char VT_UI1, unsigned short
// VT_UI2, unsigned/ULONG VT_UI4, float VT_R4, double VT_R8 (DATE is a double:
// say ResultAs(VT_DATE)), CY VT_CY, BSTR VT_BSTR, IUnknown* VT_UNKNOWN,
// IDispatch* VT_DISPATCH, and VARIANT (by value, pointer or const reference)
// as it comes.
//
// IDispatchImpl<I, &IID, &LIBID, major, minor> implements I's IDispatch
// methods over I's table.
#pragma once

#include "com/ptr.h"
#include "com/unknwn.h"
#include "com/variant.h"

#include <array>
#include <initializer_list>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

using LPOLESTR = OLECHAR*;

constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

// The arguments of a call: rgvarg holds them LAST FIRST (rgvarg[0] is the
// last argument); named arguments come first in rgvarg, their DISPIDs in
// rgdispidNamedArgs.
struct DISPPARAMS {
  VARIANTARG* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

// What a member that failed reports (Invoke answers DISP_E_EXCEPTION); the
// caller frees the texts.
struct EXCEPINFO {
  WORD wCode = 0;
  WORD wReserved = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  BSTR bstrHelpFile = nullptr;
  DWORD dwHelpContext = 0;
  void* pvReserved = nullptr;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*) = nullptr;
  SCODE scode = 0;
};

// What type information says of its type: here only its GUID (the IID of
// the interface it describes; GUID_NULL when it was made without one).
struct TYPEATTR {
  GUID guid{};
};

// The type information of one interface, made from its dispatch table.
struct ITypeInfo : IUnknown {
  // DISPIDs of a member name (names[0]) and of its parameter names; names
  // compare without regard to case.  DISP_E_UNKNOWNNAME for an unknown name
  // (its DISPID is DISPID_UNKNOWN).
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  // Calls member `id` on `instance`, a pointer to the interface.
  virtual HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excepInfo, UINT* argErr) = 0;
  // The type's attributes, given back with ReleaseTypeAttr.
  virtual HRESULT GetTypeAttr(TYPEATTR** attributes) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attributes) = 0;
};
template <> inline constexpr IID IIDOf<ITypeInfo> = MakeGuid("00020401-0000-0000-C000-000000000046");

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* excepInfo, UINT* argErr) = 0;
};
template <> inline constexpr IID IIDOf<IDispatch> = MakeGuid("00020400-0000-0000-C000-000000000046");

// ---------------------------------------------------------------------------
// Dispatch tables.

// Calls one member on `instance`: converts the arguments (DISP_E_TYPEMISMATCH
// with *argErr = the rgvarg index of the one that failed), calls the method,
// stores the method's own HRESULT in *methodResult and, when the method
// succeeded, its result in `result` (if not null).
using DispInvoker = HRESULT (*)(void* instance, const DISPPARAMS& params, VARIANT* result, UINT* argErr,
                                HRESULT* methodResult);

struct DispMember {
  const char* name;  // ASCII
  DISPID id;
  WORD kind;      // one of DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT, _PROPERTYPUTREF
  UINT argCount;  // arguments (the result is not one)
  DispInvoker invoke;
  VARTYPE resultType = VT_EMPTY;    // VT_EMPTY: the type the C++ result gives
  VARTYPE argumentType = VT_EMPTY;  // VT_EMPTY: the types the C++ parameters give

  // The result converted to `vt` (VT_BOOL for a VARIANT_BOOL, VT_DATE for a DATE).
  constexpr DispMember ResultAs(VARTYPE vt) const {
    DispMember member = *this;
    member.resultType = vt;
    return member;
  }
  // The arguments converted to `vt` first (VT_DATE for a DATE, so that a
  // date's text is read as a date, not as a number).
  constexpr DispMember ArgumentsAs(VARTYPE vt) const {
    DispMember member = *this;
    member.argumentType = vt;
    return member;
  }
};

class DispatchTable {
 public:
  DispatchTable(std::initializer_list<DispMember> members) : members_(members) {}

  // names[0] is a member name; further names (parameter names) are not
  // known.  DISP_E_UNKNOWNNAME, with DISPID_UNKNOWN for each unknown name.
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
  // DISP_E_MEMBERNOTFOUND for an unknown DISPID or a kind the member lacks,
  // DISP_E_BADPARAMCOUNT, DISP_E_NONAMEDARGS, DISP_E_TYPEMISMATCH (argErr);
  // a member's failure gives DISP_E_EXCEPTION with EXCEPINFO filled from its
  // HRESULT and the thread's error info.
  HRESULT Invoke(void* instance, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                 UINT* argErr) const;

  std::span<const DispMember> Members() const { return members_; }
  const DispMember* FindByName(QStringView name) const;

 private:
  std::vector<DispMember> members_;
};

// The table of interface I, declared with VY_DISPATCH_TABLE at namespace scope.
// Each library has a table of its own, made by its own code and destroyed
// as it unloads: shared by name between libraries, the one table would be
// destroyed with whichever library made it first, while the others still
// use it.
template <class I>
const DispatchTable& DispatchTableOf();

#define VY_DISPATCH_TABLE(I, ...)                                         \
  template <>                                                             \
  [[gnu::visibility("hidden")]] inline const DispatchTable& DispatchTableOf<I>() { \
    static const DispatchTable table{__VA_ARGS__};                        \
    return table;                                                         \
  }

// A new type-information object over `table` (which must outlive it) for the
// interface `iid`.
HRESULT CreateDispatchTypeInfo(const DispatchTable& table, ITypeInfo** info, const IID& iid = GUID_NULL);

// The IDispatch answers that every table-backed object gives: one type
// information, at index 0 (DISP_E_BADINDEX for any other).
HRESULT DispatchGetTypeInfoCount(UINT* count);
HRESULT DispatchGetTypeInfo(const DispatchTable& table, UINT index, ITypeInfo** info, const IID& iid = GUID_NULL);

// IDispatch for interface I (which derives from IDispatch) over I's table.
// The IID, type library and version name where the type information lives.
template <class I, const IID* Iid = &IIDOf<I>, const GUID* Libid = &GUID_NULL, WORD Major = 1, WORD Minor = 0>
class IDispatchImpl : public I {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override { return DispatchGetTypeInfoCount(count); }
  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return DispatchGetTypeInfo(DispatchTableOf<I>(), index, info, *Iid);
  }
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return DispatchTableOf<I>().GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override {
    if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return DispatchTableOf<I>().Invoke(static_cast<I*>(this), id, flags, params, result, excepInfo, argErr);
  }
};

// ---------------------------------------------------------------------------
// Dispatch over several interfaces of one object.  Part i (counting from 1)
// has the selector i << 16: GetIDsOfNames asks the parts in order, the first
// that knows the name wins and its selector is ORed into the member's DISPID;
// Invoke routes on the DISPID's high 16 bits and passes the low 16 bits on as
// the member's DISPID.

constexpr int kDispatchSelectorShift = 16;

struct DispatchPart {
  const DispatchTable* table;
  void* instance;  // the object as the part's interface (I*)
};

// DISP_E_UNKNOWNNAME when no part knows the name.
HRESULT MultiDispatchGetIDsOfNames(std::span<const DispatchPart> parts, LPOLESTR* names, UINT count, DISPID* ids);
// DISP_E_MEMBERNOTFOUND when no part has the selector.
HRESULT MultiDispatchInvoke(std::span<const DispatchPart> parts, DISPID id, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

// The parts of `object` for the given interfaces, in order.
template <class... Interfaces, class T>
std::array<DispatchPart, sizeof...(Interfaces)> DispatchPartsOf(T* object) {
  return {DispatchPart{&DispatchTableOf<Interfaces>(), static_cast<Interfaces*>(object)}...};
}

// ---------------------------------------------------------------------------
// Member declarations.

namespace vycom::dispatch {

// How a C++ type travels in a VARIANT: its type code, how an argument of that
// type is read (after conversion to `vt`) and how a result is stored.
template <class T>
struct DispType {
  static constexpr bool supported = false;
};

template <class T, VARTYPE Vt>
struct ScalarDispType {
  static constexpr bool supported = true;
  static constexpr VARTYPE vt = Vt;
  static T Empty() { return T{}; }
  static void Free(T&) {}
};

template <class Interface, VARTYPE Vt>
struct InterfaceDispType {
  static constexpr bool supported = true;
  static constexpr VARTYPE vt = Vt;
  static Interface* Empty() { return nullptr; }
  static void Free(Interface*& value) {
    if (value) value->Release();
  }
};

#define VY_DISP_TYPE(Type, Vt, field, ...)                                  \
  template <>                                                               \
  struct DispType<Type> : __VA_ARGS__ {                                     \
    static Type From(const VARIANT& v) { return v.field; }                  \
    static HRESULT Put(VARIANT* v, Type value) {                            \
      v->vt = Vt;                                                           \
      v->field = value;                                                     \
      return S_OK;                                                          \
    }                                                                       \
  };
#define VY_DISP_SCALAR(Type, Vt, field) VY_DISP_TYPE(Type, Vt, field, ScalarDispType<Type, Vt>)
VY_DISP_SCALAR(short, VT_I2, iVal)
VY_DISP_SCALAR(int, VT_I4, lVal)
VY_DISP_SCALAR(unsigned char, VT_UI1, bVal)
VY_DISP_SCALAR(unsigned short, VT_UI2, uiVal)
VY_DISP_SCALAR(unsigned int, VT_UI4, ulVal)
VY_DISP_SCALAR(float, VT_R4, fltVal)
VY_DISP_SCALAR(double, VT_R8, dblVal)
VY_DISP_SCALAR(CY, VT_CY, cyVal)
VY_DISP_TYPE(IUnknown*, VT_UNKNOWN, punkVal, InterfaceDispType<IUnknown, VT_UNKNOWN>)
VY_DISP_TYPE(IDispatch*, VT_DISPATCH, pdispVal, InterfaceDispType<IDispatch, VT_DISPATCH>)
#undef VY_DISP_SCALAR
#undef VY_DISP_TYPE

// An interface that a script reaches by name: derived from IDispatch.
template <class T>
concept DualInterface = std::is_class_v<T> && std::is_base_of_v<IDispatch, T> && !std::is_same_v<T, IDispatch>;

template <DualInterface Interface>
struct DispType<Interface*> : InterfaceDispType<Interface, VT_DISPATCH> {
  static HRESULT Put(VARIANT* v, Interface* value) {
    v->vt = VT_DISPATCH;
    v->pdispVal = value;
    return S_OK;
  }
};

// The automation "long": 32 bits in a VARIANT.  Arguments are read as VT_I8 so
// that none is cut; a result beyond 32 bits gives DISP_E_OVERFLOW.
template <>
struct DispType<long> : ScalarDispType<long, VT_I8> {
  static long From(const VARIANT& v) { return static_cast<long>(v.llVal); }
  static HRESULT Put(VARIANT* v, long value) {
    if (value != static_cast<LONG>(value)) return DISP_E_OVERFLOW;
    v->vt = VT_I4;
    v->lVal = static_cast<LONG>(value);
    return S_OK;
  }
};

template <>
struct DispType<BSTR> : ScalarDispType<BSTR, VT_BSTR> {
  static BSTR From(const VARIANT& v) { return v.bstrVal; }
  static HRESULT Put(VARIANT* v, BSTR value) {
    v->vt = VT_BSTR;
    v->bstrVal = value;
    return S_OK;
  }
  static void Free(BSTR& value) { SysFreeString(value); }
};

template <>
struct DispType<VARIANT> {
  static constexpr bool supported = true;
  static VARIANT Empty() {
    VARIANT value;
    VariantInit(&value);
    return value;
  }
  static HRESULT Put(VARIANT* v, VARIANT value) {
    *v = value;
    return S_OK;
  }
  static void Free(VARIANT& value) { VariantClear(&value); }
};

// An argument of type T, converted from the caller's VARIANT.
template <class T>
struct InArg {
  static_assert(DispType<T>::supported, "no VARIANT form for this parameter type");
  CComVariant value;
  HRESULT Load(const VARIANT& source) { return VariantChangeType(&value, &source, 0, DispType<T>::vt); }
  T Get() { return DispType<T>::From(value); }
};
template <>
struct InArg<const OLECHAR*> : InArg<BSTR> {};
template <class T>
struct VariantInArg {
  CComVariant value;
  HRESULT Load(const VARIANT& source) { return VariantCopyInd(&value, &source); }
};
template <>
struct InArg<VARIANT> : VariantInArg<VARIANT> {
  VARIANT Get() { return value; }  // borrowed: the callee does not free it
};
template <>
struct InArg<const VARIANT&> : VariantInArg<VARIANT> {
  const VARIANT& Get() { return value; }
};
template <>
struct InArg<VARIANT*> : VariantInArg<VARIANT> {
  VARIANT* Get() { return &value; }
};
template <>
struct InArg<const VARIANT*> : VariantInArg<VARIANT> {
  const VARIANT* Get() { return &value; }
};

// A dual interface argument: the caller's object as the parameter's interface.
template <DualInterface Interface>
struct InArg<Interface*> {
  CComPtr<Interface> value;
  HRESULT Load(const VARIANT& source) {
    CComVariant object;
    if (FAILED(VariantChangeType(&object, &source, 0, VT_UNKNOWN))) return DISP_E_TYPEMISMATCH;
    if (!object.punkVal) return S_OK;
    return SUCCEEDED(object.punkVal->QueryInterface(IIDOf<Interface>, reinterpret_cast<void**>(&value)))
               ? S_OK
               : DISP_E_TYPEMISMATCH;
  }
  Interface* Get() { return value; }
};

// Whether `reference` is a by-reference VARIANT that an out argument can be
// written to.
bool IsOutArgument(const VARIANT& reference);
// Writes `value` (which it takes over) where `reference` points, converted to
// the type the reference gives; DISP_E_TYPEMISMATCH when it cannot be.
HRESULT StoreOutArgument(const VARIANT& reference, VARIANT* value);

// An out argument before the result (T*): written back through the caller's
// by-reference VARIANT once the method succeeded.
template <class T>
  requires(DispType<T>::supported && !std::is_same_v<T, VARIANT>)
struct InArg<T*> {
  VARIANT reference{};
  T value = DispType<T>::Empty();

  InArg() = default;
  InArg(const InArg&) = delete;
  InArg& operator=(const InArg&) = delete;
  ~InArg() { DispType<T>::Free(value); }

  HRESULT Load(const VARIANT& source) {
    if (!IsOutArgument(source)) return DISP_E_TYPEMISMATCH;
    reference = source;
    return S_OK;
  }
  T* Get() { return &value; }
  HRESULT Store() {
    VARIANT out;
    VariantInit(&out);
    const HRESULT hr = DispType<T>::Put(&out, value);
    if (FAILED(hr)) return hr;
    value = DispType<T>::Empty();  // `out` owns it now
    return StoreOutArgument(reference, &out);
  }
};

// What the caller gets back when a member leaves the value it was lent where
// it was.  A string: a copy of its own, since the lent one is the caller's
// and is freed when the call ends (a member cannot answer a new string at
// the address of the lent one, which is alive throughout the call).  An
// object: the object with the reference the member took for its answer (an
// object can be answered afresh, and members answer an in-out object as they
// answer an out one: set, with a reference of their own).  A number: itself.
template <class T>
T AnswerOfLentValue(T value) {
  if constexpr (std::is_same_v<T, BSTR>) {
    return value ? SysAllocStringLen(value, SysStringLen(value)) : nullptr;
  } else {
    return value;
  }
}

// An in-out argument (T* of a member declared with DispMethodInOut): the
// value the caller's by-reference VARIANT holds is handed to the member, and
// what the member leaves there is written back once it succeeded.  Who owns
// what:
// - What the caller hands in stays the caller's for the call: it is lent,
//   and the member neither frees it nor keeps it without a reference of its
//   own.
// - What the member leaves there is its answer, and the caller's from then
//   on; the answer replaces the caller's value, whose reference is let go.
//   The member answers an object with a reference of its own: another
//   object, or the very object it was lent (see AnswerOfLentValue).  An
//   answer of nothing (null) leaves the caller's variable holding nothing.
// - A member that fails answers nothing: the caller's value stays as it was,
//   and what the member left there is let go unless it is the lent value.
template <class T>
struct InOutArg : InArg<T> {};
template <class T>
  requires(DispType<T>::supported && !std::is_same_v<T, VARIANT>)
struct InOutArg<T*> {
  InArg<T*> out;  // the member's answer, written back to the caller
  InArg<T> in;    // what the caller lent, held for the call
  bool lent = false;

  InOutArg() = default;
  InOutArg(const InOutArg&) = delete;
  InOutArg& operator=(const InOutArg&) = delete;
  ~InOutArg() {
    if (HoldsLentValue()) out.value = DispType<T>::Empty();  // the lent value is not the answer's to free
  }

  HRESULT Load(const VARIANT& source) {
    if (const HRESULT hr = out.Load(source); FAILED(hr)) return hr;
    CComVariant given;
    if (FAILED(VariantCopyInd(&given, &source))) return DISP_E_TYPEMISMATCH;
    if (given.vt == VT_EMPTY) return S_OK;  // nothing handed in
    if (FAILED(in.Load(given))) return DISP_E_TYPEMISMATCH;
    out.value = in.Get();
    lent = true;
    return S_OK;
  }
  T* Get() { return out.Get(); }
  HRESULT Store() {
    if (HoldsLentValue()) out.value = AnswerOfLentValue(out.value);
    lent = false;
    return out.Store();
  }

 private:
  bool HoldsLentValue() { return lent && out.value == in.Get(); }
};

// Writes the out arguments back; the first failure is the result.
template <class Argument>
HRESULT StoreIfOut(Argument& argument) {
  if constexpr (requires { argument.Store(); }) {
    return argument.Store();
  } else {
    return S_OK;
  }
}

template <class... Args>
using LastOf = std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>;

// Whether the last parameter is the result.
template <bool ResultAllowed, class... Args>
constexpr bool HasResult() {
  if constexpr (!ResultAllowed || sizeof...(Args) == 0) {
    return false;
  } else {
    using Last = LastOf<Args...>;
    return std::is_pointer_v<Last> && DispType<std::remove_pointer_t<Last>>::supported;
  }
}

template <bool ResultAllowed, class I, class... Args>
constexpr UINT ArgumentCount(HRESULT (I::*)(Args...)) {
  return static_cast<UINT>(sizeof...(Args) - (HasResult<ResultAllowed, Args...>() ? 1 : 0));
}

// The argument holder of a parameter: an in-out one for the pointers of a
// member declared with DispMethodInOut.
template <bool InOut, class P>
using ArgumentOf = std::conditional_t<InOut && std::is_pointer_v<P>, InOutArg<P>, InArg<P>>;

template <bool WithResult, bool InOut, class I, class... Args, std::size_t... In>
HRESULT CallMember(HRESULT (I::*method)(Args...), I* self, const DISPPARAMS& params, VARIANT* result, UINT* argErr,
                   HRESULT* methodResult, std::index_sequence<In...>) {
  using ArgTuple = std::tuple<Args...>;
  std::tuple<ArgumentOf<InOut, std::tuple_element_t<In, ArgTuple>>...> arguments;
  HRESULT hr = S_OK;
  UINT failed = 0;
  // rgvarg holds the arguments last first.
  (void)((SUCCEEDED(hr = std::get<In>(arguments).Load(params.rgvarg[params.cArgs - 1 - In])) ||
          (failed = params.cArgs - 1 - In, false)) &&
         ...);
  if (FAILED(hr)) {
    if (argErr) *argErr = failed;
    return DISP_E_TYPEMISMATCH;
  }
  if constexpr (WithResult) {
    using Result = std::remove_pointer_t<LastOf<Args...>>;
    Result value = DispType<Result>::Empty();
    *methodResult = (self->*method)(std::get<In>(arguments).Get()..., &value);
    if (FAILED(*methodResult)) return S_OK;
    (void)(SUCCEEDED(hr = StoreIfOut(std::get<In>(arguments))) && ...);
    if (FAILED(hr)) {
      DispType<Result>::Free(value);
      return hr;
    }
    if (result) return DispType<Result>::Put(result, value);
    DispType<Result>::Free(value);
  } else {
    *methodResult = (self->*method)(std::get<In>(arguments).Get()...);
    if (FAILED(*methodResult)) return S_OK;
    (void)(SUCCEEDED(hr = StoreIfOut(std::get<In>(arguments))) && ...);
  }
  return hr;
}

template <bool ResultAllowed, bool InOut, class I, class... Args>
HRESULT InvokeMember(HRESULT (I::*method)(Args...), void* instance, const DISPPARAMS& params, VARIANT* result,
                     UINT* argErr, HRESULT* methodResult) {
  constexpr bool withResult = HasResult<ResultAllowed, Args...>();
  return CallMember<withResult, InOut>(method, static_cast<I*>(instance), params, result, argErr, methodResult,
                                       std::make_index_sequence<sizeof...(Args) - (withResult ? 1 : 0)>());
}

template <auto Method, bool ResultAllowed, bool InOut>
HRESULT Invoker(void* instance, const DISPPARAMS& params, VARIANT* result, UINT* argErr, HRESULT* methodResult) {
  return InvokeMember<ResultAllowed, InOut>(Method, instance, params, result, argErr, methodResult);
}

template <auto Method, bool ResultAllowed, bool InOut = false>
constexpr DispMember Member(const char* name, DISPID id, WORD kind) {
  return {name, id, kind, ArgumentCount<ResultAllowed>(Method), &Invoker<Method, ResultAllowed, InOut>};
}

}  // namespace vycom::dispatch

// A method; its last parameter is the result when it points to a VARIANT type.
template <auto Method>
constexpr DispMember DispMethod(const char* name, DISPID id) {
  return vycom::dispatch::Member<Method, true>(name, id, DISPATCH_METHOD);
}
// A method whose pointer parameters are all out arguments: it has no result.
template <auto Method>
constexpr DispMember DispMethodOut(const char* name, DISPID id) {
  return vycom::dispatch::Member<Method, false>(name, id, DISPATCH_METHOD);
}
// A method whose pointer parameters are read and written back (in-out, by
// reference); with `WithResult` its last parameter is still the result.
template <auto Method, bool WithResult>
constexpr DispMember DispMethodInOut(const char* name, DISPID id) {
  return vycom::dispatch::Member<Method, WithResult, true>(name, id, DISPATCH_METHOD);
}
// A property read (get_X(T* value)).
template <auto Method>
constexpr DispMember DispGet(const char* name, DISPID id) {
  return vycom::dispatch::Member<Method, true>(name, id, DISPATCH_PROPERTYGET);
}
// A property write (put_X(T value)): every parameter is an argument.
template <auto Method>
constexpr DispMember DispPut(const char* name, DISPID id) {
  return vycom::dispatch::Member<Method, false>(name, id, DISPATCH_PROPERTYPUT);
}
// A property write by reference (putref_X(IDispatch* value)).
template <auto Method>
constexpr DispMember DispPutRef(const char* name, DISPID id) {
  return vycom::dispatch::Member<Method, false>(name, id, DISPATCH_PROPERTYPUTREF);
}
