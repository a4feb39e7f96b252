/*
 * Builds, reads, copies and frees automation arrays that carry their bounds and element type with
 * them. The descriptor and the elements, if there are any, are separate heap blocks, and the type
 * sits in a prefix just before the descriptor, so only arrays allocated here may be passed in.
 * Element access turns an index list into a byte offset; storing, fetching and whole-array copies
 * then share one helper that tells strings, objects and variants from plain bytes. The lock count
 * holds off SafeArrayDestroy alone: element reads and writes do not consult it.
 */
#include "com/safearray.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
namespace safearrayimpl {

// Each array's descriptor is preceded by its element type, so that copies and
// clears know how to treat the elements.
struct alignas(16) TypePrefix {
  // The alignment pads the prefix to 16 bytes, so the descriptor that follows it stays aligned for
  // its pointer member.
  VARTYPE vt;
};

constexpr ULONG kMaxLocks = 0xFFFF;

// Steps back from the descriptor to the start of the allocated block. The const is cast away so
// that readers and FreeDescriptor can share this.
TypePrefix* PrefixOf(const SAFEARRAY* array) {
  return reinterpret_cast<TypePrefix*>(reinterpret_cast<char*>(const_cast<SAFEARRAY*>(array)) - sizeof(TypePrefix));
}

VARTYPE ElementType(const SAFEARRAY* array) { return PrefixOf(array)->vt; }

// Size of one element and the feature bit of its type; 0 for unsupported types.
ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_UNKNOWN: case VT_DISPATCH: return sizeof(IUnknown*);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_DECIMAL: return sizeof(DECIMAL);
    // SafeArrayCreate relies on this 0 to refuse a type, so a type added here must also be handled
    // in ClearElement, CopyIntoEmptySlot and ValueOfElement if it owns something.
    default: return 0;
  }
}

USHORT FeatureOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR: return FADF_BSTR;
    case VT_UNKNOWN: return FADF_UNKNOWN;
    case VT_DISPATCH: return FADF_DISPATCH;
    case VT_VARIANT: return FADF_VARIANT;
    default: return 0;
  }
}

// The bounds of dimension `dimension` (1 = leftmost).
const SAFEARRAYBOUND& BoundOf(const SAFEARRAY* array, UINT dimension) {
  // With three dimensions, dimension 1 is rgsabound[2] and dimension 3 is rgsabound[0]. The caller
  // keeps `dimension` within 1..cDims.
  return array->rgsabound[array->cDims - dimension];
}

// The product of all dimensions, 12 for 3 by 4 and 0 as soon as one dimension is empty. It needs
// no overflow check because SafeArrayCreate refused bounds whose product would not fit.
std::size_t ElementCount(const SAFEARRAY* array) {
  std::size_t count = 1;
  for (UINT d = 1; d <= array->cDims; ++d) count *= BoundOf(array, d).cElements;
  return count;
}

// The element's position; the first dimension varies fastest.
HRESULT OffsetOf(const SAFEARRAY* array, const LONG* indices, std::size_t* offset) {
  std::size_t position = 0;
  std::size_t stride = 1;
  for (UINT d = 1; d <= array->cDims; ++d) {
    const SAFEARRAYBOUND& bound = BoundOf(array, d);
    // Widened to 64 bits first, since an index far above a negative lower bound would overflow a
    // LONG.
    const long long relative = static_cast<long long>(indices[d - 1]) - bound.lLbound;
    if (relative < 0 || relative >= static_cast<long long>(bound.cElements)) return DISP_E_BADINDEX;
    // For 3 by 4 elements with lower bounds 0 and 1, indices {2, 3} give relative positions 2 and
    // 2, so the position is 2 + 2 * 3 = 8; with 4-byte elements the offset is 32.
    position += static_cast<std::size_t>(relative) * stride;
    stride *= bound.cElements;
  }
  *offset = position * array->cbElements;
  return S_OK;
}

IUnknown*& ObjectSlot(void* element) { return *static_cast<IUnknown**>(element); }

// Releases what one element owns and zeroes it.
void ClearElement(VARTYPE vt, void* element, ULONG size) {
  switch (vt) {
    case VT_VARIANT: VariantClear(static_cast<VARIANT*>(element)); break;
    case VT_BSTR: SysFreeString(*static_cast<BSTR*>(element)); break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (IUnknown* object = ObjectSlot(element)) object->Release();
      break;
    default: break;
  }
  // Leaves VT_EMPTY or null behind, so clearing the same element again releases nothing twice.
  std::memset(element, 0, size);
}

