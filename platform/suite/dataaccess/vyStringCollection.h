// The suite's string collection: an ordered list of texts (sorts, file links,
// choice lists, lists of property names).
#pragma once

#include "com/dispatch.h"

namespace vyComUtils {

struct IStringCollection : IDispatch {
  // The text at a zero-based index, as a new text that the caller frees.
  // E_POINTER for a null `text`; E_INVALIDARG for an index out of range.
  virtual HRESULT Item(long index, BSTR* text) = 0;
  virtual HRESULT get_Count(long* count) = 0;
  // E_INVALIDARG for an index out of range.
  virtual HRESULT Remove(long index) = 0;
  // Appends a copy of the text (a null text counts as empty); `index` gets
  // the new text's index.
  virtual HRESULT Add(BSTR text, long* index) = 0;
  virtual HRESULT Clear() = 0;
};

}  // namespace vyComUtils

template <> inline constexpr IID IIDOf<vyComUtils::IStringCollection> = MakeGuid("467716E9-5D0D-45F9-98D6-D1DEC42228D4");

namespace vyComUtils {
inline constexpr CLSID CLSID_StringCollection = MakeGuid("9DC55FD2-5CEA-499E-A2BA-169C133A9AA3");
inline constexpr char kStringCollectionProgId[] = "Brackwater.vyComUtils.StringCollection";
}  // namespace vyComUtils

VY_DISPATCH_TABLE(vyComUtils::IStringCollection,
                  DispMethod<&vyComUtils::IStringCollection::Item>("Item", 1),
                  DispGet<&vyComUtils::IStringCollection::get_Count>("Count", 2),
                  DispMethod<&vyComUtils::IStringCollection::Remove>("Remove", 3),
                  DispMethod<&vyComUtils::IStringCollection::Add>("Add", 4),
                  DispMethod<&vyComUtils::IStringCollection::Clear>("Clear", 5))
