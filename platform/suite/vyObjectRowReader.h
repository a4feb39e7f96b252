// Reading a run of a set's rows for a list without making a business
// object per row: an iterator that offers IPersistentObjectRowReader walks
// on from its row and hands each row's named properties, as the row's
// object would give them, to a sink, with a place from which an iterator
// on that row (and so its object) can be had later, when the row is
// edited, deleted or opened.
#pragma once

#include "suite/vyMiddleLayerBusiness.h"

namespace vyMiddleLayerBusiness {

// Told each row a row reader reads.
struct IRowValuesSink : IDispatch {
  // `values` holds the values of the names asked for, in their order (an
  // empty value where the object would refuse the read); `place` marks the
  // row for IPersistentObjectRowReader::IteratorAt.  Setting `more` to
  // VARIANT_FALSE ends the walk.
  virtual HRESULT OnRow(IUnknown* place, long count, VARIANT* values, VARIANT_BOOL* more) = 0;
};

struct IPersistentObjectRowReader : IDispatch {
  // Walks from the iterator's row (that row first when `ownRow`, else the
  // next one) forwards or backwards, telling the sink every row until the
  // sink says no more or the set ends; the iterator then stands on the last
  // row told.  `ended` says whether the set ended there (no row lies
  // beyond).  E_INVALIDARG when a name is no property of the set's objects.
  // `rows` is how many rows the sink is likely to take (0: not known), so
  // that the file is read in as few goes as may be.
  virtual HRESULT ReadRows(long count, BSTR* names, VARIANT_BOOL forward, VARIANT_BOOL ownRow, long rows,
                           IRowValuesSink* sink, VARIANT_BOOL* ended) = 0;
  // A new iterator of this one's set on the row a place marks; fails once
  // this iterator no longer walks the set (its sort or filter changed).
  virtual HRESULT IteratorAt(IUnknown* place, IPersistentObjectIterator** iterator) = 0;
};

}  // namespace vyMiddleLayerBusiness

namespace vyMiddleLayerDataAccess {

// A data source told how many rows its walks read (a list's page): each
// read of its file then takes at least that many rows, until it is told
// otherwise (0: as it reads by itself).
struct IRowReadAhead : IDispatch {
  virtual HRESULT SetReadAhead(long rows) = 0;
};

// A data source that reads several properties of its current row in one
// call, their names resolved once for a walk's rows rather than once per
// value.
struct IRowColumnReader : IDispatch {
  // The names ReadColumns reads, each as GetColumnValue takes it.
  virtual HRESULT SelectColumns(long count, BSTR* names) = 0;
  // The current row's values of the selected names, in their order, each
  // as GetColumnValue gives it (`count` is the number selected); the first
  // read that fails gives its HRESULT.
  virtual HRESULT ReadColumns(long count, VARIANT* values) = 0;
};

}  // namespace vyMiddleLayerDataAccess

template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IRowValuesSink> = MakeGuid("DA3904F5-BDC5-4BF6-88D9-2248E26EED5C");
template <> inline constexpr IID IIDOf<vyMiddleLayerBusiness::IPersistentObjectRowReader> = MakeGuid("55AD9526-DE80-486B-A03B-1AA11266B4D6");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::IRowReadAhead> = MakeGuid("FA2C4A47-02F0-4EE3-AC99-0298D79877B4");
template <> inline constexpr IID IIDOf<vyMiddleLayerDataAccess::IRowColumnReader> = MakeGuid("6B0E2C1D-3F8A-4C57-9E21-7D4A5B8C9E30");

VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IRowValuesSink)
VY_DISPATCH_TABLE(vyMiddleLayerBusiness::IPersistentObjectRowReader)
VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::IRowReadAhead)
VY_DISPATCH_TABLE(vyMiddleLayerDataAccess::IRowColumnReader)
