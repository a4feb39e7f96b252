// A persistent business class over the test data source: typed, validated,
// named properties stored in the test table, with the framework's object
// implementation, named-property access, concurrency and object info.
#pragma once

#include "businesstest.h"
#include "business/framework/NamedPropertyImpl.h"
#include "business/framework/ObjectInfoImpl.h"
#include "business/framework/PersistentObjectImpl.h"

namespace businesstest {

// Declares a COM test object and the fixture that drives it against a table in a data file. Values
// enter through the put accessors, are held as named properties with dirty flags, and reach the
// table on Save; Load brings a row back the same way. The accessor list stands twice, pure in the
// interface and overridden in the class, so both must change together. The public counters and
// switches at the end of the class let a test steer the validation and load hooks or see that they
// ran.
inline constexpr CLSID CLSID_PersistentTestObject = MakeGuid("0C6E2B91-4A7D-4F38-9E15-B7D2A3C84F60");

// The class's own dual interface: its property accessors.
struct IPersistentTestObject : IDispatch {
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT put_ID(LONG v) = 0;
  // The caller owns the returned string and frees it with SysFreeString.
  virtual HRESULT get_Name(BSTR* v) = 0;
  virtual HRESULT put_Name(BSTR v) = 0;
  virtual HRESULT get_Description(BSTR* v) = 0;
  virtual HRESULT put_Description(BSTR v) = 0;
  // CY is a 64-bit integer counting ten-thousandths, so 123.45 travels as 1234500.
  virtual HRESULT get_Amount(CY* v) = 0;
  virtual HRESULT put_Amount(CY v) = 0;
  virtual HRESULT get_Quantity(SHORT* v) = 0;
  virtual HRESULT put_Quantity(SHORT v) = 0;
  // VARIANT_TRUE is -1, not 1, so compare with the constants.
  virtual HRESULT get_Active(VARIANT_BOOL* v) = 0;
  virtual HRESULT put_Active(VARIANT_BOOL v) = 0;
  // DATE counts days from 30 December 1899; 45292.0 is 1 January 2024.
  virtual HRESULT get_Date(DATE* v) = 0;
  virtual HRESULT put_Date(DATE v) = 0;
  // The accessor uses SHORT, but the column reads back from the table as a LONG.
  virtual HRESULT get_Status(SHORT* v) = 0;
  virtual HRESULT put_Status(SHORT v) = 0;
  virtual HRESULT get_Extra(BSTR* v) = 0;
  virtual HRESULT put_Extra(BSTR v) = 0;
  // Load fills this property, but a save leaves its column alone.
  virtual HRESULT get_Phone(BSTR* v) = 0;
  virtual HRESULT put_Phone(BSTR v) = 0;
  // Neither Load nor Save moves this property between object and table.
  virtual HRESULT get_Lookup(BSTR* v) = 0;
  virtual HRESULT put_Lookup(BSTR v) = 0;
  // The access mask of an ordinary test object shuts this property out, so both accessors fail
  // with E_FAIL.
  virtual HRESULT get_SSN(LONG* v) = 0;
  virtual HRESULT put_SSN(LONG v) = 0;
};

}  // namespace businesstest

// The specialisation has to stand outside businesstest, in the namespace of the primary template,
// and before the class below makes use of it. That is why the namespace is closed and opened
// again.
template <> inline constexpr IID IIDOf<businesstest::IPersistentTestObject> = MakeGuid("E4A19C52-7B3D-4C06-8F21-95D6B0A7E3C8");
VY_DISPATCH_TABLE(businesstest::IPersistentTestObject)

namespace businesstest {

// The framework bases take the class itself as template argument, so they can reach its static
// members and hooks without a virtual call.
class CPersistentTestObject
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CPersistentTestObject, &CLSID_PersistentTestObject>,
      public ISupportErrorInfo,
      public CDualInterface<IPersistentTestObject>,
      public vyLogComErrorImpl<CPersistentTestObject>,
      public IPersistentObjectImpl<CPersistentTestObject>,
      public CObjectImpl<CPersistentTestObject, &datasourcetest::CLSID_TestDataSource>,
      public IRequireFactoryManagerImpl<CPersistentTestObject>,
      public INamedPropertyImpl<CPersistentTestObject>,
      public ISupportPropertyTypeInfoImpl<CPersistentTestObject>,
      public CObjectSupportPropertyTypeInfoImpl<CPersistentTestObject>,
      public IConcurrencyImpl<CPersistentTestObject>,
      public IObjectInfoImpl<CPersistentTestObject>,
      public ISupportCloningImpl<CPersistentTestObject>,
      public IUnitTestPropertiesImpl<CPersistentTestObject>,
      public IConnectionEventsImpl<CPersistentTestObject>,
      public IRequireDataConnectionImpl<CPersistentTestObject> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.PersistentTestObject";

