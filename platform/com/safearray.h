// SAFEARRAY: a multi-dimensional array of automation values that knows its
// bounds and element type.
//
// Dimensions are numbered from the left as in SafeArrayCreate's bounds list:
// dimension 1 is bounds[0].  An index list names one index per dimension in
// the same order (indices[0] for dimension 1).  The elements lie with the
// first dimension varying fastest.  Inside the structure, rgsabound holds the
// bounds in reverse order (rgsabound[cDims - 1] is dimension 1), as in the
// automation library.
#pragma once

#include "com/variant.h"

struct SAFEARRAYBOUND {
  ULONG cElements = 0;
  LONG lLbound = 0;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];  // cDims entries, in reverse dimension order
};
using LPSAFEARRAY = SAFEARRAY*;

// fFeatures bits.
constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

// Element types: VT_VARIANT, VT_BSTR, VT_UNKNOWN, VT_DISPATCH and the plain
// number types (VT_I1, VT_I2, VT_I4, VT_I8, VT_UI1, VT_UI2, VT_UI4, VT_UI8,
// VT_INT, VT_UINT, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_ERROR,
// VT_DECIMAL).  Elements start zeroed (VT_EMPTY, null).  Null on a bad type,
// no dimensions or an element count that does not fit in memory.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Clears every element and frees the array; null is allowed.
// DISP_E_ARRAYISLOCKED while locked (nothing is freed).
HRESULT SafeArrayDestroy(SAFEARRAY* array);

// `value` points at the element's value, except for VT_BSTR, VT_UNKNOWN and
// VT_DISPATCH arrays, where it is the BSTR or interface pointer itself.  The
// array keeps its own copy (deep VARIANT copy, new BSTR, AddRef).
// DISP_E_BADINDEX for an index out of bounds.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
// Copies the element out into `out` (a VARIANT*, BSTR*, interface pointer
// slot or number); the caller owns the copy.  `out` is overwritten, not
// cleared: pass an empty VARIANT or a null BSTR.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* out);
// Address of one element inside the array.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element);

UINT SafeArrayGetDim(const SAFEARRAY* array);       // 0 for null
UINT SafeArrayGetElemsize(const SAFEARRAY* array);  // 0 for null
// `dimension` counts from 1 at the left; DISP_E_BADINDEX outside 1..cDims.
HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dimension, LONG* lowerBound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dimension, LONG* upperBound);
HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* vt);

HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);  // E_UNEXPECTED when not locked
// Locks the array and gives the address of its elements.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);

// A deep copy with the same bounds and type; a null source gives null.
HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy);
