// Custom fields: a class that has them takes one property per field its data
// source defines, reads them with the rest of a row and writes the changed
// ones with it; a data source without custom fields cannot give any.
#include "customfieldobject.h"
#include "persistentobject.h"

#include "business/framework/MiddleLayerMessages.h"

namespace businesstest {
namespace {

using datasourcetest::TakeError;

// Field types of the test data source's custom fields.
constexpr long kText = 1;
constexpr long kLong = 4;
constexpr long kNoProperty = 6;
constexpr long kDouble = 8;

class CustomFields : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    TheCustomFieldFile() = {};
    ASSERT_EQ(S_OK, RegisterTestClass(CLSID_CustomFieldsTestSource, &CCustomFieldsTestSource::CreateInstance,
                                      &sourceClass_));
  }
  void TearDown() override {
    CoRevokeClassObject(sourceClass_);
    TheCustomFieldFile() = {};
    BusinessTest::TearDown();
  }

  CComPtr<CustomFieldObject> NewObject() {
    CustomFieldObject* made = nullptr;
    EXPECT_EQ(S_OK, CustomFieldObject::CreateInstance(&made));
    CComPtr<CustomFieldObject> held(made);
    EXPECT_EQ(S_OK, held->put_DataConnection(Connection()));
    EXPECT_EQ(S_OK, held->SetFactoryManager(FactoryManager()));
    return held;
  }
  // The data source defines these fields from now on: the class learns them
  // again.
  void DefineFields(std::vector<long> types) {
    TheCustomFieldFile().types = std::move(types);
    NewObject()->SetCustomFieldsAdded(true);
  }
  CComPtr<CustomFieldObject> Loaded(long id) {
    CComPtr<CustomFieldObject> object = NewObject();
    EXPECT_EQ(S_OK, object->Load(ObjectId({{"ID", CComVariant(id)}}))) << TakeError().description.toStdString();
    return object;
  }
  static CComVariant Field(CustomFieldObject* object, long index) {
    CComVariant value;
    CDomainPropertyBase* property = object->GetDomainProperty(CCustomFieldObject::CustomFieldName(index));
    EXPECT_NE(nullptr, property) << index;
    if (property) EXPECT_EQ(S_OK, property->GetValue(&value));
    return value;
  }
  static void Change(CustomFieldObject* object, long index, const CComVariant& value) {
    object->GetDomainProperty(CCustomFieldObject::CustomFieldName(index))->PutValue(value, true);
  }

 private:
  DWORD sourceClass_ = 0;
};

TEST_F(CustomFields, EachFieldTheDataSourceDefinesIsAPropertyOfItsType) {
  // Field 4's definition cannot be read; field 2 is of a type no property holds.
  TheCustomFieldFile().unreadableDefinition = 4;
  DefineFields({kText, kLong, kNoProperty, kDouble, kLong});
  EXPECT_EQ(1, TheCustomFieldFile().refreshes);  // the data sources route their properties anew

  CComPtr<CustomFieldObject> object = NewObject();
  EXPECT_EQ(5, object->CustomFieldCount());
  const struct {
    long index;
    VARTYPE vt;  // VT_EMPTY: no property
  } fields[] = {{0, VT_BSTR}, {1, VT_I4}, {2, VT_EMPTY}, {3, VT_R8}, {4, VT_EMPTY}};
  for (const auto& field : fields) {
    const CComBSTR name = CCustomFieldObject::CustomFieldName(field.index);
    EXPECT_EQ(field.vt != VT_EMPTY, object->DomainProperty(name)) << field.index;
    CDomainPropertyBase* property = object->GetDomainProperty(name);
    if (field.vt == VT_EMPTY || !property) continue;
    CDomainPropertySpecBase* spec = property->GetSpec();
    EXPECT_EQ(field.vt, spec->GetVarType()) << field.index;
    EXPECT_EQ(0, spec->GetFlags()) << "custom fields take no part in the property passes";
    EXPECT_EQ(kDefaultAccessMask, spec->GetAccessMask());
  }
  // The builder's own properties are there as ever.
  EXPECT_TRUE(object->DomainProperty(CComBSTR(u"Name")));
}

TEST_F(CustomFields, FieldsAreReadWithTheRowAndTheChangedOnesWrittenWithIt) {
  DefineFields({kText, kLong});
  TheCustomFieldFile().rows[1] = {{0, CComVariant(CComBSTR(u"Level 2"))}, {1, CComVariant(42L)}};
  CComPtr<CustomFieldObject> object = Loaded(1);
  EXPECT_EQ(CComVariant(CComBSTR(u"Level 2")), Field(object, 0));
  EXPECT_EQ(CComVariant(42L), Field(object, 1));
  EXPECT_FALSE(object->GetDomainProperty(CCustomFieldObject::CustomFieldName(0))->IsDirty());

  // Only the changed field is written.
  Change(object, 1, CComVariant(43L));
  ASSERT_EQ(S_OK, object->Save()) << TakeError().description.toStdString();
  EXPECT_EQ(std::vector<long>{1}, TheCustomFieldFile().writes);
  EXPECT_EQ(CComVariant(43L), Field(Loaded(1), 1));

  // A new object's fields go to its new row.
  CComPtr<CustomFieldObject> made = NewObject();
  ASSERT_EQ(S_OK, made->New());
  ASSERT_EQ(S_OK, made->put_ID(7));
  ASSERT_EQ(S_OK, made->put_Name(CComBSTR(u"Roofing")));
  Change(made, 0, CComVariant(CComBSTR(u"East wing")));
  ASSERT_EQ(S_OK, made->Save()) << TakeError().description.toStdString();
  CComPtr<CustomFieldObject> again = Loaded(7);
  EXPECT_EQ(CComVariant(CComBSTR(u"East wing")), Field(again, 0));
  EXPECT_EQ(CComVariant(), Field(again, 1));
}

TEST_F(CustomFields, AFieldThatCannotBeReadFailsTheLoad) {
  DefineFields({kText, kLong});
  TheCustomFieldFile().unreadableValue = 1;
  CComPtr<CustomFieldObject> object = NewObject();
  EXPECT_EQ(E_ACCESSDENIED, object->Load(ObjectId({{"ID", CComVariant(1L)}})));
}

// The test table's own data source has no custom fields to give.
TEST_F(CustomFields, ADataSourceWithoutCustomFieldsRefusesToAddThem) {
  PersistentObject* made = nullptr;
  ASSERT_EQ(S_OK, PersistentObject::CreateInstance(&made));
  CComPtr<PersistentObject> object(made);
  ASSERT_EQ(S_OK, object->put_DataConnection(Connection()));
  ASSERT_EQ(S_OK, object->SetFactoryManager(FactoryManager()));
  CDomainPropertySpecMap specs;
  long count = -1;
  EXPECT_EQ(E_FAIL, object->AddCustomFieldsToDomainPropertySpecs(specs, kDefaultAccessMask, &count));
  EXPECT_EQ(0, count);
  EXPECT_TRUE(specs.empty());
  EXPECT_TRUE(TakeError().present);
  // Without custom fields, a load and a save never ask for them.
  EXPECT_EQ(0, object->CustomFieldCount());
}

}  // namespace
}  // namespace businesstest
