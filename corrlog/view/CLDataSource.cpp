/*
 * Puts the log's own rules on top of a buffered data source over a set of persistent objects. A
 * new row without anything from the user stops counting as changed before it is validated, and
 * refused saves and deletes are reported to a callback. Sorting saves the pending row first, then
 * hands the container a list of keys, and the column and direction are remembered only if the
 * container took them.
 */
#include "corrlog/view/CLDataSource.h"

#include "business/corrlog/ICorrLogEntry.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "core/contacts/xmldocuments.h"
#include "corrlog/view/ErrorDisplay.h"
#include "corrlog/view/PropertyTypeInfoCache.h"
#include "hqm/rcstring.h"
#include "mfc/vygetapp.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"

namespace {

constexpr unsigned kSortFailed = 114;

}  // namespace

CCLDataSource::CCLDataSource(vyMiddleLayerBusiness::IPersistentObjectSet* container)
    : vydmPOBufferedDataSource(container, PropertyTypeInfoCache::EntryGridProperties(), IIDOf<ICorrLogEntry>),
      container_(container) {
  SetWindowed(true);
}

CCLDataSource::~CCLDataSource() = default;

namespace {

// What a new row holds that is none of the user's: the job the log window
// stamped it with, and a contacts column's list of no contact (what its
// cell writes when it is left empty).
bool HoldsNothingOfTheUsers(const QString& column, const QString& value) {
  if (column.compare(QStringLiteral("JobID"), Qt::CaseInsensitive) == 0) return true;
  if (!column.endsWith(QStringLiteral("XML"), Qt::CaseInsensitive)) return false;
  CContactsXML contacts;
  // A text that does not load as contacts counts as the user's, so the row stays changed.
  return contacts.LoadXML(value) && contacts.ItemCount() == 0;
}

}  // namespace

bool CCLDataSource::ValidateRow(unsigned long row, bool notify) {
  // The mark has to be cleared before the base class validates, since that call works on the row's
  // state.
  if (IsRowChanged() && IsNewRowUntyped(&HoldsNothingOfTheUsers)) SetRowChanged(false);
  return vydmPOBufferedDataSource::ValidateRow(row, notify);
}

short CCLDataSource::SaveRow() {
  const short status = vydmPOBufferedDataSource::SaveRow();
  if (status != 0 && writeRefused_) writeRefused_(LastWriteResult(), Write::Save);
  return status;
}

short CCLDataSource::DeleteRow() {
  const short status = vydmPOBufferedDataSource::DeleteRow();
  if (status != 0 && writeRefused_) writeRefused_(LastWriteResult(), Write::Delete);
  return status;
}

void CCLDataSource::Sort(short column, bool ascending) {
  vyWaitCursor wait;
  // A row that cannot be saved stops the sort before any callback has run.
  if (IsRowChanged() && SaveRow() != 0) return;
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(container_.p);
  // Checked before beforeSort_, so that each beforeSort_ is followed by afterSort_, even when the
  // sort fails.
  if (!sorting) return;
  if (beforeSort_) beforeSort_();
  if (listingSorted_) listingSorted_();
  const QString id = ColID(column);
  const HRESULT hr = PutSort(id, ascending);
  if (FAILED(hr)) {
    letterview::DisplayHRError(hqmRCString("Letterview").Get(kSortFailed), hr);
  } else {
    sortAscending_ = ascending;
    sortColumn_ = id;
  }
  if (afterSort_) afterSort_();
}

HRESULT CCLDataSource::PutSort(const QString& column, bool ascending) {
  CComPtr<vyComUtils::IStringCollection> names;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, CLSCTX_ALL, &names);
  if (FAILED(hr)) return hr;
  if (!names) return E_FAIL;
  // The order sets the precedence: sorting column "Subject" downwards gives JobID, Subject, ID and
  // then the kDescending mark. ID decides between rows that are otherwise equal.
  QStringList keys{QStringLiteral("JobID"), column, QStringLiteral("ID")};
  if (!ascending) keys << QString::fromLatin1(kDescending);
  for (const QString& key : keys) {
    long index = 0;
    hr = names->Add(CComBSTR(key), &index);
    if (FAILED(hr)) return hr;
  }
  // Relies on Sort having found that the container supports sorting.
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(container_.p);
  hr = sorting->put_Sort(names);
  // The result of the move is dropped, so the caller learns only whether the sort itself
  // succeeded.
  if (SUCCEEDED(hr)) (void)MoveToTop();
  return hr;
}
