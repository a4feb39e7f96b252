/*
 * Supplies the persistent class that the tests run against, and the fixture that creates, loads
 * and checks its objects. One static map ties each property name to a policy and a pair of
 * accessors, and those accessors pass the same name on to the typed get and put of the base. The
 * validity hooks hold two simple rules, and other hooks count their calls or return a result that
 * a test can set. The fixture connects each new object to the test database, and reads rows back
 * through a separate source, so that a check does not rest on the object under test.
 */
#include "persistentobject.h"

#include "win/module.h"

namespace businesstest {

// GetModuleHandle finds only a module that is already loaded and adds no reference, so the handle
// must not be freed.
HINSTANCE CPersistentTestObject::ResourceInstance() { return GetModuleHandleA("Alterwise"); }

const CDomainPropertySpecMapInfo& CPersistentTestObject::GetDomainPropertySpecMap() {
  using T = CPersistentTestObject;
  // Built once, on the first call, and shared by every instance after that. Initialisation of a
  // local static is thread-safe, and the reference returned stays valid until the program ends.
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    CDomainPropertySpecMap& map = made.specs;
    AddDomainPropertySpec<T, long_DomainPropertyPolicies>(map, "ID", &T::get_ID, &T::put_ID)
        .SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    AddDomainPropertySpec<T, BSTR_DomainPropertyPolicies>(map, "Name", &T::get_Name, &T::put_Name);
    AddDomainPropertySpec<T, BSTR_DomainPropertyPolicies>(map, "Description", &T::get_Description, &T::put_Description);
    AddDomainPropertySpec<T, CURRENCY_DomainPropertyPolicies>(map, "Amount", &T::get_Amount, &T::put_Amount);
    AddDomainPropertySpec<T, short_DomainPropertyPolicies>(map, "Quantity", &T::get_Quantity, &T::put_Quantity);
    AddDomainPropertySpec<T, VARIANT_BOOL_DomainPropertyPolicies>(map, "Active", &T::get_Active, &T::put_Active);
    AddDomainPropertySpec<T, DATE_DomainPropertyPolicies>(map, "Date", &T::get_Date, &T::put_Date);
    AddDomainPropertySpec<T, short_DomainPropertyPolicies>(map, "Status", &T::get_Status, &T::put_Status);
    AddDomainPropertySpec<T, QZCustomBstr_DomainPropertyPolicies>(map, "Extra", &T::get_Extra, &T::put_Extra);
    // Read on load, never written.
    AddDomainPropertySpec<T, BSTR_DomainPropertyPolicies>(map, "Phone", &T::get_Phone, &T::put_Phone)
        .SetFlags(vyPropertyPass::kRead);
    // Neither read nor written.
    AddDomainPropertySpec<T, BSTR_DomainPropertyPolicies>(map, "Lookup", &T::get_Lookup, &T::put_Lookup).SetFlags(0);
    // Outside the default access mask.
    AddDomainPropertySpec<T, long_DomainPropertyPolicies>(map, "SSN", &T::get_SSN, &T::put_SSN, 0x0001);
    // The single key property. GetObjectID answers with one pair for it, and the ids that the
    // fixture builds use the same name.
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

namespace {

// On success the caller owns the one reference given up by Detach. If the object cannot be
// created, the out pointer is left untouched and the error is returned.
HRESULT MakeFailure(const char* property, const char* description, const VARIANT& value,
                    IValidationFailure** failure) {
  CComPtr<IValidationFailure> made;
  const HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_ValidationFailure, nullptr, CLSCTX_ALL, &made);
  if (FAILED(hr)) return hr;
  made->put_Code(1);
  made->put_Description(CComBSTR(QString::fromUtf8(description)));
  made->put_PropertyName(CComBSTR(QString::fromUtf8(property)));
  made->put_PropertyValue(value);
  *failure = made.Detach();
  return S_OK;
}

}  // namespace

HRESULT CPersistentTestObject::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  ++objectTests;
  CComVariant name;
  HRESULT hr = GetDomainPropertyValue(QStringLiteral("Name"), &name);
  if (FAILED(hr)) return hr;
  *valid = name.vt == VT_BSTR && SysStringLen(name.bstrVal) > 0 ? VARIANT_TRUE : VARIANT_FALSE;
  // An invalid object still gives S_OK, with the reason in failure; an error code means that the
  // test itself could not be carried out. A name that is not a string, such as VT_NULL, counts as
  // missing, just like an empty one.
  return *valid == VARIANT_TRUE ? S_OK : MakeFailure("Name", "A name is required.", name, failure);
}

// Runs for each property but has a rule for Quantity alone; other names are accepted with whatever
// value they bring.
HRESULT CPersistentTestObject::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value,
                                                           IValidationFailure** failure) {
  *valid = VARIANT_TRUE;
  if (CComBSTR(name) == CComBSTR(QStringLiteral("Quantity"))) {
    CComVariant number;
    // The value arrives in the caller's type, so it is converted before the comparison: both a
    // LONG of -2 and the string "-2" are refused. A value that does not convert, such as "many",
    // passes here, and PutProperty reports it as a type mismatch.
    if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_I4)) && number.lVal < 0) {
      *valid = VARIANT_FALSE;
      return MakeFailure("Quantity", "A quantity may not be negative.", value, failure);
    }
  }
  return S_OK;
}

