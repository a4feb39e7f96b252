/*
 * Describes one column of a document cursor: the plain cursor policy fills the type information
 * first, then two kinds of contact column have parts of it overridden.
 */
#include "dataaccess/framework/DocumentColumns.h"

namespace {

constexpr short kDocumentContactTable = 11;
// The field type that marks a column holding contact names.
constexpr short kContactNamesFieldType = 32767;
const QString kContactIdColumn = QStringLiteral("DCID");

// Flags of 0 keep the comparison case-sensitive: "dcid" does not match "DCID" and is described
// from the cursor's own table.
bool SameName(const CComBSTR& name, const QString& other) {
  const CComBSTR text(other);
  return VarBstrCmp(name, text, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

}  // namespace

HRESULT FillDocumentColumnTypeInfo(vyioCursor& cursor, IDataConnection* connection,
                                   const CPropertyColumnDataSpecBase& spec, vyMiddleLayer::IPropertyTypeInfo* info) {
  using Plain = vyioCursor_ColumnDataAccessorPolicies;
  if (!info) return E_POINTER;
  const CComBSTR name(spec.ColumnName());
  // A cursor of another class casts to null and skips the contact-names test, yet its "DCID"
  // column is still recognised further down.
  const auto* document = dynamic_cast<const CDocumentCursor*>(&cursor);
  if (document && document->IsContactNamesColumn(name)) {
    const HRESULT hr = Plain::FillColumnTypeInfo(cursor, cursor.TableID(), connection, spec, info);
    if (FAILED(hr)) return hr;
    info->put_FieldType(kContactNamesFieldType);
    info->put_LongText(VARIANT_TRUE);
    return S_OK;
  }
  if (SameName(name, kContactIdColumn)) {
    const HRESULT hr = Plain::FillColumnTypeInfo(cursor, kDocumentContactTable, connection, spec, info);
    if (FAILED(hr)) return hr;
    info->put_LongText(VARIANT_TRUE);
    return S_OK;
  }
  return Plain::FillColumnTypeInfo(cursor, cursor.TableID(), connection, spec, info);
}
