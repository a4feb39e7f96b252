// Column access over a plain data-file cursor: column values with the
// decimal places of their field, notes, file links, field definitions and
// the custom fields of the cursor's table.
#include "dataaccess/framework/ColumnAccess.h"

#include "com/ptr.h"
#include "com/runtime.h"
#include "dataaccess/framework/ColumnSpecs.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "vyComErrorImpl.h"
#include "vycommon/attachments.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/xio.h"

#include <cmath>

namespace {

// Runs a column operation; an abort of the data-file layer becomes 0x80440200
// with its text as error info.
template <class F>
HRESULT Guarded(F&& operation) {
  // Only x_abort_exception is caught here, so the operation's own HRESULT passes through unchanged
  // and an exception of another type leaves this function. Because the lambdas run inside the try,
  // smart pointers and records they own are released before the abort becomes an HRESULT.
  try {
    return operation();
  } catch (const x_abort_exception& abort) {
    return ErrorNoClass(VYIO_E_ABORT, vyioDescribeAbort(abort));
  }
}

HRESULT NewStringCollection(CComPtr<vyComUtils::IStringCollection>& collection) {
  return CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &collection);
}

HRESULT AddText(vyComUtils::IStringCollection* collection, const QString& text) {
  // The index starts at -1 so that an Add which reports success without giving a place still
  // counts as a failure.
  long index = -1;
  const CComBSTR value(text);
  const HRESULT hr = collection->Add(value, &index);
  if (FAILED(hr)) return hr;
  return index < 0 ? E_FAIL : S_OK;
}

// The texts of a choice field, items 1 to n.
HRESULT ChoiceList(const vyioCursor& cursor, short field, short count, IDataConnection* connection,
                   CComPtr<vyComUtils::IStringCollection>& list) {
  // The scope object lives until the function returns, so the item reads below all happen while it
  // is in place.
  CDataConnectionScope scope(connection);
  HRESULT hr = NewStringCollection(list);
  if (FAILED(hr)) return hr;
  // The loop stops at the first item that cannot be read or added, rather than skipping it, so the
  // nth text in the list is the text of item n. With a count of 5 and a failure at item 3, the
  // list holds items 1 and 2 and the result is still S_OK.
  for (short item = 1; item <= count; ++item) {
    QString code;
    QString text;
    if (xio_get_item_alpha(cursor.File().FileNum(), field, item, code, text) != 0) break;
    if (FAILED(AddText(list, text))) break;
  }
  return S_OK;
}

// The list of a lookup field, from the suite's lookup-list service.
HRESULT LookupList(short lookupId, IDataConnection* connection, CComPtr<vyComUtils::IStringCollection>& list) {
  CComPtr<vyMiddleLayer::ILookupListService> service;
  HRESULT hr = CoCreateInstance(vyMiddleLayer::CLSID_LookupListService, nullptr, CLSCTX_ALL, &service);
  if (FAILED(hr)) return hr;
  // The service must be given the connection before it is asked whether it is ready or for a list,
  // so a service that cannot take one is refused here.
  CComQIPtr<vyDataConnection::IRequireDataConnection> takesConnection(service.p);
  if (!takesConnection) return E_NOINTERFACE;
  hr = takesConnection->put_DataConnection(connection);
  if (FAILED(hr)) return hr;
  VARIANT_BOOL ready = VARIANT_FALSE;
  hr = service->get_IsReady(&ready);
  if (FAILED(hr)) return hr;
  // A service that answers the call but is not ready is an error, so the caller does not get an
  // empty list that looks like a real one.
  if (ready != VARIANT_TRUE) return E_FAIL;
  return service->GetList(lookupId, &list);
}

