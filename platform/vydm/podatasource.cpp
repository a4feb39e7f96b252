#include "vydm/podatasource.h"

#include "com/bstr.h"
#include "com/variant.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace {

QString TextOf(const VARIANT& value) {
  if (value.vt == VT_BOOL) return value.boolVal == VARIANT_FALSE ? QStringLiteral("false") : QStringLiteral("true");
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
  CComVariant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
  return QString::fromUtf16(text.bstrVal, SysStringLen(text.bstrVal));
}

// A property of an object by name; empty when the object lacks it.
QString PropertyText(IDispatch* object, const QString& name) {
  CComBSTR member(name);
  LPOLESTR names[] = {member.m_str};
  DISPID id = 0;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return {};
  DISPPARAMS none{};
  CComVariant result;
  if (FAILED(object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr))) return {};
  return TextOf(result);
}

}  // namespace

vydmPOBufferedDataSource::vydmPOBufferedDataSource(vyMiddleLayerBusiness::IPersistentObjectSet* set,
                                                   const QStringList& properties, const IID& rowInterface)
    : set_(set), rowInterface_(rowInterface) {
  if (set_) set_->AddRef();
  SetColumns(properties, QString());
}

vydmPOBufferedDataSource::~vydmPOBufferedDataSource() {
  if (set_) set_->Release();
}

bool vydmPOBufferedDataSource::ReadFirst() {
  lastRead_ = ReadAll();
  SetEnds(true, true);
  return NumRows() > 0;
}

HRESULT vydmPOBufferedDataSource::ReadAll() {
  Rows().clear();
  if (!set_) return E_FAIL;
  long status = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> iterator;
  HRESULT hr = set_->Begin(&status, &iterator);
  if (FAILED(hr) || status != vyMiddleLayerBusiness::POS_FOUND || !iterator) return hr;
  for (VARIANT_BOOL moved = VARIANT_TRUE; moved == VARIANT_TRUE; hr = iterator->Next(&moved)) {
    if (FAILED(hr)) return hr;
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
    if (FAILED(hr = iterator->get_Object(&object)) || !object) return FAILED(hr) ? hr : E_FAIL;
    CComPtr<IDispatch> properties;
    if (FAILED(hr = object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&properties)))) return hr;
    Row row;
    for (int column = 0; column < NumColumns(); ++column) row.values << PropertyText(properties, ColID(column));
    if (KeepsFetchedRow(row.values)) Rows().push_back(std::move(row));
  }
  return S_OK;
}
