// The key of one object of a memory set: the values of its object id (or of
// the set's sort properties), compared value by value.  Memory containers
// find their members by it, and memory sets order the keys of the rows they
// hold locked by it.
//
// Values compare as the automation library's VarCmp does (numbers by value,
// whatever their types; text in collation order), with two exceptions that
// make the order a strict one, fit for an ordered set: a VT_NULL value comes
// before any other and equals another VT_NULL, and two values that VarCmp
// cannot compare are ordered by their type codes.  So an id given as VT_I4
// finds the member whose stored id is a VT_R8 of the same value.
#pragma once

#include "com/variant.h"

#include <vector>

namespace vyComUtils {
struct IStringCollection;
}

class CMemorySetKey {
 public:
  // Every maker raises vyMiddleLayerException with the failing HRESULT.
  // The key of an object id handed in by a caller (a pair collection).
  static CMemorySetKey FromObjectId(IUnknown* pairCollection);
  // The key of a business object: its object id (IObjectInfo::GetObjectID).
  static CMemorySetKey FromObject(IUnknown* businessObject);
  // The values of the sort's properties of a business object, in the sort's
  // order (INamedProperty::GetProperty).
  static CMemorySetKey FromSort(vyComUtils::IStringCollection* sort, IUnknown* businessObject);

  CMemorySetKey() = default;
  virtual ~CMemorySetKey() = default;
  CMemorySetKey(const CMemorySetKey&) = default;
  CMemorySetKey& operator=(const CMemorySetKey&) = default;

  bool operator==(const CMemorySetKey& other) const { return Compare(other) == 0; }
  bool operator<(const CMemorySetKey& other) const { return Compare(other) < 0; }
  bool operator>(const CMemorySetKey& other) const { return Compare(other) > 0; }

  const std::vector<CComVariant>& Values() const { return values_; }

 private:
  explicit CMemorySetKey(std::vector<CComVariant> values) : values_(std::move(values)) {}
  // Value by value; a key that is the start of a longer one comes first.
  int Compare(const CMemorySetKey& other) const;

  std::vector<CComVariant> values_;
};

// The order of two values described above: negative, 0 or positive.
int CompareKeyValues(const VARIANT& left, const VARIANT& right);