HRESULT FillFieldAttributes(const xio_fld_def& field, vyMiddleLayer::IPropertyTypeInfo* info) {
  // The initializers run from first to last and each put is called whatever the earlier ones
  // returned. The loop afterwards reports the first failure, so on an error the object may still
  // hold the attributes that were accepted.
  const HRESULT results[] = {
      info->put_FieldType(field.type),
      info->put_Length(field.length),
      info->put_Decimals(field.decimals),
      info->put_Digits(field.digits),
      info->put_Real(field.real ? VARIANT_TRUE : VARIANT_FALSE),
      info->put_LookupId(field.lookupId),
      info->put_ItemCount(field.itemCount),
      info->put_Width(field.width),
      info->put_AccessMask(field.accessMask),
      info->put_LongText(field.longText ? VARIANT_TRUE : VARIANT_FALSE),
      info->put_UserDefined(field.userDefined ? VARIANT_TRUE : VARIANT_FALSE),
  };
  for (HRESULT hr : results) {
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// The extended attributes are optional: an object without the extended interface is left as it is,
// and the results of the puts are ignored, so this step cannot make the caller fail.
void FillExtendedAttributes(const xio_fld_def& field, vyMiddleLayer::IPropertyTypeInfo* info) {
  CComQIPtr<vyMiddleLayer::IPropertyTypeInfoEx> extended(info);
  if (!extended) return;
  const CComBSTR description(field.description);
  extended->put_Description(description);
  extended->put_OwnerKind(field.ownerKind);
  extended->put_OwnerRecord(field.ownerRecord);
  extended->put_Deleted(field.deleted);
}

// The custom-field kind of a dictionary field.
long CustomFieldType(vyioFieldType type) {
  // There is no default case, so a raw type outside the listed ones falls through to -1. Alpha and
  // Text both give 0; GetRecordField tells them apart through its longText answer.
  switch (type) {
    case vyioFieldType::Alpha:
    case vyioFieldType::Text:
      return 0;
    case vyioFieldType::Number:
      return 1;
    case vyioFieldType::Bool:
      return 2;
    case vyioFieldType::Date:
      return 3;
    case vyioFieldType::Time:
      return 4;
    case vyioFieldType::Phone:
      return 5;
    case vyioFieldType::SSNum:
      return 6;
    case vyioFieldType::Choice:
      return 7;
    case vyioFieldType::ItemList:
      return 8;
  }
  return -1;
}

// The value as a fixed-point number that keeps its decimals, or null.  Only
// a number field's value can be one: the others skip the costlier type test.
vyDouble* FixedPointOf(vyData& value) {
  return value.FieldType() == vyioFieldType::Number ? dynamic_cast<vyDouble*>(&value) : nullptr;
}

}  // namespace

HRESULT CColumnDataAccess::GetRecordField(long, BSTR* name, long* fieldType, bool* longText, bool* inUse) {
  // A null output pointer is reported ahead of the missing implementation, and no output is
  // written in either case.
  return name && fieldType && longText && inUse ? E_NOTIMPL : E_POINTER;
}

int CColumnDataAccess::ColumnPosition(const QString& column) const {
  return columnCursor_ ? columnCursor_->PositionOf(column) : -1;
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::GetColumnData(vyioCursor& cursor, const QString& column,
                                                             vyData& value) {
  return GetColumnDataAt(cursor, cursor.PositionOf(column), value);
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::GetColumnDataAt(vyioCursor& cursor, int position, vyData& value) {
  return Guarded([&] {
    // The column's place and decimals are the cursor's: no look-up of the
    // field by name for each value read.  A number is read in stored units
    // whatever places it had from a read before, then given its field's.
    auto* number = FixedPointOf(value);
    if (number) number->SetDecimal(0);
    const HRESULT hr = vyioStatus::ConvertToHRESULT(cursor.GetColumnDataAt(position, value));
    if (FAILED(hr)) return hr;
    if (number) {
      // The value read so far is in stored units and is scaled by the field's places: with 2
      // decimals a stored 12345 becomes 12345 * 10^-2 = 123.45. With 0 decimals the stored value
      // is used without a multiplication.
      const short decimals = cursor.ColumnDecimals(position);
      const double stored = number->Value();
      number->SetDecimal(decimals);
      number->Set(decimals == 0 ? stored : stored * std::pow(10.0, -decimals));
    }
    return S_OK;
  });
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::SetColumnData(vyioCursor& cursor, const QString& column,
                                                             vyData& value) {
  return Guarded([&] {
    // This changes the caller's value: a fixed-point number leaves with the decimal places of the
    // column's field. Other kinds skip the position look-up and are handed on untouched.
    if (auto* number = FixedPointOf(value))
      number->SetDecimal(cursor.ColumnDecimals(cursor.PositionOf(column)));
    return vyioStatus::ConvertToHRESULT(cursor.SetColumnData(column, value));
  });
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::SetFindValue(vyioCursor& cursor, const QString& column,
                                                            const vyData& value) {
  // The key goes into the buffer in the same units as a written column.
  std::unique_ptr<vyData> copy = value.Clone();
  // SetColumnData may change the decimal places of the value it is given, so it works on a copy
  // and the caller's constant value stays as it was.
  return SetColumnData(cursor, column, *copy);
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::GetNotes(vyioCursor& cursor, BSTR* notes) {
  if (!notes) return E_POINTER;
  return Guarded([&] {
    vyioNotes record(cursor);
    const vyioStatus::Status status = record.Fetch(false);
    // A record without notes is not an error: NotFound goes on to give an empty string with S_OK.
    // Any other status ends in a plain E_FAIL, without being converted.
    if (status != vyioStatus::Success && status != vyioStatus::NotFound) return E_FAIL;
    *notes = SysAllocStringFromQString(status == vyioStatus::Success ? record.Text() : QStringLiteral(""));
    return *notes ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::SetNotes(vyioCursor& cursor, BSTR notes) {
  return Guarded([&] {
    vyioNotes record(cursor);
    // Here NotFound is a failure too, unlike in GetNotes: the text is set and written only after a
    // successful fetch.
    if (record.Fetch(true) != vyioStatus::Success) return E_FAIL;
    record.SetText(QStringFromBSTR(notes));
    return vyioStatus::ConvertToHRESULT(record.Write());
  });
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::GetFileLinks(vyioCursor& cursor,
                                                            vyComUtils::IStringCollection** links) {
  if (!links) return E_POINTER;
  *links = nullptr;
  return Guarded([&] {
    vyioFileLinks record(cursor);
    // The status is judged only after the collection exists, because NotFound also has to return
    // one: a record without links gives an empty collection, not a null pointer.
    const vyioStatus::Status status = record.Fetch(false);
    CComPtr<vyComUtils::IStringCollection> collection;
    HRESULT hr = NewStringCollection(collection);
    if (FAILED(hr)) return hr;
    if (status == vyioStatus::Success) {
      // Links are numbered from 1, while SetFileLinks reads the collection from 0.
      for (short link = 1; link <= record.NumLinks(); ++link) {
        // Name and extra data are joined into one string, so a caller sees a single text for each
        // link. If an add fails, the partly filled collection is released on return and the
        // caller's pointer stays null.
        hr = AddText(collection, record.LinkName(link) + record.LinkExtraData(link));
        if (FAILED(hr)) return hr;
      }
    } else if (status != vyioStatus::NotFound) {
      return E_FAIL;
    }
    *links = collection.Detach();
    return S_OK;
  });
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::SetFileLinks(vyioCursor& cursor,
                                                            vyComUtils::IStringCollection* links) {
  // A null collection is refused and does not mean "no links". To remove all links, pass an empty
  // collection: the record is then cleared and written with nothing appended.
  if (!links) return E_INVALIDARG;
  return Guarded([&] {
    long count = 0;
    HRESULT hr = links->get_Count(&count);
    if (FAILED(hr)) return hr;
    vyioFileLinks record(cursor);
    if (record.Fetch(true) != vyioStatus::Success) return E_FAIL;
    // The new links replace the old ones instead of joining them. The return paths in the loop
    // below leave before Write, so this function writes the record only once every link has been
    // appended.
    record.Clear();
    for (long index = 0; index < count; ++index) {
      CComBSTR link;
      hr = links->Item(index, &link);
      if (FAILED(hr)) return hr;
      // The whole text goes in as the link's name with empty extra data; the joined string from
      // GetFileLinks is not split again. A status other than zero ends the call.
      if (const auto status = record.Append(link.ToQString(), QString())) return vyioStatus::ConvertToHRESULT(status);
    }
    return vyioStatus::ConvertToHRESULT(record.Write());
  });
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::GetColumnTypeInfo(vyioCursor& cursor, IDataConnection* connection,
                                                                 const CPropertyColumnDataSpecBase& spec,
                                                                 vyMiddleLayer::IPropertyTypeInfo* info) {
  return FillColumnTypeInfo(cursor, cursor.TableID(), connection, spec, info);
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::FillColumnTypeInfo(vyioCursor& cursor, short table,
                                                                  IDataConnection* connection,
                                                                  const CPropertyColumnDataSpecBase& spec,
                                                                  vyMiddleLayer::IPropertyTypeInfo* info) {
  if (!info) return E_POINTER;
  return Guarded([&] {
    // The column is looked up in the given table, which need not be the cursor's own. The number
    // is not tested here; the status of the definition read that follows decides whether the call
    // goes on.
    const short number = xio_num(cursor.File().FileNum(), 2, table, spec.ColumnName());
    xio_fld_def field;
    if (const short status = xio_get_fld_def(cursor.File().FileNum(), number, field, 0, true)) {
      return vyioStatus::ConvertToHRESULT(status);
    }
    HRESULT hr = info->put_TypeCode(spec.GetTypeCode());
    if (SUCCEEDED(hr)) hr = FillFieldAttributes(field, info);
    if (FAILED(hr)) return hr;
    CComPtr<vyComUtils::IStringCollection> list;
    // Items take precedence over a lookup: a field with 4 items and a lookup id gets its item
    // texts only. Failing to build the choice list is tolerated and leaves the object without one,
    // whereas a failing lookup list ends the call, with the basic attributes already filled in.
    if (field.itemCount > 0) {
      if (SUCCEEDED(ChoiceList(cursor, number, field.itemCount, connection, list))) info->putref_List(list);
    } else if (field.lookupId != 0) {
      hr = LookupList(field.lookupId, connection, list);
      if (FAILED(hr)) return hr;
      hr = info->putref_List(list);
      if (FAILED(hr)) return hr;
    }
    FillExtendedAttributes(field, info);
    return S_OK;
  });
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::GetRecordFieldCount(vyioCursor& cursor, long* count) {
  if (!count) return E_POINTER;
  return Guarded([&] {
    xio_rec_def record;
    // The custom fields are what remains after the standard ones: a table of 45 fields, 40 of them
    // standard, has 5. GetRecordField accepts indexes below this same difference, here 0 to 4.
    if (const short status = xio_get_rec_def(cursor.File().FileNum(), cursor.TableID(), record)) {
      return vyioStatus::ConvertToHRESULT(status);
    }
    *count = record.fieldCount - record.standardFieldCount;
    return S_OK;
  });
}

HRESULT vyioCursor_ColumnDataAccessorPolicies::GetRecordField(vyioCursor& cursor, long index, BSTR* name,
                                                              long* fieldType, bool* longText, bool* inUse) {
  if (!name || !fieldType || !longText || !inUse) return E_POINTER;
  return Guarded([&] {
    xio_rec_def record;
    if (const short status = xio_get_rec_def(cursor.File().FileNum(), cursor.TableID(), record)) {
      return vyioStatus::ConvertToHRESULT(status);
    }
    // A first custom field of 0 means the table has none, so every index is refused.
    if (record.firstCustomField == 0 || index < 0 || index >= record.fieldCount - record.standardFieldCount) {
      return E_INVALIDARG;
    }
    xio_fld_def field;
    // The index counts from 0 and is added to the number of the first custom field: with a first
    // field of 120, index 3 reads field 123. The range test comes first, so the sum is formed only
    // for an index within the table's custom fields.
    const auto number = static_cast<short>(record.firstCustomField + index);
    // The outputs are written only after the definition has been read, so they are untouched on
    // the error returns. A deleted field still takes up its index and answers with inUse false, so
    // callers walking the indexes must test that flag.
    if (const short status = xio_get_fld_def(cursor.File().FileNum(), number, field, 0, true)) {
      return vyioStatus::ConvertToHRESULT(status);
    }
    *name = SysAllocStringFromQString(field.name);
    *fieldType = CustomFieldType(static_cast<vyioFieldType>(field.type));
    *longText = field.longText || field.type == static_cast<short>(vyioFieldType::Text);
    *inUse = field.deleted == 0;
    // When the name could not be allocated, the other three outputs have already been set.
    return *name ? S_OK : E_OUTOFMEMORY;
  });
}