// Copies a value into an element slot that holds nothing.
HRESULT CopyIntoEmptySlot(VARTYPE vt, void* slot, const void* value, ULONG size) {
  switch (vt) {
    case VT_VARIANT: {
      auto* target = static_cast<VARIANT*>(slot);
      // The slot may be raw memory, such as the buffer in SafeArrayPutElement, and VariantCopy
      // clears its target first; without this it would try to free whatever the bytes happen to
      // say.
      VariantInit(target);
      return VariantCopy(target, static_cast<const VARIANT*>(value));
    }
    case VT_BSTR: {
      const auto* text = static_cast<const OLECHAR*>(value);
      // Copying by byte length keeps embedded null characters and an odd trailing byte. A null
      // string stays null and is not an error.
      BSTR copy = text ? SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text)) : nullptr;
      if (text && !copy) return E_OUTOFMEMORY;
      *static_cast<BSTR*>(slot) = copy;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      // Here `value` is the interface pointer itself, not the address of one; ValueOfElement does
      // the unwrapping for values read from an array.
      auto* object = static_cast<IUnknown*>(const_cast<void*>(value));
      if (object) object->AddRef();
      ObjectSlot(slot) = object;
      return S_OK;
    }
    default:
      std::memcpy(slot, value, size);
      return S_OK;
  }
}

// The value form SafeArrayPutElement takes for the element at `element`.
const void* ValueOfElement(VARTYPE vt, const void* element) {
  switch (vt) {
    case VT_BSTR: return *static_cast<const BSTR*>(element);
    case VT_UNKNOWN:
    case VT_DISPATCH: return *static_cast<IUnknown* const*>(element);
    default: return element;
  }
}

SAFEARRAY* AllocateDescriptor(VARTYPE vt, UINT cDims) {
  // SAFEARRAY already contains one bound, hence cDims - 1 more; cDims must be at least 1 or the
  // subtraction wraps around.
  const std::size_t size = sizeof(TypePrefix) + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
  char* block = static_cast<char*>(std::calloc(1, size));
  if (!block) return nullptr;
  reinterpret_cast<TypePrefix*>(block)->vt = vt;
  auto* array = reinterpret_cast<SAFEARRAY*>(block + sizeof(TypePrefix));
  array->cDims = static_cast<USHORT>(cDims);
  array->fFeatures = FADF_HAVEVARTYPE | FeatureOf(vt);
  array->cbElements = ElementSize(vt);
  return array;
}

// The block begins at the prefix, so that address, not the descriptor's, is the one to free. The
// elements must have been freed before.
void FreeDescriptor(SAFEARRAY* array) { std::free(PrefixOf(array)); }

}  // namespace safearrayimpl
}  // namespace

