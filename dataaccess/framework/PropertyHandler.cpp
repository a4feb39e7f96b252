/*
 * Answers reads, writes and type-information requests for a property by its name, over the two
 * maps that BuildRoutingMaps supplies. A name in the column map goes to its column description
 * through the accessor; failing that, a name in the routing map goes to the handler of its routing
 * value. The accessor works on one selected cursor at a time, so column work first selects the
 * record cursor or the custom-field cursor. Custom fields take the same path under generated
 * names. Initialize must have supplied the accessor and cursors before these operations run.
 */
#include "dataaccess/framework/PropertyHandler.h"

#include "com/safearray.h"
#include "vycommon/cursor.h"

namespace {

// A property name as the maps are searched for it: its text up to the first
// NUL, as a CComBSTR made from it would hold, without copying it.
QStringView PropertyNameText(BSTR name) { return name ? QStringView(name) : QStringView(); }

}  // namespace

// Asks for the maps anew at each call, because BuildRoutingMaps is also where a requested rebuild
// happens. The maps are shared by the handler class, so an iterator or bare description pointer
// taken from them must not be kept past a rebuild.
CPropertyHandlerCore::Maps CPropertyHandlerCore::TheMaps() {
  Maps maps;
  BuildRoutingMaps(handlerInstance_, &maps.routing, &maps.columns, &maps.customFields);
  return maps;
}

RoutingMap* CPropertyHandlerCore::GetRoutingMap() { return TheMaps().routing; }

ColumnMap* CPropertyHandlerCore::GetColumnMap() { return TheMaps().columns; }

// Searches the routing map alone, so a name that only has a column gives null.
CPropertyRoutingSpecBase* CPropertyHandlerCore::GetRoutingSpec(BSTR name) {
  RoutingMap* routing = GetRoutingMap();
  const auto found = routing->find(PropertyNameText(name));
  return found == routing->end() ? nullptr : found->second.get();
}

HRESULT CPropertyHandlerCore::GetValueWith(vyioCursor* cursor, BSTR name, VARIANT* out) {
  const Maps maps = TheMaps();
  const QStringView key = PropertyNameText(name);
  if (const auto column = maps.columns->find(key); column != maps.columns->end()) {
    // The accessor keeps whichever cursor was selected last, perhaps the custom-field one, so it
    // is set before each column read.
    accessor_->SetColumnCursor(cursor);
    return column->second->GetValue(accessor_, out);
  }
  // The given cursor plays no part for a routed name: the target handler reads through its own
  // accessor and cursor.
  if (const auto routed = maps.routing->find(key); routed != maps.routing->end()) {
    CPropertyHandlerBase* target = GetHandlerForRoutingValue(routed->second->GetRoutingValue());
    return target ? routed->second->GetValue(target, out) : E_FAIL;
  }
  return E_FAIL;
}

// The result has one entry for each name, in the same order. With the names "ID" (a column) and
// "ToContact" (a route), the first entry gets a description and the second keeps a null one, which
// sends ReadResolved to the lookup by name.
CResolvedColumns CPropertyHandlerCore::ResolveColumns(const std::vector<CComBSTR>& names) {
  const Maps maps = TheMaps();
  accessor_->SetColumnCursor(cursor_);
  CResolvedColumns columns(names.size());
  for (size_t each = 0; each < names.size(); ++each) {
    CResolvedColumn& column = columns[each];
    column.name = names[each];
    const auto found = maps.columns->find(PropertyNameText(names[each]));
    if (found == maps.columns->end()) continue;
    column.spec = found->second;
    std::unique_ptr<vyData> value = found->second->CreateVYData();
    const int position = accessor_->ColumnPosition(found->second->ColumnName());
    // Position and value are set together or not at all. An entry that lacks either keeps its
    // description, and ReadResolved then uses GetValue.
    if (!value || position < 0) continue;
    column.position = position;
    column.value = std::move(value);
  }
  return columns;
}

