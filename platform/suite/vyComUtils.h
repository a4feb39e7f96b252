// The suite's COM utilities: string tables that answer texts by number, and
// the pair (a key with a VARIANT value) and pair collection that carry object
// ids, keys and totals between components.
#pragma once

#include "com/dispatch.h"

namespace vyComUtils {

inline constexpr GUID LIBID_vyComUtils = MakeGuid("7B76D3A3-DA6E-4517-BD45-3EDC05BF5C76");

// A table of texts by number.
struct ILoadString : IDispatch {
  // S_OK with a new text that the caller frees; E_POINTER for a null `text`;
  // E_FAIL, leaving `text` as it was, when the table holds no text `id`.
  virtual HRESULT GetString(long id, BSTR* text) = 0;
};

// One key with a value.
struct IPair : IDispatch {
  virtual HRESULT get_Key(BSTR* key) = 0;
  virtual HRESULT put_Key(BSTR key) = 0;
  virtual HRESULT get_Value(VARIANT* value) = 0;
  virtual HRESULT put_Value(VARIANT value) = 0;
  // Back to an empty key and an empty value.
  virtual HRESULT Reset() = 0;
};

// Pairs in the order they were added; keys are unique (compared without
// regard to case).
struct IPairCollection : IDispatch {
  // The pair at a zero-based index (a number) or with a key (a text).  The
  // pair is the collection's own: changing it changes the collection.
  // E_INVALIDARG when there is no such pair.
  virtual HRESULT Item(VARIANT indexOrKey, IPair** pair) = 0;
  virtual HRESULT get_Count(long* count) = 0;
  // Adds a copy of the pair's key and value as they are now.  `index` gets
  // the new pair's index, or -1 when the key is empty or present already
  // (the collection is then unchanged).
  virtual HRESULT Add(IPair* pair, long* index) = 0;
  // Removes the pair at an index or with a key; E_INVALIDARG when none.
  virtual HRESULT Remove(VARIANT indexOrKey) = 0;
  // The collection itself, with a reference, for callers that pass it on
  // as an IUnknown.
  virtual HRESULT HandOut(IUnknown** collection) = 0;
};

}  // namespace vyComUtils

template <> inline constexpr IID IIDOf<vyComUtils::ILoadString> = MakeGuid("95B0ACEC-B607-4E55-BD17-6E92910C6051");
template <> inline constexpr IID IIDOf<vyComUtils::IPair> = MakeGuid("6AAF7D15-56CB-4ABC-B364-7FA6ED8C5962");
template <> inline constexpr IID IIDOf<vyComUtils::IPairCollection> = MakeGuid("6E2319B8-71B4-4987-AC24-57216022B923");

namespace vyComUtils {

inline constexpr CLSID CLSID_vyComUtilsStrings = MakeGuid("6C06F9EA-DAF3-412A-8383-01C29241AB5E");
inline constexpr CLSID CLSID_Pair = MakeGuid("F6212DA8-B858-4261-AB29-D36C9892B02E");
inline constexpr CLSID CLSID_PairCollection = MakeGuid("53D8BFF1-963B-4421-B990-31998B9818B5");

inline constexpr char kStringsProgId[] = "Brackwater.vyComUtils.vyComUtilsStrings";
inline constexpr char kPairProgId[] = "Brackwater.vyComUtils.Pair";
inline constexpr char kPairCollectionProgId[] = "Brackwater.vyComUtils.PairCollection";

}  // namespace vyComUtils

VY_DISPATCH_TABLE(vyComUtils::ILoadString, DispMethod<&vyComUtils::ILoadString::GetString>("GetString", 1))

VY_DISPATCH_TABLE(vyComUtils::IPair,
                  DispGet<&vyComUtils::IPair::get_Key>("Key", 1),
                  DispPut<&vyComUtils::IPair::put_Key>("Key", 1),
                  DispGet<&vyComUtils::IPair::get_Value>("Value", 2),
                  DispPut<&vyComUtils::IPair::put_Value>("Value", 2),
                  DispMethod<&vyComUtils::IPair::Reset>("Reset", 3))

VY_DISPATCH_TABLE(vyComUtils::IPairCollection,
                  DispMethod<&vyComUtils::IPairCollection::Item>("Item", 1),
                  DispGet<&vyComUtils::IPairCollection::get_Count>("Count", 2),
                  DispMethod<&vyComUtils::IPairCollection::Add>("Add", 3),
                  DispMethod<&vyComUtils::IPairCollection::Remove>("Remove", 4))