// Returned as it stands, so a test can choose how the step after loading ends.
HRESULT CPersistentTestObject::AfterObjectPopulated() { return populatedResult; }

HRESULT CPersistentTestObject::BeforeSave() {
  ++beforeSaves;
  return S_OK;
}

// The property name is made into a string for the lookup and for the source text: Quantity yields
// get_Quantity, which asks for "Quantity" and names itself
// "CPersistentTestObject::get_Quantity()". The name must match an entry of the spec map exactly,
// since lookups are case-sensitive.
#define VY_TEST_PROPERTY(Name, Policy, V)                                                      \
  HRESULT CPersistentTestObject::get_##Name(V* v) {                                             \
    return GetTypedProperty<Policy>(#Name, v, "CPersistentTestObject::get_" #Name "()");        \
  }                                                                                            \
  HRESULT CPersistentTestObject::put_##Name(V v) {                                              \
    return PutTypedProperty<Policy>(#Name, v, "CPersistentTestObject::put_" #Name "()");        \
  }

// Policy and value type must agree with the entry of the same name in GetDomainPropertySpecMap.
// That map takes the address of each accessor, so a property added there needs a line here to
// link.
VY_TEST_PROPERTY(ID, long_DomainPropertyPolicies, LONG)
VY_TEST_PROPERTY(Name, BSTR_DomainPropertyPolicies, BSTR)
VY_TEST_PROPERTY(Description, BSTR_DomainPropertyPolicies, BSTR)
VY_TEST_PROPERTY(Amount, CURRENCY_DomainPropertyPolicies, CY)
VY_TEST_PROPERTY(Quantity, short_DomainPropertyPolicies, SHORT)
VY_TEST_PROPERTY(Active, VARIANT_BOOL_DomainPropertyPolicies, VARIANT_BOOL)
VY_TEST_PROPERTY(Date, DATE_DomainPropertyPolicies, DATE)
VY_TEST_PROPERTY(Status, short_DomainPropertyPolicies, SHORT)
VY_TEST_PROPERTY(Extra, QZCustomBstr_DomainPropertyPolicies, BSTR)
VY_TEST_PROPERTY(Phone, BSTR_DomainPropertyPolicies, BSTR)
VY_TEST_PROPERTY(Lookup, BSTR_DomainPropertyPolicies, BSTR)
VY_TEST_PROPERTY(SSN, long_DomainPropertyPolicies, LONG)

#undef VY_TEST_PROPERTY

// ---------------------------------------------------------------------------

void PersistentObjectTest::SetUp() {
  // The base goes first because the new object is given the connection and the factory manager at
  // once.
  BusinessTest::SetUp();
  object_ = NewPersistentObject();
}

void PersistentObjectTest::TearDown() {
  // The object was given the connection, so it is released before the base takes its part down.
  object_.Release();
  BusinessTest::TearDown();
}

// A new object has no references yet; held takes the first one before any interface call could add
// and drop one and so destroy the object.
CComPtr<PersistentObject> PersistentObjectTest::NewPersistentObject() {
  PersistentObject* made = nullptr;
  EXPECT_EQ(S_OK, PersistentObject::CreateInstance(&made));
  CComPtr<PersistentObject> held(made);
  EXPECT_EQ(S_OK, held->put_DataConnection(Connection()));
  EXPECT_EQ(S_OK, held->SetFactoryManager(FactoryManager()));
  return held;
}

// A failed load is recorded as a test failure, but the object is still returned, so the caller's
// test goes on.
CComPtr<PersistentObject> PersistentObjectTest::Loaded(long id) {
  CComPtr<PersistentObject> object = NewPersistentObject();
  EXPECT_EQ(S_OK, object->Load(ObjectId({{"ID", CComVariant(id)}})));
  return object;
}

// Opens a source of its own, so the answer shows what reached the table and not what an object
// keeps in memory. If no row has this id, the result is an empty variant.
CComVariant PersistentObjectTest::Stored(long id, const char* property) {
  CComPtr<datasourcetest::TestObject> source = NewSource();
  CComVariant value;
  EXPECT_EQ(S_OK, source->Open());
  VARIANT_BOOL found = VARIANT_FALSE;
  EXPECT_EQ(S_OK, source->FindRowEQ(ObjectId({{"ID", CComVariant(id)}}), &found));
  if (found == VARIANT_TRUE) {
    EXPECT_EQ(S_OK, source->GetColumnValue(CComBSTR(QString::fromLatin1(property)), &value)) << property;
  }
  EXPECT_EQ(S_OK, source->Close());
  return value;
}

bool PersistentObjectTest::RowExists(long id) {
  CComPtr<datasourcetest::TestObject> source = NewSource();
  EXPECT_EQ(S_OK, source->Open());
  VARIANT_BOOL found = VARIANT_FALSE;
  // The call succeeds whether or not a row matches; only the flag tells the two apart.
  EXPECT_EQ(S_OK, source->FindRowEQ(ObjectId({{"ID", CComVariant(id)}}), &found));
  EXPECT_EQ(S_OK, source->Close());
  return found == VARIANT_TRUE;
}

}  // namespace businesstest
