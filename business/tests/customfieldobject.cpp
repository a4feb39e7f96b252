/*
 * Serves custom fields from one process-wide record and gives a persistent object whose ID and
 * Name are typed properties over that source. The source finds a value by the ID of its current
 * row and then by field index, so it must stand on the right row before a value is read or put.
 * Since the record outlives every source and object, a value saved through one is seen by the
 * next, and a test has to reset it to start afresh.
 */
#include "customfieldobject.h"

#include "win/module.h"

namespace businesstest {

namespace {

// Holds its own copy of the type code, so a definition already handed out does not follow later
// changes to the record.
class CDefinition : public CComObjectRootEx<CComSingleThreadModel>,
                    public vyMiddleLayerDataAccess::ICustomFieldDefinition {
 public:
  VY_COM_INTERFACES(CDefinition, VY_COM_ENTRY(vyMiddleLayerDataAccess::ICustomFieldDefinition))
  HRESULT get_FieldType(long* type) override {
    if (!type) return E_POINTER;
    *type = type_;
    return S_OK;
  }
  long type_ = 0;
};

}  // namespace

CustomFieldFile& TheCustomFieldFile() {
  // Built on the first call and kept until the process ends; callers get a reference, so assigning
  // an empty record resets it for everyone.
  static CustomFieldFile file;
  return file;
}

HRESULT CCustomFieldsTestSource::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (outer) return CLASS_E_NOAGGREGATION;
  CComObject<CCustomFieldsTestSource>* made = nullptr;
  const HRESULT hr = CComObject<CCustomFieldsTestSource>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  // Holds the new object during the query: if the interface is not supported, releasing this
  // reference destroys it, otherwise the caller's reference keeps it.
  CComPtr<IUnknown> held(made->GetUnknown());
  return held->QueryInterface(iid, out);
}

HRESULT CCustomFieldsTestSource::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(TheCustomFieldFile().types.size());
  return S_OK;
}

HRESULT CCustomFieldsTestSource::GetDefinition(long index, vyMiddleLayerDataAccess::ICustomFieldDefinition** definition) {
  if (!definition) return E_POINTER;
  *definition = nullptr;
  const CustomFieldFile& file = TheCustomFieldFile();
  // Tested before the range, so the chosen index answers E_ACCESSDENIED whatever the number of
  // fields. With five types, index 5 otherwise gives E_INVALIDARG.
  if (index == file.unreadableDefinition) return E_ACCESSDENIED;
  if (index < 0 || index >= static_cast<long>(file.types.size())) return E_INVALIDARG;
  CComObject<CDefinition>* made = nullptr;
  if (FAILED(CComObject<CDefinition>::CreateInstance(&made))) return E_OUTOFMEMORY;
  made->type_ = file.types[static_cast<size_t>(index)];
  // This reference belongs to the caller.
  made->AddRef();
  *definition = made;
  return S_OK;
}

HRESULT CCustomFieldsTestSource::GetValue(long index, VARIANT* value) {
  if (!value) return E_POINTER;
  // Done before any other exit, so a failure or a missing value leaves the caller an empty
  // variant.
  VariantInit(value);
  CustomFieldFile& file = TheCustomFieldFile();
  if (index == file.unreadableValue) return E_ACCESSDENIED;
  const auto row = file.rows.find(CurrentRow());
  // A row or field never written is no error: if row 7 has only field 0, reading field 1 succeeds
  // with an empty value.
  if (row == file.rows.end()) return S_OK;
  const auto field = row->second.find(index);
  return field == row->second.end() ? S_OK : VariantCopy(value, &field->second);
}

HRESULT CCustomFieldsTestSource::PutValue(long index, VARIANT value) {
  CustomFieldFile& file = TheCustomFieldFile();
  // Creates the row and the field when they are new and stores a copy of the value. The index is
  // not compared with the defined types.
  file.rows[CurrentRow()][index] = value;
  file.writes.push_back(index);
  return S_OK;
}

HRESULT CCustomFieldsTestSource::RefreshCustomFields() {
  ++TheCustomFieldFile().refreshes;
  return CTestDataSource::RefreshCustomFields();
}

long CCustomFieldsTestSource::CurrentRow() {
  CComVariant id;
  // Without a readable numeric ID the row is 0, so values put then are kept under row 0.
  if (FAILED(GetColumnValue(CComBSTR(u"ID"), &id)) || FAILED(id.ChangeType(VT_I4))) return 0;
  return id.lVal;
}

// Takes no reference on the module, which must already be loaded; otherwise the handle is null.
HINSTANCE CCustomFieldObject::ResourceInstance() { return GetModuleHandleA("Alterwise"); }

const CDomainPropertySpecMapInfo& CCustomFieldObject::GetDomainPropertySpecMap() {
  using T = CCustomFieldObject;
  // Built once, on first use, and shared by all objects of the class.
  static const CDomainPropertySpecMapInfo info = [] {
    CDomainPropertySpecMapInfo made;
    AddDomainPropertySpec<T, long_DomainPropertyPolicies>(made.specs, "ID", &T::get_ID, &T::put_ID)
        .SetFlags(vyPropertyPass::kBuilderDefault | vyPropertyPass::kFirstPass);
    AddDomainPropertySpec<T, BSTR_DomainPropertyPolicies>(made.specs, "Name", &T::get_Name, &T::put_Name);
    made.keyNames = {CComBSTR(QStringLiteral("ID"))};
    return made;
  }();
  return info;
}

HRESULT CCustomFieldObject::get_ID(LONG* v) {
  // The string is the name the map above registers, and both must change together.
  return GetTypedProperty<long_DomainPropertyPolicies>("ID", v, "CCustomFieldObject::get_ID()");
}
HRESULT CCustomFieldObject::put_ID(LONG v) {
  return PutTypedProperty<long_DomainPropertyPolicies>("ID", v, "CCustomFieldObject::put_ID()");
}
HRESULT CCustomFieldObject::get_Name(BSTR* v) {
  return GetTypedProperty<BSTR_DomainPropertyPolicies>("Name", v, "CCustomFieldObject::get_Name()");
}
HRESULT CCustomFieldObject::put_Name(BSTR v) {
  return PutTypedProperty<BSTR_DomainPropertyPolicies>("Name", v, "CCustomFieldObject::put_Name()");
}

}  // namespace businesstest