using namespace safearrayimpl;

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* bounds) {
  // cDims is stored in a USHORT, so a larger count would be cut off silently.
  if (!bounds || cDims == 0 || cDims > 0xFFFF || ElementSize(vt) == 0) return nullptr;
  std::size_t count = 1;
  for (UINT d = 0; d < cDims; ++d) {
    const ULONG elements = bounds[d].cElements;
    // Divides instead of multiplying, so the test itself cannot overflow. An empty dimension is
    // skipped to avoid dividing by zero, and it makes the count 0 for good.
    if (elements != 0 && count > std::numeric_limits<std::size_t>::max() / ElementSize(vt) / elements) return nullptr;
    count *= elements;
  }
  SAFEARRAY* array = AllocateDescriptor(vt, cDims);
  if (!array) return nullptr;
  for (UINT d = 0; d < cDims; ++d) array->rgsabound[cDims - 1 - d] = bounds[d];
  // An empty array keeps a null pvData. Calling calloc for 0 elements may return null as well,
  // which would look like a failed allocation.
  if (count > 0) {
    array->pvData = std::calloc(count, array->cbElements);
    if (!array->pvData) {
      FreeDescriptor(array);
      return nullptr;
    }
  }
  return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
  const SAFEARRAYBOUND bound{count, lowerBound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  // Checked before anything is touched, so a refused call leaves the array whole and the caller
  // still owns it.
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  const VARTYPE vt = ElementType(array);
  char* data = static_cast<char*>(array->pvData);
  if (data) {
    const std::size_t count = ElementCount(array);
    for (std::size_t i = 0; i < count; ++i) ClearElement(vt, data + i * array->cbElements, array->cbElements);
    std::free(data);
  }
  FreeDescriptor(array);
  return S_OK;
}

// The address points into the array's own storage and takes no lock, so it is good only until the
// array is destroyed. An array with an empty dimension has no valid index, so a null pvData is
// never offset.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element) {
  if (!array || !indices || !element) return E_INVALIDARG;
  std::size_t offset = 0;
  const HRESULT hr = OffsetOf(array, indices, &offset);
  if (FAILED(hr)) return hr;
  *element = static_cast<char*>(array->pvData) + offset;
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value) {
  void* element = nullptr;
  HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element);
  if (FAILED(hr)) return hr;
  const VARTYPE vt = ElementType(array);
  // Null is a real value for strings and objects; for the other types it would be read through.
  if (!value && vt != VT_BSTR && vt != VT_UNKNOWN && vt != VT_DISPATCH) return E_INVALIDARG;
  // Copy aside first: the value may be the element itself.
  alignas(16) unsigned char copy[sizeof(VARIANT)];
  hr = CopyIntoEmptySlot(vt, copy, value, array->cbElements);
  if (FAILED(hr)) return hr;
  // The old element is cleared only once the copy has succeeded, so a failed put leaves it as it
  // was.
  ClearElement(vt, element, array->cbElements);
  // Moves ownership from the buffer into the array, which is why `copy` is not cleared afterwards.
  std::memcpy(element, copy, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* out) {
  if (!out) return E_INVALIDARG;
  void* element = nullptr;
  const HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element);
  if (FAILED(hr)) return hr;
  const VARTYPE vt = ElementType(array);
  return CopyIntoEmptySlot(vt, out, ValueOfElement(vt, element), array->cbElements);
}

UINT SafeArrayGetDim(const SAFEARRAY* array) { return array ? array->cDims : 0; }

UINT SafeArrayGetElemsize(const SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dimension, LONG* lowerBound) {
  if (!array || !lowerBound) return E_INVALIDARG;
  if (dimension < 1 || dimension > array->cDims) return DISP_E_BADINDEX;
  *lowerBound = BoundOf(array, dimension).lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dimension, LONG* upperBound) {
  if (!array || !upperBound) return E_INVALIDARG;
  if (dimension < 1 || dimension > array->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = BoundOf(array, dimension);
  *upperBound = static_cast<LONG>(static_cast<long long>(bound.lLbound) + bound.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(const SAFEARRAY* array, VARTYPE* vt) {
  if (!array || !vt) return E_INVALIDARG;
  *vt = ElementType(array);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // The count stops at 65535 rather than growing on, and the failed call adds no lock to undo.
  if (array->cLocks >= kMaxLocks) return E_UNEXPECTED;
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

// Each success needs one SafeArrayUnaccessData, or SafeArrayDestroy keeps refusing. The address is
// null for an empty array.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  const HRESULT hr = SafeArrayLock(array);
  if (FAILED(hr)) return hr;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT SafeArrayCopy(const SAFEARRAY* source, SAFEARRAY** copy) {
  if (!copy) return E_INVALIDARG;
  *copy = nullptr;
  if (!source) return S_OK;
  const VARTYPE vt = ElementType(source);
  // The new descriptor starts with no locks, whatever the source's count, so the copy can be
  // destroyed at once.
  SAFEARRAY* target = AllocateDescriptor(vt, source->cDims);
  if (!target) return E_OUTOFMEMORY;
  // Both descriptors hold their bounds in the same reversed order, so they are copied as they lie.
  std::memcpy(target->rgsabound, source->rgsabound, source->cDims * sizeof(SAFEARRAYBOUND));
  const std::size_t count = ElementCount(source);
  if (count > 0) {
    target->pvData = std::calloc(count, target->cbElements);
    if (!target->pvData) {
      FreeDescriptor(target);
      return E_OUTOFMEMORY;
    }
  }
  const char* from = static_cast<const char*>(source->pvData);
  char* to = static_cast<char*>(target->pvData);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t offset = i * source->cbElements;
    const HRESULT hr = CopyIntoEmptySlot(vt, to + offset, ValueOfElement(vt, from + offset), source->cbElements);
    if (FAILED(hr)) {
      // Elements not reached yet are still zero from calloc, so clearing them all releases just
      // the copies made so far.
      SafeArrayDestroy(target);
      return hr;
    }
  }
  *copy = target;
  return S_OK;
}
