/*
 * Puts questions to a change-event data source through its COM interfaces. Sort order and filter
 * are handed over as collections, a key find or a row move places the source on a row, and the
 * readers take column values from the row it stands on. Sorting, filtering, finding and moving are
 * each queried from the one proxy at the time of use, and an interface it lacks goes to the
 * query's reporter. That there is no such row is not a failure: the call succeeds and its flag is
 * false.
 */
#include "business/changeevents/ChangeEventJobQuery.h"

#include "business/changeevents/PlainAccessors.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "core/numbers/qzsectionednumber.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyComUtils.h"

using vyMiddleLayerDataAccess::IRelativeRowFind;
using vyMiddleLayerDataAccess::IRowNavigation;
using vyMiddleLayer::ISupportFiltering;
using vyMiddleLayer::ISupportSorting;

namespace {

// An add that answers -1 has failed.
constexpr long kAddFailed = -1;

template <class I>
HRESULT Make(const CLSID& clsid, I** made) {
  return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IIDOf<I>, reinterpret_cast<void**>(made));
}

using changeevents::Name;

// The character that sorts after every character of a number.
constexpr char16_t kHighestCharacter = 0xFF;

}  // namespace

HRESULT CChangeEventJobQuery::Sort(std::initializer_list<const char*> names) {
  CComPtr<vyComUtils::IStringCollection> sort;
  if (const HRESULT hr = Make(vyComUtils::CLSID_StringCollection, &sort); FAILED(hr)) return hr;
  for (const char* name : names) {
    long index = kAddFailed;
    if (const HRESULT hr = sort->Add(Name(name), &index); FAILED(hr)) return hr;
    // Add gives its position through index as well as an HRESULT. Starting from -1 also catches an
    // Add that succeeds but never sets the index.
    if (index == kAddFailed) return E_FAIL;
  }
  CComQIPtr<ISupportSorting> sorting(proxy_.Get());
  if (!sorting) return MissingInterface();
  return sorting->put_Sort(sort);
}

HRESULT CChangeEventJobQuery::FilterEqual(const char* name, const CComVariant& value) {
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  CComPtr<vyMiddleLayer::IFilterItem> item;
  if (const HRESULT hr = Make(vyMiddleLayer::CLSID_FilterItemCollection, &filter); FAILED(hr)) return hr;
  if (const HRESULT hr = Make(vyMiddleLayer::CLSID_FilterItem, &item); FAILED(hr)) return hr;
  if (const HRESULT hr = item->put_PropertyName(Name(name)); FAILED(hr)) return hr;
  if (const HRESULT hr = item->put_Operation(kFilterEquals); FAILED(hr)) return hr;
  if (const HRESULT hr = item->put_Value(value); FAILED(hr)) return hr;
  long index = kAddFailed;
  if (const HRESULT hr = filter->Add(item, &index); FAILED(hr)) return hr;
  if (index == kAddFailed) return E_FAIL;
  CComQIPtr<ISupportFiltering> filtering(proxy_.Get());
  if (!filtering) return MissingInterface();
  return filtering->put_Filter(filter);
}

// The key's columns are given in the order of the sort set before. A false flag with S_OK means
// that no row lies that far along.
HRESULT CChangeEventJobQuery::FindGreater(std::initializer_list<std::pair<const char*, CComVariant>> key,
                                          bool orEqual, bool* found) {
  *found = false;
  CComPtr<vyComUtils::IPairCollection> pairs;
  if (const HRESULT hr = Make(vyComUtils::CLSID_PairCollection, &pairs); FAILED(hr)) return hr;
  for (const auto& [name, value] : key) {
    CComPtr<vyComUtils::IPair> pair;
    if (const HRESULT hr = Make(vyComUtils::CLSID_Pair, &pair); FAILED(hr)) return hr;
    if (const HRESULT hr = pair->put_Key(Name(name)); FAILED(hr)) return hr;
    if (const HRESULT hr = pair->put_Value(value); FAILED(hr)) return hr;
    long index = kAddFailed;
    if (const HRESULT hr = pairs->Add(pair, &index); FAILED(hr)) return hr;
    if (index == kAddFailed) return E_FAIL;
  }
  CComQIPtr<IRelativeRowFind> finder(proxy_.Get());
  if (!finder) return MissingInterface();
  // The find takes its key as a VARIANT, which can carry the pairs only as an IDispatch.
  CComQIPtr<IDispatch> keys(pairs.p);
  VARIANT_BOOL answer = VARIANT_FALSE;
  const HRESULT hr = orEqual ? finder->FindRowGE(CComVariant(keys.p), &answer) : finder->FindRowGT(CComVariant(keys.p), &answer);
  if (FAILED(hr)) return hr;
  *found = answer == VARIANT_TRUE;
  return S_OK;
}

HRESULT CChangeEventJobQuery::Move(MoveMember move, bool* onRow) {
  *onRow = false;
  CComQIPtr<IRowNavigation> navigation(proxy_.Get());
  if (!navigation) return MissingInterface();
  VARIANT_BOOL answer = VARIANT_FALSE;
  const HRESULT hr = (navigation.p->*move)(&answer);
  if (FAILED(hr)) return hr;
  *onRow = answer == VARIANT_TRUE;
  return S_OK;
}

// The type must match exactly and nothing is converted: a null column, or a VT_I2 where VT_I4 is
// asked for, goes to the reporter as E_FAIL.
HRESULT CChangeEventJobQuery::Read(const char* name, VARTYPE type, CComVariant* value) {
  if (const HRESULT hr = proxy_->GetColumnValue(Name(name), value); FAILED(hr)) return hr;
  if (value->vt != type) return report_(E_FAIL, 0, QString());
  return S_OK;
}

HRESULT CChangeEventJobQuery::ReadLong(const char* name, long* value) {
  CComVariant read;
  if (const HRESULT hr = Read(name, VT_I4, &read); FAILED(hr)) return hr;
  *value = read.lVal;
  return S_OK;
}

HRESULT CChangeEventJobQuery::ReadText(const char* name, QString* value) {
  CComVariant read;
  if (const HRESULT hr = Read(name, VT_BSTR, &read); FAILED(hr)) return hr;
  *value = QStringFromBSTR(read.bstrVal);
  return S_OK;
}

HRESULT CChangeEventJobQuery::StandOnHighestNumberOfJob(long jobId, short maxLength, bool* onRow) {
  *onRow = false;
  if (const HRESULT hr = Sort({"QZJobID", "NumberSortAs", "ID"}); FAILED(hr)) return hr;
  // For a maxLength of 4 the bound is the sort key of four 0xFF characters, which stands after the
  // key of any real number of that length.
  const QString upperBound = qzSectionedNumber(QString(maxLength, QChar(kHighestCharacter)), maxLength).SortKey();
  bool beyond = false;
  if (const HRESULT hr = FindGreater({{"QZJobID", CComVariant(static_cast<LONG>(jobId))},
                                      {"NumberSortAs", CComVariant(CComBSTR(upperBound))}},
                                     false, &beyond);
      FAILED(hr)) {
    return hr;
  }
  // With jobs 7 and 8 stored and job 7 asked for, the find lands on the first row of job 8 and one
  // step back is job 7's highest. If job 7 is the last job, nothing lies beyond and the last row
  // is the answer. A job without events leads to another job's row, so the caller must compare
  // QZJobID before using the number.
  return beyond ? MovePrevious(onRow) : MoveLast(onRow);
}
