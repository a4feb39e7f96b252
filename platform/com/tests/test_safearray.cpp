/*
 * Exercises the SAFEARRAY functions on a two-dimensional table of VARIANTs and on vectors of
 * numbers, texts and objects. Elements go in and come out as copies, so the tests compare
 * pointers, lengths and reference counts to see who owns what. Arrays are destroyed by an
 * ArrayGuard, by a VARIANT that has taken them over, or by the test itself. A lock has to be given
 * back before any of these can succeed, since a locked array refuses to be destroyed.
 */
#include "com/safearray.h"

#include "counted_object.h"

#include <gtest/gtest.h>

namespace {

using vycomtest::CountedObject;

// Destroys an array at the end of a test (ASan reports anything it misses).
struct ArrayGuard {
  // Owned by the guard. It must be unlocked when the guard ends, or the destruction fails and with
  // it the test.
  SAFEARRAY* array;
  ~ArrayGuard() { EXPECT_EQ(SafeArrayDestroy(array), S_OK); }
};

// The timestamp shape: `rows` entries of three kinds, bounds {rows, 0}, {3, 0}.
SAFEARRAY* MakeTable(ULONG rows) {
  // Each bound is an element count followed by a lower bound, in the order of the dimensions: rows
  // first, then kinds.
  const SAFEARRAYBOUND bounds[] = {{rows, 0}, {3, 0}};
  return SafeArrayCreate(VT_VARIANT, 2, bounds);
}

QString CellText(LONG row, LONG kind) { return QStringLiteral("r%1k%2").arg(row).arg(kind); }

// Fills a table of 5 rows and 3 kinds, reads it back, then checks where the cells lie in memory.
TEST(SafeArray, TwoDimensionalVariantTableByEntryAndKind) {
  const ULONG rows = 5;
  SAFEARRAY* table = MakeTable(rows);
  ASSERT_NE(table, nullptr);
  ArrayGuard guard{table};
  EXPECT_EQ(SafeArrayGetDim(table), 2u);
  EXPECT_EQ(SafeArrayGetElemsize(table), sizeof(VARIANT));
  VARTYPE vt = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(table, &vt), S_OK);
  EXPECT_EQ(vt, VT_VARIANT);
  EXPECT_TRUE(table->fFeatures & FADF_VARIANT);

