// CTransactionMap: the journal behind the transaction handlers.  Each item
// (add-on, change-event detail, commitment change-order detail) reports
// every value that matters to job costing as a pair: the value as loaded and
// the value now.  The handler walks the map key by key when its owner is
// saved, asks whether a key's values changed, and builds reversal
// transactions from the old values and new transactions from the new ones.
#pragma once

#include "business/shared/TransactionTypes.h"
#include "com/variant.h"

#include <list>
#include <map>
#include <memory>

// One reported value pair.
struct TransactionItem {
  EnumTransactionPropertyType propertyType = TRAN_PROPTYPE_UNKNOWN;
  EnumTransactionItemType itemType = TRAN_ITEMTYPE_UNKNOWN;
  EnumTransactionGroupType group = TRAN_GROUPTYPE_UNKNOWN;
  CComVariant oldValue;  // VT_EMPTY: none recorded
  CComVariant newValue;  // VT_EMPTY: none recorded
};

// One key's rows, in the order they were first stored.
using TransactionItemList = std::list<TransactionItem>;

class CTransactionMap {
 public:
  using Rows = std::map<long, std::unique_ptr<TransactionItemList>>;

  CTransactionMap() = default;
  virtual ~CTransactionMap();
  CTransactionMap(const CTransactionMap&) = delete;
  CTransactionMap& operator=(const CTransactionMap&) = delete;

  // E_INVALIDARG for key 0 or property type 0; the first old value stored
  // for a (key, property, group) is the one that stays.
  [[nodiscard]] HRESULT StoreTransactionData(long key, EnumTransactionItemType itemType,
                                             EnumTransactionPropertyType propertyType, EnumTransactionGroupType group,
                                             const VARIANT* oldValue, const VARIANT* newValue);
  [[nodiscard]] HRESULT SetIgnoreNewData(long value);
  [[nodiscard]] HRESULT SetIgnoreOldData(long value);
  // S_OK when a value of the list changed (group 0: any row; else only the
  // rows of that group), S_FALSE when none did.
  [[nodiscard]] virtual HRESULT HasChanged(const TransactionItemList* list, long group) const;
  // Key 0: every key.  Always S_OK.
  [[nodiscard]] HRESULT DeleteTransactions(long key);
  [[nodiscard]] HRESULT ClearNewData();
  // The number of keys holding a row of (group, item type, property type)
  // whose new value equals `value`; `key` gets the last such key (0: none).
  [[nodiscard]] long FindIndex(long group, long itemType, long propertyType, VARIANT value, long* key) const;
  // The new value of the key's first row of (group, item type, property type).
  bool GetNewValue(long key, long group, long itemType, long propertyType, VARIANT* value) const;

  // Deep copies of every row of `other`, key by key (the flags stay).
  [[nodiscard]] HRESULT CopyRowsFrom(const CTransactionMap& other);

  // The keys in ascending order, for the handlers' walks.
  const Rows& Keys() const { return rows_; }

  // Whether two values count as the same: equal types, doubles within
  // 0.00001, two nulls, or the system's comparison answering equal.
  static bool SameValue(const VARIANT& left, const VARIANT& right);
  // Equal types, and two nulls or the system's comparison answering equal.
  static bool EqualByComparison(const VARIANT& left, const VARIANT& right);

 private:
  long ignoreNew_ = 0;
  long ignoreOld_ = 0;
  Rows rows_;
};
