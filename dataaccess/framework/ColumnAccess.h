// Column access of a data source's accessor: the columns, notes, file links,
// field definitions and find values of the record in one cursor's buffer.
// The property machinery works through this face only; the accessor classes
// implement it over their cursors.
#pragma once

#include "com/variant.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyDataConnection.h"

#include <QString>

class vyData;
class vyioCursor;
class CPropertyColumnDataSpecBase;

constexpr HRESULT VYIO_E_ABORT_WRITE_REFUSED = static_cast<HRESULT>(0x80440338u);

class CColumnDataAccess {
 public:
  virtual ~CColumnDataAccess() = default;

  // The cursor whose record the column operations work on; set by the
  // property handler before each access.
  virtual void SetColumnCursor(vyioCursor* cursor) { columnCursor_ = cursor; }
  vyioCursor* ColumnCursor() const { return columnCursor_; }

  // A column of the record into a value and back (numbers with the decimal
  // places of their field).  E_FAIL without a column cursor; the data-file
  // status as an HRESULT; 0x80440200 with error info on an abort.
  virtual HRESULT GetColumnData(const QString& column, vyData& value) = 0;
  // The same for a column given by its place in the column cursor's record
  // (see ColumnPosition), so that many reads of one column look it up once.
  // E_NOTIMPL where the accessor reads columns by name only.
  virtual HRESULT GetColumnDataAt(int /*position*/, vyData& /*value*/) { return E_NOTIMPL; }
  // The place of a column in the column cursor's record; -1 when there is
  // no column cursor or no such column.
  int ColumnPosition(const QString& column) const;
  virtual HRESULT SetColumnData(const QString& column, vyData& value) = 0;
  virtual HRESULT GetNotes(BSTR* notes) = 0;
  virtual HRESULT SetNotes(BSTR notes) = 0;
  virtual HRESULT GetFileLinks(vyComUtils::IStringCollection** links) = 0;
  virtual HRESULT SetFileLinks(vyComUtils::IStringCollection* links) = 0;
  // Fills a type-info object from the field definition of the given column.
  virtual HRESULT GetColumnTypeInfo(IDataConnection* connection, const CPropertyColumnDataSpecBase& spec,
                                    vyMiddleLayer::IPropertyTypeInfo* info) = 0;
  // The custom fields of the cursor's table.
  virtual HRESULT GetRecordFieldCount(long* count) { return count ? E_NOTIMPL : E_POINTER; }
  virtual HRESULT GetRecordField(long index, BSTR* name, long* fieldType, bool* longText, bool* inUse);
  // Puts a key value into the row cursor's buffer (no decimal adjustment).
  virtual HRESULT SetFindValue(const QString& column, const vyData& value) = 0;

  // The class-wide request to rebuild the property routing.
  virtual bool IsRoutingRebuildRequested() const = 0;
  virtual void RequestRoutingRebuild(bool requested) = 0;

 private:
  vyioCursor* columnCursor_ = nullptr;
};

// The column operations over a plain data-file cursor.
struct vyioCursor_ColumnDataAccessorPolicies {
  static HRESULT GetColumnData(vyioCursor& cursor, const QString& column, vyData& value);
  static HRESULT GetColumnDataAt(vyioCursor& cursor, int position, vyData& value);
  static HRESULT SetColumnData(vyioCursor& cursor, const QString& column, vyData& value);
  static HRESULT GetNotes(vyioCursor& cursor, BSTR* notes);
  static HRESULT SetNotes(vyioCursor& cursor, BSTR notes);
  static HRESULT GetFileLinks(vyioCursor& cursor, vyComUtils::IStringCollection** links);
  static HRESULT SetFileLinks(vyioCursor& cursor, vyComUtils::IStringCollection* links);
  static HRESULT GetColumnTypeInfo(vyioCursor& cursor, IDataConnection* connection,
                                   const CPropertyColumnDataSpecBase& spec, vyMiddleLayer::IPropertyTypeInfo* info);
  // The type information of a column of any table of the cursor's file, from
  // its field definition.
  static HRESULT FillColumnTypeInfo(vyioCursor& cursor, short table, IDataConnection* connection,
                                    const CPropertyColumnDataSpecBase& spec, vyMiddleLayer::IPropertyTypeInfo* info);
  static HRESULT GetRecordFieldCount(vyioCursor& cursor, long* count);
  static HRESULT GetRecordField(vyioCursor& cursor, long index, BSTR* name, long* fieldType, bool* longText,
                                bool* inUse);
  static HRESULT SetFindValue(vyioCursor& cursor, const QString& column, const vyData& value);
};