// `values` must have room for one VARIANT per entry. After a failure the earlier elements are
// already filled and the later ones untouched.
HRESULT CPropertyHandlerCore::ReadResolved(CResolvedColumns& columns, VARIANT* values) {
  for (size_t each = 0; each < columns.size(); ++each) {
    CResolvedColumn& column = columns[each];
    HRESULT hr = E_NOTIMPL;
    if (column.spec) {
      // Selected again for each column, since a read by name in between may run another handler
      // that selects a different cursor.
      accessor_->SetColumnCursor(cursor_);
      hr = column.value ? column.spec->GetValueAt(accessor_, column.position, *column.value, &values[each])
                        : column.spec->GetValue(accessor_, &values[each]);
    }
    // E_NOTIMPL stands both for an entry without a description and for a description that declines
    // the direct read; either way the full lookup by name decides.
    if (hr == E_NOTIMPL) hr = GetValueWith(cursor_, column.name, &values[each]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CPropertyHandlerCore::SetValueWith(vyioCursor* cursor, BSTR name, const VARIANT& value) {
  const Maps maps = TheMaps();
  const QStringView key = PropertyNameText(name);
  if (const auto column = maps.columns->find(key); column != maps.columns->end()) {
    accessor_->SetColumnCursor(cursor);
    return column->second->SetValue(accessor_, value);
  }
  if (const auto routed = maps.routing->find(key); routed != maps.routing->end()) {
    CPropertyHandlerBase* target = GetHandlerForRoutingValue(routed->second->GetRoutingValue());
    return target ? routed->second->SetValue(target, value) : E_FAIL;
  }
  return E_FAIL;
}

// The result is null after a failed lookup. For a routed name the description comes from the
// target's maps, so its lifetime follows those maps.
HRESULT CPropertyHandlerCore::FindColumnSpec(BSTR name, CPropertyColumnDataSpecBase** spec) {
  if (!spec) return E_POINTER;
  *spec = nullptr;
  const Maps maps = TheMaps();
  const QStringView key = PropertyNameText(name);
  if (const auto column = maps.columns->find(key); column != maps.columns->end()) {
    *spec = column->second.get();
    return S_OK;
  }
  if (const auto routed = maps.routing->find(key); routed != maps.routing->end()) {
    CPropertyHandlerBase* target = GetHandlerForRoutingValue(routed->second->GetRoutingValue());
    return target ? routed->second->FindColumnSpec(target, name, spec) : E_FAIL;
  }
  return E_FAIL;
}

HRESULT CPropertyHandlerCore::FillWith(vyioCursor* cursor, IDataConnection* connection, BSTR name,
                                       vyMiddleLayer::IPropertyTypeInfo* info) {
  if (!info) return E_POINTER;
  const Maps maps = TheMaps();
  const QStringView key = PropertyNameText(name);
  if (const auto column = maps.columns->find(key); column != maps.columns->end()) {
    accessor_->SetColumnCursor(cursor);
    const HRESULT hr = column->second->FillPropertyTypeInfo(accessor_, connection, info);
    if (FAILED(hr)) return hr;
    // A column description is not told the property name, so it is put here once the rest is
    // filled; a routed target receives the name and puts it itself.
    return info->put_PropertyName(name);
  }
  if (const auto routed = maps.routing->find(key); routed != maps.routing->end()) {
    CPropertyHandlerBase* target = GetHandlerForRoutingValue(routed->second->GetRoutingValue());
    return target ? routed->second->FillPropertyTypeInfo(target, connection, name, info) : E_FAIL;
  }
  return E_FAIL;
}

HRESULT CPropertyHandlerCore::FillPropertyTypeInfo(IDataConnection* connection, BSTR name,
                                                   vyMiddleLayer::IPropertyTypeInfo* info) {
  return FillWith(cursor_, connection, name, info);
}

HRESULT CPropertyHandlerCore::GetCustomFieldCount(long* count) {
  if (!count) return E_POINTER;
  *count = TheMaps().customFields;
  return S_OK;
}

// The index counts from 0 over the fields in use. It is not range-checked here: one with no
// matching entry makes a name that the maps lack, and the lookup gives E_FAIL.
HRESULT CPropertyHandlerCore::GetCustomFieldValue(long index, VARIANT* out) {
  CComBSTR name = MakeCustomFieldPropertyName(index);
  return GetValueWith(customFieldCursor_, name, out);
}

HRESULT CPropertyHandlerCore::SetCustomFieldValue(long index, const VARIANT& value) {
  CComBSTR name = MakeCustomFieldPropertyName(index);
  return SetValueWith(customFieldCursor_, name, value);
}

HRESULT CPropertyHandlerCore::FillCustomFieldTypeInfo(IDataConnection* connection, long index,
                                                      vyMiddleLayer::IPropertyTypeInfo* info) {
  CComBSTR name = MakeCustomFieldPropertyName(index);
  return FillWith(customFieldCursor_, connection, name, info);
}

// Index 3 gives "CustomFieldIndex3". AddCustomFieldRoutes and the custom-field calls must both
// take names from here, or the lookups would miss.
CComBSTR CPropertyHandlerCore::MakeCustomFieldPropertyName(long index) {
  CComVariant number(static_cast<LONG>(index), VT_I4);
  CComVariant digits;
  CComBSTR name(QStringLiteral("CustomFieldIndex"));
  if (SUCCEEDED(VariantChangeType(&digits, &number, 0, VT_BSTR))) name.Append(CComBSTR(digits.bstrVal));
  return name;
}

// Numbers only the fields in use, without gaps: if record fields 0 and 2 are used and 1 is not,
// field 2 becomes "CustomFieldIndex1" and the count is 2. The count is written only on success,
// though columns added before a failure stay in the map.
HRESULT CPropertyHandlerCore::AddCustomFieldRoutes(ColumnMap& columns, long* count) {
  if (!count) return E_POINTER;
  accessor_->SetColumnCursor(customFieldCursor_);
  long fields = 0;
  HRESULT hr = accessor_->GetRecordFieldCount(&fields);
  if (FAILED(hr)) return hr;
  long inUse = 0;
  for (long index = 0; index < fields; ++index) {
    CComBSTR column;
    long fieldType = 0;
    bool longText = false;
    bool used = false;
    hr = accessor_->GetRecordField(index, &column, &fieldType, &longText, &used);
    if (FAILED(hr)) return hr;
    if (!used) continue;
    AddCustomFieldSpec(MakeCustomFieldPropertyName(inUse).ToQString(), column.ToQString(), fieldType, longText,
                       columns);
    ++inUse;
  }
  *count = inUse;
  return S_OK;
}

// Unlike GetValueWith, a column does not end the search: a name in both maps can add two values.
// The answer tests the whole vector, so the caller should pass it empty.
bool CPropertyHandlerCore::RouteProperty(BSTR name, std::vector<CComVariant>& values) {
  const Maps maps = TheMaps();
  const QStringView key = PropertyNameText(name);
  if (const auto column = maps.columns->find(key); column != maps.columns->end()) {
    accessor_->SetColumnCursor(cursor_);
    CComVariant value;
    column->second->GetValue(accessor_, &value);
    values.push_back(value);
  }
  if (const auto routed = maps.routing->find(key); routed != maps.routing->end()) {
    if (CPropertyHandlerBase* target = GetHandlerForRoutingValue(routed->second->GetRoutingValue())) {
      CComVariant value;
      if (SUCCEEDED(routed->second->GetValue(target, &value))) values.push_back(value);
    }
  }
  return !values.empty();
}

HRESULT CPropertyHandlerCore::GetDateTimeStamps(VARIANT* out) {
  if (!out) return E_POINTER;
  std::vector<CComVariant> stamps[3];
  const char* names[3] = {"_datestamp_", "_timestamp_", "_operator_"};
  for (int kind = 0; kind < 3; ++kind) {
    CComBSTR name(QString::fromLatin1(names[kind]));
    if (!RouteProperty(name, stamps[kind])) return E_FAIL;
  }
  // The date stamps set the number of rows. With two date stamps and one time stamp, the time cell
  // of row 1 stays VT_EMPTY, as SafeArrayCreate left it.
  const auto rows = static_cast<ULONG>(stamps[0].size());
  SAFEARRAYBOUND bounds[2] = {{rows, 0}, {3, 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
  if (!array) return E_OUTOFMEMORY;
  for (ULONG row = 0; row < rows; ++row) {
    for (int kind = 0; kind < 3; ++kind) {
      if (row >= stamps[kind].size()) continue;
      const LONG indices[2] = {static_cast<LONG>(row), kind};
      const HRESULT hr = SafeArrayPutElement(array, indices, static_cast<const VARIANT*>(&stamps[kind][row]));
      if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
      }
    }
  }
  // `out` must be an initialized VARIANT, since its old content is released here. That waits until
  // the array is complete, so a failure leaves it unchanged; from here the caller owns the array.
  VariantClear(out);
  out->vt = VT_ARRAY | VT_VARIANT;
  out->parray = array;
  return S_OK;
}