  LONG bound = -1;
  ASSERT_EQ(SafeArrayGetUBound(table, 1, &bound), S_OK);
  // An upper bound is the last valid index and not a count: 5 rows from 0 end at 4, 3 kinds at 2.
  EXPECT_EQ(bound, LONG(rows - 1));
  ASSERT_EQ(SafeArrayGetUBound(table, 2, &bound), S_OK);
  EXPECT_EQ(bound, 2);
  ASSERT_EQ(SafeArrayGetLBound(table, 1, &bound), S_OK);
  EXPECT_EQ(bound, 0);
  // Dimensions are numbered from 1, so 0 and 3 are both outside a table of two.
  EXPECT_EQ(SafeArrayGetUBound(table, 0, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(table, 3, &bound), DISP_E_BADINDEX);
  // Stored in reverse inside the structure.
  EXPECT_EQ(table->rgsabound[1].cElements, rows);
  EXPECT_EQ(table->rgsabound[0].cElements, 3u);

  for (LONG row = 0; row < LONG(rows); ++row) {
    for (LONG kind = 0; kind < 3; ++kind) {
      // Indices are given in the order of the dimensions, although the structure stores its bounds
      // the other way round.
      const LONG at[] = {row, kind};
      CComVariant value(CellText(row, kind));
      ASSERT_EQ(SafeArrayPutElement(table, at, &value), S_OK);
      EXPECT_EQ(value.vt, VT_BSTR);  // the array took a copy
    }
  }
  for (LONG row = 0; row < LONG(rows); ++row) {
    for (LONG kind = 0; kind < 3; ++kind) {
      const LONG at[] = {row, kind};
      CComVariant value;
      VariantClear(&value);
      ASSERT_EQ(SafeArrayGetElement(table, at, &value), S_OK);
      EXPECT_EQ(QStringFromBSTR(value.bstrVal), CellText(row, kind));
    }
  }
  // Replacing an element frees the old value.
  const LONG first[] = {0, 0};
  // The cell still holds the text r0k0, which has to be freed when the number takes its place.
  CComVariant replacement(7);
  ASSERT_EQ(SafeArrayPutElement(table, first, &replacement), S_OK);

  // The first dimension varies fastest.
  void* origin = nullptr;
  void* nextRow = nullptr;
  void* nextKind = nullptr;
  const LONG rowOne[] = {1, 0};
  const LONG kindOne[] = {0, 1};
  ASSERT_EQ(SafeArrayPtrOfIndex(table, first, &origin), S_OK);
  ASSERT_EQ(SafeArrayPtrOfIndex(table, rowOne, &nextRow), S_OK);
  ASSERT_EQ(SafeArrayPtrOfIndex(table, kindOne, &nextKind), S_OK);
  // A cell lies at row + kind * rows. With 5 rows the next row is 1 VARIANT away and the next kind
  // 5.
  EXPECT_EQ(static_cast<char*>(nextRow) - static_cast<char*>(origin), LONG(sizeof(VARIANT)));
  EXPECT_EQ(static_cast<char*>(nextKind) - static_cast<char*>(origin), LONG(rows * sizeof(VARIANT)));
}

TEST(SafeArray, RefusesIndicesOutOfBounds) {
  SAFEARRAY* table = MakeTable(2);
  ArrayGuard guard{table};
  const CComVariant value(1);
  // Valid are rows 0 to 1 and kinds 0 to 2. Each pair has one index just outside and the other one
  // valid, so both dimensions are checked at both ends.
  const LONG outside[][2] = {{2, 0}, {0, 3}, {-1, 0}, {0, -1}};
  for (const auto& at : outside) {
    EXPECT_EQ(SafeArrayPutElement(table, at, &value), DISP_E_BADINDEX) << at[0] << "," << at[1];
    CComVariant out;
    EXPECT_EQ(SafeArrayGetElement(table, at, &out), DISP_E_BADINDEX);
  }
  // With lower bounds other than 0.
  SAFEARRAY* vector = SafeArrayCreateVector(VT_I4, -2, 3);
  ArrayGuard vectorGuard{vector};
  const LONG number = 9;
  // Three elements from -2 are -2, -1 and 0, so -3 and 1 are the nearest indices outside.
  for (LONG index : {-3L, 1L}) EXPECT_EQ(SafeArrayPutElement(vector, &index, &number), DISP_E_BADINDEX);
  for (LONG index : {-2L, 0L}) EXPECT_EQ(SafeArrayPutElement(vector, &index, &number), S_OK);
  LONG read = 0;
  const LONG last = 0;
  ASSERT_EQ(SafeArrayGetElement(vector, &last, &read), S_OK);
  EXPECT_EQ(read, 9);
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetUBound(vector, 1, &upper), S_OK);
  EXPECT_EQ(upper, 0);
}

