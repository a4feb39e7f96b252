// Object info, property type information from the data source, unit-test
// properties, and the custom-field machinery of the object implementation.

#include "persistentobject.h"

namespace businesstest {
namespace {

using datasourcetest::TakeError;

// Builds the collection in the order the pairs are given, which matters to tests that stop at a
// bad pair. An empty list gives an empty collection, not a null pointer.
CComPtr<vyComUtils::IPairCollection> Pairs(std::initializer_list<std::pair<const char*, CComVariant>> pairs) {
  CComPtr<vyComUtils::IPairCollection> collection;
  EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_PairCollection, nullptr, CLSCTX_ALL, &collection));
  for (const auto& [key, value] : pairs) {
    CComPtr<vyComUtils::IPair> pair;
    EXPECT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_Pair, nullptr, CLSCTX_ALL, &pair));
    pair->put_Key(Name(key));
    pair->put_Value(value);
    long index = -1;
    EXPECT_EQ(S_OK, collection->Add(pair, &index));
  }
  return collection;
}

using ObjectInfo = PersistentObjectTest;

TEST_F(ObjectInfo, TheObjectIdHoldsTheKeyAndLoadsTheSameRow) {
  CComPtr<PersistentObject> object = Loaded(2);
  CComPtr<vyComUtils::IPairCollection> id;
  ASSERT_EQ(S_OK, object->GetObjectID(&id));
  long count = 0;
  ASSERT_EQ(S_OK, id->get_Count(&count));
  ASSERT_EQ(1, count);
  CComPtr<vyComUtils::IPair> pair;
  // Items are counted from zero, and the index travels as a VARIANT holding a LONG.
  ASSERT_EQ(S_OK, id->Item(CComVariant(0L), &pair));
  CComBSTR key;
  CComVariant value;
  pair->get_Key(&key);
  pair->get_Value(&value);
  EXPECT_EQ(Name("ID"), key);
  EXPECT_EQ(CComVariant(2L), value);

  // The id collection can be handed straight back to Load, wrapped as an IDispatch variant. A
  // fresh object is used, so "Steel" can only come from the row that the id names.
  CComPtr<PersistentObject> again = NewPersistentObject();
  CComQIPtr<IDispatch> dispatch(id.p);
  ASSERT_EQ(S_OK, again->Load(CComVariant(dispatch.p)));
  EXPECT_EQ(CComVariant(u"Steel"), CComVariant(again->GetDomainProperty(Name("Name"))->StoredValue()));
  EXPECT_EQ(E_POINTER, object->GetObjectID(nullptr));
}

// Phone, Lookup and SSN are listed too, so neither a property's read and write flags nor its
// access mask keeps it out of the names.
TEST_F(ObjectInfo, AllPropertyNamesComeOnceEachInNameOrder) {
  CComPtr<vyComUtils::IStringCollection> names;
  ASSERT_EQ(S_OK, object_->GetAllPropertyNames(&names));
  long count = 0;
  ASSERT_EQ(S_OK, names->get_Count(&count));
  QStringList listed;
  for (long index = 0; index < count; ++index) {
    CComBSTR name;
    ASSERT_EQ(S_OK, names->Item(index, &name));
    listed << name.ToQString();
  }
  EXPECT_EQ((QStringList{"Active", "Amount", "Date", "Description", "Extra", "ID", "Lookup", "Name", "Phone",
                         "Quantity", "SSN", "Status"}),
            listed);
}

TEST_F(ObjectInfo, OnlyVariantTrueMakesTheObjectReadOnly) {
  VARIANT_BOOL readOnly = VARIANT_TRUE;
  ASSERT_EQ(S_OK, object_->get_ReadOnly(&readOnly));
  EXPECT_EQ(VARIANT_FALSE, readOnly);
  // VARIANT_TRUE is -1. Putting 1 therefore does not leave the flag as it was: it switches a
  // read-only object back to writable.
  ASSERT_EQ(S_OK, object_->put_ReadOnly(VARIANT_TRUE));
  EXPECT_TRUE(object_->GetReadOnly());
  ASSERT_EQ(S_OK, object_->put_ReadOnly(1));
  EXPECT_FALSE(object_->GetReadOnly());
  EXPECT_EQ(E_POINTER, object_->get_ReadOnly(nullptr));
}

