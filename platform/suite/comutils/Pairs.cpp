/*
 * Implements a key with a value, and an ordered list of such pairs reached by place or key. Add
 * stores its own copy of a pair, while Item hands out the stored pair itself. Keys are compared
 * without regard to case.
 */
#include "suite/comutils/Pairs.h"

#include "com/bstr.h"

HRESULT CPair::get_Key(BSTR* key) {
  if (!key) return E_POINTER;
  *key = SysAllocStringFromQString(key_);
  return S_OK;
}

HRESULT CPair::put_Key(BSTR key) {
  key_ = QStringFromBSTR(key);
  return S_OK;
}

HRESULT CPair::get_Value(VARIANT* value) {
  if (!value) return E_POINTER;
  // The caller's variant may be uninitialized, and VariantCopy clears its target first.
  VariantInit(value);
  return VariantCopy(value, &value_);
}

// Follows a by-reference variant to its content, so the pair does not depend on the caller's
// memory.
HRESULT CPair::put_Value(VARIANT value) { return VariantCopyInd(&value_, &value); }

HRESULT CPair::Reset() {
  key_.clear();
  return value_.Clear();
}

long CPairCollection::FindKey(const QString& key) const {
  for (std::size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i]->Key().compare(key, Qt::CaseInsensitive) == 0) return static_cast<long>(i);
  return -1;
}

long CPairCollection::Find(const VARIANT& indexOrKey) const {
  // The mask lets a by-reference string count as a key too. Text is not read as a number: "1"
  // looks for the key "1".
  if ((indexOrKey.vt & VT_TYPEMASK) == VT_BSTR) {
    CComVariant key;
    if (FAILED(VariantCopyInd(&key, &indexOrKey))) return -1;
    return FindKey(QStringFromBSTR(key.bstrVal));
  }
  CComVariant index;
  if (FAILED(VariantChangeType(&index, &indexOrKey, 0, VT_I4))) return -1;
  // With three pairs, 0 to 2 are found; 3 and -1 give -1.
  return index.lVal >= 0 && static_cast<std::size_t>(index.lVal) < pairs_.size() ? index.lVal : -1;
}

HRESULT CPairCollection::Item(VARIANT indexOrKey, vyComUtils::IPair** pair) {
  if (!pair) return E_POINTER;
  *pair = nullptr;
  const long found = Find(indexOrKey);
  if (found < 0) return E_INVALIDARG;
  return pairs_[static_cast<std::size_t>(found)]->QueryInterface(IIDOf<vyComUtils::IPair>,
                                                                 reinterpret_cast<void**>(pair));
}

HRESULT CPairCollection::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(pairs_.size());
  return S_OK;
}

HRESULT CPairCollection::Add(vyComUtils::IPair* pair, long* index) {
  if (!index) return E_POINTER;
  *index = -1;
  if (!pair) return E_INVALIDARG;
  CComBSTR key;
  CComVariant value;
  HRESULT hr = pair->get_Key(&key);
  if (SUCCEEDED(hr)) hr = pair->get_Value(&value);
  if (FAILED(hr)) return hr;
  // An empty or already present key is no error: the call succeeds, and index -1 tells that
  // nothing was added.
  if (key.Length() == 0 || FindKey(key.ToQString()) >= 0) return S_OK;
  CComObject<CPair>* copy = nullptr;
  hr = CComObject<CPair>::CreateInstance(&copy);
  if (FAILED(hr)) return hr;
  // A new object starts with no references; this one frees it if put_Value fails.
  CComPtr<CComObject<CPair>> held(copy);
  held->put_Key(key);
  hr = held->put_Value(value);
  if (FAILED(hr)) return hr;
  pairs_.push_back(held);
  *index = static_cast<long>(pairs_.size()) - 1;
  return S_OK;
}

HRESULT CPairCollection::Remove(VARIANT indexOrKey) {
  const long found = Find(indexOrKey);
  if (found < 0) return E_INVALIDARG;
  // Later pairs move down one place, so indexes kept by callers shift.
  pairs_.erase(pairs_.begin() + found);
  return S_OK;
}

HRESULT CPairCollection::HandOut(IUnknown** collection) {
  if (!collection) return E_POINTER;
  return QueryInterface(IIDOf<IUnknown>, reinterpret_cast<void**>(collection));
}
