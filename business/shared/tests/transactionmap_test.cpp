// The transaction map: which old and new values it keeps per item, and how
// it tells a change.
#include "business/shared/TransactionMap.h"

#include "com/bstr.h"

#include <gtest/gtest.h>

namespace {

CComVariant Text(const char16_t* text) { return CComVariant(CComBSTR(text)); }

// Works on a bare map, new for each test, so the tests can use the same keys without meeting each
// other's rows.
class TransactionMapTest : public ::testing::Test {
 protected:
  // Fixes the item type to detail; tests that need another one call the map directly. The result
  // is returned unchecked so that a test can also expect a refusal.
  HRESULT Store(long key, EnumTransactionPropertyType property, EnumTransactionGroupType group, const CComVariant& old,
                const CComVariant& now) {
    return map.StoreTransactionData(key, TRAN_ITEMTYPE_DETAIL, property, group, &old, &now);
  }
  // Gives null for a key the map does not have, which is how a test sees that a key was deleted.
  const TransactionItemList* Rows(long key) const {
    const auto found = map.Keys().find(key);
    return found == map.Keys().end() ? nullptr : found->second.get();
  }
  // Checks neither the key nor the index, so a test must have stored the row first. std::advance
  // works whether or not the list allows access by index.
  const TransactionItem& Row(long key, std::size_t index = 0) const {
    auto row = Rows(key)->begin();
    std::advance(row, index);
    return *row;
  }
  // Group 0 looks at the rows of all groups; any other number looks only at that group's rows.
  HRESULT Changed(long key, long group = 0) const { return map.HasChanged(Rows(key), group); }