TEST(SafeArray, LockedArrayIsNotDestroyed) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ASSERT_NE(array, nullptr);
  const LONG index = 1;
  CComBSTR text(u"kept");
  // For a text the BSTR itself is passed, not the address of the variable that holds it.
  ASSERT_EQ(SafeArrayPutElement(array, &index, text.m_str), S_OK);
  ASSERT_EQ(SafeArrayLock(array), S_OK);
  // A refused destruction must leave the array whole: it is unlocked and read further down.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnlock(array), S_OK);
  // The count is back at zero, so there is no lock to give back.
  EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);

  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
  EXPECT_EQ(QStringFromBSTR(static_cast<BSTR*>(data)[1]), QStringLiteral("kept"));
  // An element that was never written is a null BSTR.
  EXPECT_EQ(static_cast<BSTR*>(data)[0], nullptr);
  // SafeArrayAccessData holds a lock just as SafeArrayLock does, until SafeArrayUnaccessData.
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, CopiesTextAndReferencesObjects) {
  SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ArrayGuard textsGuard{texts};
  const LONG zero = 0;
  // A zero in the middle: copying by length keeps 3 characters, while stopping at the zero would
  // keep 1.
  CComBSTR source(3, u"a\0b");
  ASSERT_EQ(SafeArrayPutElement(texts, &zero, source.m_str), S_OK);
  BSTR out = nullptr;
  ASSERT_EQ(SafeArrayGetElement(texts, &zero, &out), S_OK);
  EXPECT_NE(out, source.m_str);
  EXPECT_EQ(SysStringLen(out), 3u);
  SysFreeString(out);

  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(texts, &copy), S_OK);
  ArrayGuard copyGuard{copy};
  BSTR* copied = nullptr;
  BSTR* original = nullptr;
  ASSERT_EQ(SafeArrayAccessData(copy, reinterpret_cast<void**>(&copied)), S_OK);
  ASSERT_EQ(SafeArrayAccessData(texts, reinterpret_cast<void**>(&original)), S_OK);
  EXPECT_NE(copied[0], original[0]);
  EXPECT_EQ(SysStringLen(copied[0]), 3u);
  // An element that was never set stays null in the copy and does not become an empty text.
  EXPECT_EQ(copied[1], nullptr);
  // Both locks are given back here because the guards destroy the arrays at the end of the test.
  SafeArrayUnaccessData(copy);
  SafeArrayUnaccessData(texts);

  // Starts with one reference of its own and must outlive the arrays that refer to it, hence the
  // inner block.
  CountedObject object;
  {
    SAFEARRAY* objects = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    ArrayGuard objectsGuard{objects};
    ASSERT_EQ(SafeArrayPutElement(objects, &zero, static_cast<IUnknown*>(&object)), S_OK);
    EXPECT_EQ(object.references(), 2u);
    IUnknown* read = nullptr;
    ASSERT_EQ(SafeArrayGetElement(objects, &zero, &read), S_OK);
    EXPECT_EQ(read, &object);
    EXPECT_EQ(object.references(), 3u);
    read->Release();
    SAFEARRAY* objectsCopy = nullptr;
    ASSERT_EQ(SafeArrayCopy(objects, &objectsCopy), S_OK);
    // One reference is the object's own, one the array's and one the copy's; the one read out was
    // released before.
    EXPECT_EQ(object.references(), 3u);
    EXPECT_EQ(SafeArrayDestroy(objectsCopy), S_OK);
  }
  EXPECT_EQ(object.references(), 1u);
}

TEST(SafeArray, AVariantOwnsItsArray) {
  SAFEARRAY* table = MakeTable(2);
  const LONG at[] = {1, 2};
  const CComVariant text(u"cell");
  ASSERT_EQ(SafeArrayPutElement(table, at, &text), S_OK);
  CComVariant holder;
  // From here on holder owns the table and destroys it, which is why no ArrayGuard is used.
  holder.vt = VT_ARRAY | VT_VARIANT;
  holder.parray = table;

  CComVariant copy(holder);
  ASSERT_EQ(copy.vt, VT_ARRAY | VT_VARIANT);
  // Copying the VARIANT copies the array with its cells. A shared pointer would be destroyed
  // twice.
  EXPECT_NE(copy.parray, table);
  CComVariant cell;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, at, &cell), S_OK);
  EXPECT_EQ(QStringFromBSTR(cell.bstrVal), QStringLiteral("cell"));
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetUBound(copy.parray, 1, &upper), S_OK);
  EXPECT_EQ(upper, 1);

  CComVariant converted;
  EXPECT_EQ(VariantChangeType(&converted, &holder, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
  // Both holders destroy their own array.
}

TEST(SafeArray, RefusesBadShapesAndTypes) {
  const SAFEARRAYBOUND bound{1, 0};
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_NULL, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
  // Nearly 2 to the 64th cells, before the size of a VARIANT is multiplied in, so the byte count
  // cannot be held and must not wrap round to a small one.
  const SAFEARRAYBOUND huge[] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
  // Not null at first, so the check shows that copying a null array sets the result to null.
  SAFEARRAY* copy = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
  EXPECT_EQ(copy, nullptr);

  SAFEARRAY* emptyArray = SafeArrayCreateVector(VT_R8, 0, 0);
  ASSERT_NE(emptyArray, nullptr);
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetUBound(emptyArray, 1, &upper), S_OK);
  // Lower bound plus count minus one: 0 + 0 - 1.
  EXPECT_EQ(upper, -1);
  EXPECT_EQ(SafeArrayDestroy(emptyArray), S_OK);
}

}  // namespace