  VY_COM_INTERFACES(CPersistentTestObject,
                    VY_COM_ENTRY(IPersistentTestObject),
                    VY_COM_ENTRY2(IDispatch, IPersistentTestObject),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::INamedProperty),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IObjectInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::ISupportCloning),
                    VY_COM_ENTRY(vyMiddleLayer::ISupportPropertyTypeInfo),
                    VY_COM_ENTRY(Costrail::IUnitTestProperties),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IConcurrency),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager))
  VY_MULTI_DISPATCH_ONLY(CPersistentTestObject, IPersistentTestObject, vyMiddleLayerBusiness::IPersistentObject,
                         vyMiddleLayerBusiness::INamedProperty, vyMiddleLayerBusiness::IObjectInfo,
                         vyMiddleLayerBusiness::IConcurrency)
  VY_SUPPORTS_ERROR_INFO_FOR(IPersistentTestObject)

  static HINSTANCE ResourceInstance();
  // One map serves the whole class; it pairs each property name with the spec that the object's
  // property of that name points to.
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  // The class's tests: a name is required; a quantity may not be negative.
  HRESULT DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) override;
  // Judges one proposed value before it is stored; after a refusal the property keeps its earlier
  // value. It carries no override, so the compiler does not check this signature against a base.
  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR name, VARIANT value, IValidationFailure** failure);
  // A failure here becomes the result of Load, and a fresh object then stays in state 0.
  HRESULT AfterObjectPopulated() override;
  // Runs on a save even when the object test is skipped.
  HRESULT BeforeSave() override;
  // When true, Save accepts an earlier successful IsValid instead of testing again. An accepted
  // put clears the validated flag, so the next save tests anyway.
  bool TrustValidatedFlag() override { return trustValidated; }

  HRESULT get_ID(LONG* v) override;
  HRESULT put_ID(LONG v) override;
  HRESULT get_Name(BSTR* v) override;
  HRESULT put_Name(BSTR v) override;
  HRESULT get_Description(BSTR* v) override;
  HRESULT put_Description(BSTR v) override;
  HRESULT get_Amount(CY* v) override;
  HRESULT put_Amount(CY v) override;
  HRESULT get_Quantity(SHORT* v) override;
  HRESULT put_Quantity(SHORT v) override;
  HRESULT get_Active(VARIANT_BOOL* v) override;
  HRESULT put_Active(VARIANT_BOOL v) override;
  HRESULT get_Date(DATE* v) override;
  HRESULT put_Date(DATE v) override;
  HRESULT get_Status(SHORT* v) override;
  HRESULT put_Status(SHORT v) override;
  HRESULT get_Extra(BSTR* v) override;
  HRESULT put_Extra(BSTR v) override;
  HRESULT get_Phone(BSTR* v) override;
  HRESULT put_Phone(BSTR v) override;
  HRESULT get_Lookup(BSTR* v) override;
  HRESULT put_Lookup(BSTR v) override;
  HRESULT get_SSN(LONG* v) override;
  HRESULT put_SSN(LONG v) override;

  // Test hooks.
  bool trustValidated = false;
  // Set to a failure code to make the populated hook, and with it Load, fail.
  HRESULT populatedResult = S_OK;
  // Reset it after an explicit IsValid, so that the count belongs to the save alone.
  int objectTests = 0;
  int beforeSaves = 0;
};

using PersistentObject = CComObject<CPersistentTestObject>;

class PersistentObjectTest : public BusinessTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  CComPtr<PersistentObject> NewPersistentObject();
  // A new object loaded from row `id`.
  CComPtr<PersistentObject> Loaded(long id);
  // The test table's value of `property` in row `id`, read afresh from the
  // file through a new data source.
  CComVariant Stored(long id, const char* property);
  bool RowExists(long id);

  // Ready before the test body starts, but neither new nor loaded: Save fails until New or Load
  // has been called.
  CComPtr<PersistentObject> object_;
};

// A property's name as the object takes it.
inline CComBSTR Name(const char* text) { return CComBSTR(QString::fromUtf8(text)); }

}  // namespace businesstest