  CTransactionMap map;
  const CComVariant empty;
};

TEST_F(TransactionMapTest, TheFirstOldValueStaysAndTheLastNewValueWins) {
  ASSERT_EQ(S_OK, Store(7, TRAN_PROPTYPE_DESCRIPTION, TRAN_GROUPTYPE_ALL, Text(u"A"), Text(u"B")));
  const CComVariant x = Text(u"X"), c = Text(u"C");
  // The item type differs from the first store, yet the same row is found: key, property and group
  // pick the row. Of A to B followed by X to C, A to C remains.
  ASSERT_EQ(S_OK, map.StoreTransactionData(7, TRAN_ITEMTYPE_ADDON, TRAN_PROPTYPE_DESCRIPTION, TRAN_GROUPTYPE_ALL, &x,
                                           &c));
  ASSERT_EQ(1u, Rows(7)->size());
  EXPECT_EQ(QStringLiteral("A"), CComBSTR(Row(7).oldValue.bstrVal).ToQString());
  EXPECT_EQ(QStringLiteral("C"), CComBSTR(Row(7).newValue.bstrVal).ToQString());
  EXPECT_EQ(TRAN_ITEMTYPE_DETAIL, Row(7).itemType);  // the item type of the first store stays too
}

// An empty new value means nothing to record, so the 2.0 on key 7 survives the second store. Key 8
// has no row yet, so one is made with its new value empty.
TEST_F(TransactionMapTest, AnEmptyNewValueChangesNothingOnAnExistingRow) {
  ASSERT_EQ(S_OK, Store(7, TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_TIME_MAT, CComVariant(1.0), CComVariant(2.0)));
  ASSERT_EQ(S_OK, Store(7, TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_TIME_MAT, CComVariant(5.0), empty));
  EXPECT_EQ(2.0, Row(7).newValue.dblVal);
  ASSERT_EQ(S_OK, Store(8, TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_TIME_MAT, CComVariant(1.0), empty));
  EXPECT_EQ(VT_EMPTY, Row(8).newValue.vt);
}

// Both refusals come before anything is added, so no key with an empty list is left behind.
TEST_F(TransactionMapTest, KeyAndPropertyTypeAreRequired) {
  EXPECT_EQ(E_INVALIDARG, Store(0, TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_ALL, empty, empty));
  EXPECT_EQ(E_INVALIDARG, Store(3, TRAN_PROPTYPE_UNKNOWN, TRAN_GROUPTYPE_ALL, empty, empty));
  EXPECT_TRUE(map.Keys().empty());
}

TEST_F(TransactionMapTest, IgnoreFlagsKeepValuesOut) {
  ASSERT_EQ(S_OK, map.SetIgnoreOldData(1));
  // Both texts are 01, but the old one is dropped, so the row goes from empty to 01 and counts as
  // changed.
  ASSERT_EQ(S_OK, Store(4, TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL, Text(u"01"), Text(u"01")));
  EXPECT_EQ(VT_EMPTY, Row(4).oldValue.vt);
  EXPECT_EQ(S_OK, Changed(4));  // an old value that was never recorded differs from any new one
  ASSERT_EQ(S_OK, map.SetIgnoreOldData(0));
  ASSERT_EQ(S_OK, map.SetIgnoreNewData(1));
  // Unlike an empty value passed in, the ignore flag does wipe the 01 already there. The old value
  // stays empty although old data is recorded again, because the row already exists.
  ASSERT_EQ(S_OK, Store(4, TRAN_PROPTYPE_COST_CODE, TRAN_GROUPTYPE_ALL, Text(u"01"), Text(u"02")));
  EXPECT_EQ(VT_EMPTY, Row(4).newValue.vt);  // storing under ignore-new empties the row's new value
  EXPECT_EQ(S_FALSE, Changed(4));           // both empty now
}

// The group is part of what makes a row. Labor goes from 1 to 1 and material from 1 to 3, so the
// whole key counts as changed through its material row alone.
TEST_F(TransactionMapTest, TheSamePropertyInTwoGroupsIsTwoRows) {
  ASSERT_EQ(S_OK, Store(2, TRAN_PROPTYPE_QUANTITY, TRAN_GROUPTYPE_LABOR, CComVariant(1.0), CComVariant(1.0)));
  ASSERT_EQ(S_OK, Store(2, TRAN_PROPTYPE_QUANTITY, TRAN_GROUPTYPE_MATERIAL, CComVariant(1.0), CComVariant(3.0)));
  ASSERT_EQ(2u, Rows(2)->size());
  EXPECT_EQ(S_OK, Changed(2));
  EXPECT_EQ(S_FALSE, Changed(2, TRAN_GROUPTYPE_LABOR));
  EXPECT_EQ(S_OK, Changed(2, TRAN_GROUPTYPE_MATERIAL));
}

TEST_F(TransactionMapTest, WhatCountsAsAChange) {
  struct Case {
    const char* what;
    CComVariant old, now;
    HRESULT changed;
  };
  // A difference of 0.000009 is no change, while one of 0.00001 already is. A difference in type
  // is a change even when the numbers agree, as with the long 5 and the double 5.0. All cases
  // share one property, so the comparison goes by the values' types and not by the property.
  const Case cases[] = {
      {"doubles within the tolerance", CComVariant(10.0), CComVariant(10.000009), S_FALSE},
      {"doubles at the tolerance", CComVariant(10.0), CComVariant(10.00001), S_OK},
      {"a long against a double", CComVariant(5.0), CComVariant(static_cast<LONG>(5)), S_OK},
      {"equal texts", Text(u"Paint"), Text(u"Paint"), S_FALSE},
      {"texts that differ in case", Text(u"Paint"), Text(u"paint"), S_OK},
      {"two nulls", CComVariant::Null(), CComVariant::Null(), S_FALSE},
      {"two empties", CComVariant(), CComVariant(), S_FALSE},
      {"equal flags", CComVariant(true), CComVariant(true), S_FALSE},
  };
  // Every case needs a key of its own, because a second store on the same row would keep the first
  // old value. Counting starts at 1 since key 0 is refused.
  long key = 1;
  for (const Case& c : cases) {
    ASSERT_EQ(S_OK, Store(key, TRAN_PROPTYPE_PRICE_AMOUNT, TRAN_GROUPTYPE_ALL, c.old, c.now));
    EXPECT_EQ(c.changed, Changed(key)) << c.what;
    ++key;
  }
}

TEST_F(TransactionMapTest, DeletingKeysAndClearingNewValues) {
  // Key 0 means every key. Deleting from an empty map, or deleting a key that is not there,
  // succeeds and changes nothing.
  EXPECT_EQ(S_OK, map.DeleteTransactions(0));
  EXPECT_EQ(S_OK, map.DeleteTransactions(42));
  ASSERT_EQ(S_OK, Store(1, TRAN_PROPTYPE_COST_AMOUNT, TRAN_GROUPTYPE_ALL, CComVariant(1.0), CComVariant(2.0)));
  ASSERT_EQ(S_OK, Store(2, TRAN_PROPTYPE_COST_AMOUNT, TRAN_GROUPTYPE_ALL, CComVariant(1.0), CComVariant(2.0)));
  EXPECT_EQ(S_OK, map.DeleteTransactions(42));
  EXPECT_EQ(2u, map.Keys().size());
  // Clears the new values but keeps the rows and their old values, here 1.0.
  ASSERT_EQ(S_OK, map.ClearNewData());
  EXPECT_EQ(VT_EMPTY, Row(2).newValue.vt);
  EXPECT_EQ(1.0, Row(2).oldValue.dblVal);
  EXPECT_EQ(S_OK, map.DeleteTransactions(1));
  EXPECT_EQ(nullptr, Rows(1));
  EXPECT_EQ(S_OK, map.DeleteTransactions(0));
  EXPECT_TRUE(map.Keys().empty());
}

TEST_F(TransactionMapTest, FindIndexCountsKeysAndGivesTheHighest) {
  // Starts at -1 to show that a search without a match sets the key to 0 and does not leave it
  // alone.
  long key = -1;
  EXPECT_EQ(0, map.FindIndex(TRAN_GROUPTYPE_CCO, TRAN_ITEMTYPE_DETAIL, TRAN_PROPTYPE_COMMITMENT_ITEM,
                             CComVariant(static_cast<LONG>(3)), &key));
  EXPECT_EQ(0, key);
  // The keys go in out of order, and key 6 gets the value 2, so a search for 3 must pass over it.
  for (long k : {9L, 4L, 6L})
    ASSERT_EQ(S_OK, Store(k, TRAN_PROPTYPE_COMMITMENT_ITEM, TRAN_GROUPTYPE_CCO, empty,
                          CComVariant(static_cast<LONG>(k == 6 ? 2 : 3))));
  // Keys 9 and 4 match, which makes a count of 2 and a highest key of 9, although 9 was stored
  // first.
  EXPECT_EQ(2, map.FindIndex(TRAN_GROUPTYPE_CCO, TRAN_ITEMTYPE_DETAIL, TRAN_PROPTYPE_COMMITMENT_ITEM,
                             CComVariant(static_cast<LONG>(3)), &key));
  EXPECT_EQ(9, key);
}

TEST_F(TransactionMapTest, GetNewValueFindsTheRowOfAllThreeNumbers) {
  CComVariant value;
  EXPECT_FALSE(map.GetNewValue(0, TRAN_GROUPTYPE_ALL, TRAN_ITEMTYPE_DETAIL, TRAN_PROPTYPE_DESCRIPTION, &value));
  EXPECT_FALSE(map.GetNewValue(5, TRAN_GROUPTYPE_ALL, TRAN_ITEMTYPE_DETAIL, TRAN_PROPTYPE_DESCRIPTION, &value));
  ASSERT_EQ(S_OK, Store(5, TRAN_PROPTYPE_DESCRIPTION, TRAN_GROUPTYPE_ALL, Text(u"a"), Text(u"b")));
  // The item type counts in this lookup, whereas storing finds an existing row without it.
  EXPECT_FALSE(map.GetNewValue(5, TRAN_GROUPTYPE_ALL, TRAN_ITEMTYPE_ADDON, TRAN_PROPTYPE_DESCRIPTION, &value));
  ASSERT_TRUE(map.GetNewValue(5, TRAN_GROUPTYPE_ALL, TRAN_ITEMTYPE_DETAIL, TRAN_PROPTYPE_DESCRIPTION, &value));
  EXPECT_EQ(QStringLiteral("b"), CComBSTR(value.bstrVal).ToQString());
}

}  // namespace
