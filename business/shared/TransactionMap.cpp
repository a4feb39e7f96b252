/*
 * Holds the old and new values of each key in an ordered map of row lists and answers questions
 * about them. StoreTransactionData fills the rows, and the two ignore flags affect only calls made
 * after they are set. HasChanged compares a row's pair with a small tolerance for doubles, while
 * FindIndex looks for an exact match.
 */
#include "business/shared/TransactionMap.h"

#include "com/bstr.h"

namespace {

// Two doubles closer than this are the same value.
constexpr double kSameWithin = 0.00001;

bool Present(const VARIANT* value) { return value && value->vt != VT_EMPTY; }

// Item type takes no part in this match. Storing the same property and group under another item
// type updates the existing row, which keeps the item type it was created with.
TransactionItem* FindRow(TransactionItemList& list, EnumTransactionPropertyType propertyType,
                         EnumTransactionGroupType group) {
  for (TransactionItem& row : list)
    if (row.propertyType == propertyType && row.group == group) return &row;
  return nullptr;
}

const TransactionItem* FindRow(const TransactionItemList& list, long group, long itemType, long propertyType) {
  for (const TransactionItem& row : list)
    if (row.group == group && row.itemType == itemType && row.propertyType == propertyType) return &row;
  return nullptr;
}

}  // namespace

CTransactionMap::~CTransactionMap() { (void)DeleteTransactions(0); }

// Values of one type: two nulls are equal, else the system's comparison.
bool CTransactionMap::EqualByComparison(const VARIANT& left, const VARIANT& right) {
  if (left.vt != right.vt) return false;
  // VarCmp answers VARCMP_NULL when a side is null, never VARCMP_EQ, so two nulls have to be
  // settled before it is called.
  if (left.vt == VT_NULL) return true;
  return VarCmp(&left, &right, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

bool CTransactionMap::SameValue(const VARIANT& left, const VARIANT& right) {
  // Both bounds are exclusive: 100.0 and 100.000005 are the same value, 100.0 and 100.00002 are
  // not.
  if (left.vt == VT_R8 && right.vt == VT_R8)
    return right.dblVal > left.dblVal - kSameWithin && right.dblVal < left.dblVal + kSameWithin;
  return EqualByComparison(left, right);
}

HRESULT CTransactionMap::StoreTransactionData(long key, EnumTransactionItemType itemType,
                                              EnumTransactionPropertyType propertyType,
                                              EnumTransactionGroupType group, const VARIANT* oldValue,
                                              const VARIANT* newValue) {
  if (key == 0 || propertyType == TRAN_PROPTYPE_UNKNOWN) return E_INVALIDARG;
  try {
    std::unique_ptr<TransactionItemList>& list = rows_[key];
    if (!list) list = std::make_unique<TransactionItemList>();
    if (TransactionItem* row = FindRow(*list, propertyType, group)) {
      // An absent new value leaves the row alone, whereas the ignore flag empties the new value it
      // holds. The old value is not read on this path, which is how the first one stays.
      if (!Present(newValue)) return S_OK;
      if (ignoreNew_ != 0)
        (void)row->newValue.Clear();
      else if (FAILED(row->newValue.Copy(newValue)))
        return E_FAIL;
      return S_OK;
    }
    TransactionItem row;
    row.propertyType = propertyType;
    row.itemType = itemType;
    row.group = group;
    if (Present(newValue) && ignoreNew_ == 0 && FAILED(row.newValue.Copy(newValue))) return E_FAIL;
    if (Present(oldValue) && ignoreOld_ == 0 && FAILED(row.oldValue.Copy(oldValue))) return E_FAIL;
    // The row joins the list only after its copies have succeeded, so a failed copy leaves no
    // half-filled row behind.
    list->push_back(std::move(row));
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CTransactionMap::SetIgnoreNewData(long value) {
  ignoreNew_ = value;
  return S_OK;
}

HRESULT CTransactionMap::SetIgnoreOldData(long value) {
  ignoreOld_ = value;
  return S_OK;
}

HRESULT CTransactionMap::HasChanged(const TransactionItemList* list, long group) const {
  try {
    if (!list) return S_FALSE;
    for (const TransactionItem& row : *list) {
      if (group != 0 && row.group != group) continue;
      // An empty old value and a reported new one differ in type, so a newly added item counts as
      // changed. S_FALSE also passes SUCCEEDED, so callers have to compare with S_OK.
      if (!SameValue(row.oldValue, row.newValue)) return S_OK;
    }
    return S_FALSE;
  } catch (...) {
    return E_ABORT;
  }
}

HRESULT CTransactionMap::DeleteTransactions(long key) {
  if (key == 0)
    rows_.clear();
  else
    rows_.erase(key);
  return S_OK;
}

HRESULT CTransactionMap::CopyRowsFrom(const CTransactionMap& other) {
  try {
    // A key held on both sides has its list replaced, not merged; keys that only this map holds
    // stay.
    for (const auto& [key, list] : other.rows_)
      if (list) rows_[key] = std::make_unique<TransactionItemList>(*list);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT CTransactionMap::ClearNewData() {
  for (auto& [key, list] : rows_)
    for (TransactionItem& row : *list) (void)row.newValue.Clear();
  return S_OK;
}

long CTransactionMap::FindIndex(long group, long itemType, long propertyType, VARIANT value, long* key) const {
  long count = 0;
  long found = 0;
  for (const auto& [rowKey, list] : rows_) {
    for (const TransactionItem& row : *list) {
      if (row.group != group || row.itemType != itemType || row.propertyType != propertyType) continue;
      if (!EqualByComparison(row.newValue, value)) continue;
      ++count;
      found = rowKey;
      // One match settles a key, so the count is of keys and not of rows. The map ascends, so the
      // key reported is the highest that matched.
      break;
    }
  }
  if (key) *key = found;
  return count;
}

bool CTransactionMap::GetNewValue(long key, long group, long itemType, long propertyType, VARIANT* value) const {
  if (key == 0) return false;
  const auto found = rows_.find(key);
  if (found == rows_.end() || !found->second) return false;
  const TransactionItem* row = FindRow(*found->second, group, itemType, propertyType);
  if (!row) return false;
  // VariantCopy clears its destination first, so the caller must pass an initialized VARIANT.
  return value && SUCCEEDED(VariantCopy(value, &row->newValue));
}
