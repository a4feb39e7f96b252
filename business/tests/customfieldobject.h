// A persistent business class whose objects have custom fields, over a test
// data source that defines them: the fields and their values are kept for
// the process by row, as a data file would keep them, and a test says which
// fields there are and which of them cannot be read.
#pragma once

#include "businesstest.h"
#include "business/framework/PersistentObjectImpl.h"

#include <map>
#include <vector>

namespace businesstest {

inline constexpr CLSID CLSID_CustomFieldsTestSource = MakeGuid("7B3C9E14-2D6A-4F81-B5E0-93A1C4D7F2E8");
inline constexpr CLSID CLSID_CustomFieldObject = MakeGuid("2E8F4A63-9C1B-4D57-A3E6-0B7D5C2F9A14");

// What the test data source's custom fields are and hold.
struct CustomFieldFile {
  std::vector<long> types;                           // the type code of each field, by index
  long unreadableDefinition = -1;                    // a field whose definition fails to come
  long unreadableValue = -1;                         // a field whose value fails to come
  std::map<long, std::map<long, CComVariant>> rows;  // row ID -> index -> value
  std::vector<long> writes;                          // the indexes written, in order
  int refreshes = 0;                                 // RefreshCustomFields calls
};
CustomFieldFile& TheCustomFieldFile();

class CCustomFieldsTestSource : public datasourcetest::CTestDataSource,
                                public vyMiddleLayerDataAccess::ICustomFields {
 public:
  VY_COM_INTERFACES(CCustomFieldsTestSource, VY_COM_CHAIN(datasourcetest::CTestDataSource),
                    VY_COM_ENTRY(vyMiddleLayerDataAccess::ICustomFields))

  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

  HRESULT get_Count(long* count) override;
  HRESULT GetDefinition(long index, vyMiddleLayerDataAccess::ICustomFieldDefinition** definition) override;
  HRESULT GetValue(long index, VARIANT* value) override;
  HRESULT PutValue(long index, VARIANT value) override;
  HRESULT RefreshCustomFields() override;

 private:
  // The ID of the current row, or 0.
  long CurrentRow();
};

// The class's own dual interface: its two properties.
struct ICustomFieldObject : IDispatch {
  virtual HRESULT get_ID(LONG* v) = 0;
  virtual HRESULT put_ID(LONG v) = 0;
  virtual HRESULT get_Name(BSTR* v) = 0;
  virtual HRESULT put_Name(BSTR v) = 0;
};

}  // namespace businesstest

template <> inline constexpr IID IIDOf<businesstest::ICustomFieldObject> = MakeGuid("C5A27E90-4B3F-4E1D-8A62-F1D09B3E7C45");
VY_DISPATCH_TABLE(businesstest::ICustomFieldObject)

namespace businesstest {

class CCustomFieldObject : public CComObjectRootEx<CComSingleThreadModel>,
                           public CComCoClass<CCustomFieldObject, &CLSID_CustomFieldObject>,
                           public ISupportErrorInfo,
                           public CDualInterface<ICustomFieldObject>,
                           public vyLogComErrorImpl<CCustomFieldObject>,
                           public IPersistentObjectImpl<CCustomFieldObject>,
                           public CObjectImpl<CCustomFieldObject, &CLSID_CustomFieldsTestSource>,
                           public IRequireFactoryManagerImpl<CCustomFieldObject>,
                           public IConnectionEventsImpl<CCustomFieldObject>,
                           public IRequireDataConnectionImpl<CCustomFieldObject> {
 public:
  static constexpr char kEventLogSource[] = "Brackwater.ChangeManagement.CustomFieldObject";
  static constexpr bool kCustomFields = true;

  VY_COM_INTERFACES(CCustomFieldObject,
                    VY_COM_ENTRY(ICustomFieldObject),
                    VY_COM_ENTRY2(IDispatch, ICustomFieldObject),
                    VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(vyMiddleLayerBusiness::IPersistentObject),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyDataConnection::IConnectionEvents),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager))
  VY_MULTI_DISPATCH_ONLY(CCustomFieldObject, ICustomFieldObject, vyMiddleLayerBusiness::IPersistentObject)
  VY_SUPPORTS_ERROR_INFO_FOR(ICustomFieldObject)

  static HINSTANCE ResourceInstance();
  static const CDomainPropertySpecMapInfo& GetDomainPropertySpecMap();

  HRESULT DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR, VARIANT, IValidationFailure**) {
    *valid = VARIANT_TRUE;
    return S_OK;
  }

  HRESULT get_ID(LONG* v) override;
  HRESULT put_ID(LONG v) override;
  HRESULT get_Name(BSTR* v) override;
  HRESULT put_Name(BSTR v) override;
};

using CustomFieldObject = CComObject<CCustomFieldObject>;

}  // namespace businesstest