TEST_F(ObjectInfo, PropertyTypeInfoIsAnsweredByTheDataSource) {
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
  ASSERT_EQ(S_OK, object_->GetPropertyTypeInfo(Name("Name"), &info)) << TakeError().description.toStdString();
  ASSERT_NE(nullptr, info.p);
  CComBSTR property;
  short length = 0;
  ASSERT_EQ(S_OK, info->get_PropertyName(&property));
  ASSERT_EQ(S_OK, info->get_Length(&length));
  EXPECT_EQ(Name("Name"), property);
  EXPECT_EQ(80, length);  // the column's length in the data dictionary

  CComPtr<vyComUtils::IStringCollection> names;
  ASSERT_EQ(S_OK, CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &names));
  long index = -1;
  names->Add(Name("Name"), &index);
  names->Add(Name("Amount"), &index);
  CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> infos;
  ASSERT_EQ(S_OK, object_->GetPropertyTypeInfoCollection(names, &infos));
  long count = 0;
  ASSERT_EQ(S_OK, infos->get_Count(&count));
  EXPECT_EQ(2, count);
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> none;
  // An unknown name fails and leaves the out pointer null, so a caller has nothing to release.
  EXPECT_TRUE(FAILED(object_->GetPropertyTypeInfo(Name("NoSuchProperty"), &none)));
  EXPECT_EQ(nullptr, none.p);
  EXPECT_EQ(E_POINTER, object_->GetPropertyTypeInfo(Name("Name"), nullptr));
}

TEST_F(ObjectInfo, UnitTestPropertiesStoreValuesDirectlyUntilABadPair) {
  CComPtr<PersistentObject> object = Loaded(1);
  // The object is read-only and -3 breaks the class's rule for Quantity, yet the pairs below are
  // stored. PutProperties passes by both the accessors and the validity test.
  object->SetReadOnly(true);  // no accessor or check is involved
  EXPECT_EQ(S_OK, object->PutProperties(Pairs({})));
  EXPECT_EQ(1, object->GetObjectState());
  // Pairs are applied in order with no rollback. Quantity already holds -3 and is dirty when
  // "Unknown" ends the call with E_INVALIDARG, and the object state stays at 1.
  EXPECT_EQ(E_INVALIDARG,
            object->PutProperties(Pairs({{"Quantity", CComVariant(-3L)}, {"Unknown", CComVariant(1L)}})));
  EXPECT_EQ(CComVariant(-3L), CComVariant(object->GetDomainProperty(Name("Quantity"))->StoredValue()));
  EXPECT_TRUE(object->GetDomainProperty(Name("Quantity"))->IsDirty());
  EXPECT_EQ(1, object->GetObjectState());
  EXPECT_EQ(E_INVALIDARG, object->PutProperties(Pairs({{"Name", CComVariant()}})));
  // The first non-empty collection to go through without a bad pair moves the state from 1 to 0;
  // the empty one above left it alone.
  EXPECT_EQ(S_OK, object->PutProperties(Pairs({{"Name", CComVariant(u"set directly")}})));
  EXPECT_EQ(0, object->GetObjectState());  // neither new nor loaded: it cannot be saved
  // Cleared first, so that the read-only flag cannot be the reason why Save fails.
  object->SetReadOnly(false);
  EXPECT_EQ(E_FAIL, object->Save());
  EXPECT_EQ(E_POINTER, object->PutProperties(nullptr));
}

TEST_F(ObjectInfo, CustomFieldsHaveNumberedNamesAndSpecsByTypeCode) {
  EXPECT_EQ(Name("CustomFieldIndex0"), CPersistentTestObject::CustomFieldName(0));
  EXPECT_EQ(Name("CustomFieldIndex12"), CPersistentTestObject::CustomFieldName(12));
  // Several codes share one variant type: 1 to 3 all give strings, while 4, 13, 14, 15 and 19 all
  // give VT_I4.
  const struct {
    long type;
    VARTYPE vt;
  } cases[] = {{1, VT_BSTR}, {2, VT_BSTR}, {3, VT_BSTR}, {4, VT_I4},   {13, VT_I4},  {14, VT_I4},  {15, VT_I4},
               {19, VT_I4},  {5, VT_I2},   {16, VT_I2},  {17, VT_I2}, {18, VT_I2},  {7, VT_R4},   {8, VT_R8},
               {9, VT_CY},   {10, VT_BOOL}, {11, VT_DATE}, {12, VT_DATE}};
  for (const auto& c : cases) {
    CDomainPropertySpecBase* spec = nullptr;
    ASSERT_EQ(S_OK, object_->CreateDomainPropertySpec(c.type, &spec)) << c.type;
    CCountedPtr<CDomainPropertySpecBase> held(spec);
    EXPECT_EQ(c.vt, spec->GetVarType()) << c.type;
    // Custom fields have no accessors in the class, so their specs must not claim any.
    EXPECT_FALSE(spec->HasGetter() || spec->HasSetter());
  }
  // 6 is a gap inside the range of codes, while 0 and 20 lie just outside its two ends. A refusal
  // leaves the pointer null.
  for (long refused : {0L, 6L, 20L}) {
    CDomainPropertySpecBase* spec = nullptr;
    EXPECT_EQ(E_FAIL, object_->CreateDomainPropertySpec(refused, &spec)) << refused;
    EXPECT_EQ(nullptr, spec);
  }
  // Making specs does not add fields to the object; the count stays at zero.
  EXPECT_EQ(0, object_->CustomFieldCount());
}

}  // namespace
}  // namespace businesstest
