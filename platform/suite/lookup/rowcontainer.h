// The set face of a look-up container: IPersistentObjectSet, ISupportSorting
// and ISupportFiltering over the rows of the table of Object's RowClass.
//
// Sinks advised to the sorting or filtering events are told the new sort or
// filter after every put_Sort or put_Filter that succeeds, in the order they
// were advised.
//
// A key is a pair collection of key names and values, or one value (of the
// first sort column when the set is sorted, else of the class's single-key
// column).  A filter holds rows whose columns equal the items' values (the
// items' operations are not looked at); a sort orders the rows by the named
// columns (by key without one).  Every call reads the table again, so that
// it sees what other users committed.
//
// A container given a data-file manager reads its rows as the user may read
// them (securedrows.h).
//
// A class T derives from RowContainerImpl<T, Object> and from
// RequireDataConnectionImpl; Object is a look-up object class with
// `static const RowClass& Rows()` (see rowobject.h).
#pragma once

#include "com/bstr.h"
#include "dataaccess/framework/EventSinkList.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/lookup/rowiterator.h"
#include "suite/lookup/rowobject.h"
#include "suite/lookup/securedrows.h"
#include "suite/registration.h"
#include "vyDataAccess.h"

#include <algorithm>
#include <vector>

namespace vysuite::lookup {

// The rows of the criteria in the order of the sort columns (key order
// for none); the store's failure in *result.
// A filter of a container, read left to right: every criterion after the
// first joins what the ones before it answered, with AND or, where its
// join type is OR, with OR.  A filter without OR is its criteria, all held.
// Linked criteria (a RowLink's name and value) are held as well, always.
struct RowFilter {
  jc::Criteria criteria;
  std::vector<bool> orJoined;  // per criterion: joined with OR
  std::vector<std::pair<const RowLink*, vyioValue>> linked;

  bool HasAlternatives() const { return std::find(orJoined.begin(), orJoined.end(), true) != orJoined.end(); }
  // Whether the store alone cannot answer the filter.
  bool NeedsRows() const { return HasAlternatives() || !linked.empty(); }
  // What the store can select on: everything without OR, nothing with it.
  jc::Criteria StoreCriteria() const { return HasAlternatives() ? jc::Criteria() : criteria; }
  bool Holds(const jc::Row& row, const jc::Table& table) const;
};

// Read as a data-file manager lets the user read them, when one is given.
RowSnapshot SortedRows(const QString& folder, const RowClass& rowClass, const RowFilter& filter,
                       const QStringList& sort, HRESULT* result, IUnknown* manager = nullptr);
// The columns a string collection of sort names means; E_INVALIDARG for a
// name that names no column.
HRESULT SortColumns(vyComUtils::IStringCollection* sort, const jc::Table& table, QStringList* columns);
// The criteria of a filter-item collection; E_INVALIDARG for an item that
// names no column (nor the link's name, joined with AND) or holds a value
// that is no key value.
HRESULT FilterCriteria(vyMiddleLayer::IFilterItemCollection* filter, const jc::Table& table, RowFilter* criteria,
                       const RowLink* link = nullptr);
// Whether the row holds every criterion.
bool Matches(const jc::Row& row, const jc::Table& table, const jc::Criteria& criteria);

template <class T, class Object>
class RowContainerImpl : public IDispatchImpl<vyMiddleLayer::IPersistentObjectSet>,
                         public IDispatchImpl<vyMiddleLayer::ISupportSorting>,
                         public IDispatchImpl<vyMiddleLayer::ISupportFiltering>,
                         public RequireDataFileManagerImpl {
 public:

  HRESULT Find(VARIANT key, long* status, vyMiddleLayer::IPersistentObjectIterator** iterator) override {
    if (!status || !iterator) return E_POINTER;
    *status = vyMiddleLayer::POS_UNDETERMINED;
    *iterator = nullptr;
    jc::Criteria criteria;
    if (const HRESULT hr = Criteria(key, &criteria); FAILED(hr)) return hr;
    HRESULT hr = S_OK;
    RowSnapshot rows = ReadRows(sort_, &hr);
    if (FAILED(hr)) return hr;
    const auto found = std::find_if(rows->begin(), rows->end(),
                                    [&](const jc::Row& row) { return Matches(row, Table(), criteria); });
    return Stand(rows, found == rows->end() ? rows->size() : size_t(found - rows->begin()), status, iterator);
  }

  HRESULT FindObject(VARIANT key, long* status, vyMiddleLayer::IPersistentObject** object) override {
    if (!status || !object) return E_POINTER;
    *object = nullptr;
    CComPtr<vyMiddleLayer::IPersistentObjectIterator> iterator;
    HRESULT hr = Find(key, status, &iterator);
    if (FAILED(hr) || *status != vyMiddleLayer::POS_FOUND) return hr;
    *status = vyMiddleLayer::POS_UNDETERMINED;
    if (FAILED(hr = iterator->get_Object(object))) return hr;
    *status = vyMiddleLayer::POS_FOUND;
    return S_OK;
  }

  HRESULT Contains(VARIANT key, VARIANT_BOOL* contained) override {
    if (!contained) return E_POINTER;
    *contained = VARIANT_FALSE;
    jc::Criteria criteria;
    if (const HRESULT hr = Criteria(key, &criteria); FAILED(hr)) return hr;
    HRESULT hr = S_OK;
    bool found = false;
    if (filter_.NeedsRows()) {
      RowSnapshot rows = ReadRows({}, &hr);
      if (FAILED(hr)) return hr;
      found = std::any_of(rows->begin(), rows->end(), [&](const jc::Row& row) { return Matches(row, Table(), criteria); });
    } else {
      criteria.insert(criteria.end(), filter_.criteria.begin(), filter_.criteria.end());
      found = !SelectReadable(Folder(), DataFileManager(), Table(), criteria, &hr).empty();
      if (FAILED(hr)) return hr;
    }
    *contained = found ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  HRESULT Begin(long* status, vyMiddleLayer::IPersistentObjectIterator** iterator) override {
    return Edge(false, status, iterator);
  }
  HRESULT End(long* status, vyMiddleLayer::IPersistentObjectIterator** iterator) override {
    return Edge(true, status, iterator);
  }

  HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override {
    if (!readOnly) return E_POINTER;
    *readOnly = readOnly_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT put_ReadOnly(VARIANT_BOOL readOnly) override {
    readOnly_ = readOnly == VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_ObjectCategory(long* category) override {
    if (!category) return E_POINTER;
    *category = category_;
    return S_OK;
  }
  HRESULT put_ObjectCategory(long category) override {
    category_ = category;
    return S_OK;
  }

  HRESULT get_Sort(vyComUtils::IStringCollection** sort) override {
    if (!sort) return E_POINTER;
    *sort = sortCollection_;
    if (*sort) (*sort)->AddRef();
    return S_OK;
  }
  HRESULT put_Sort(vyComUtils::IStringCollection* sort) override {
    QStringList columns;
    if (sort && FAILED(SortColumns(sort, Table(), &columns)))
      return Report(E_INVALIDARG, QStringLiteral("The sort names a column that %1 does not have.").arg(Table().name));
    sort_ = columns;
    sortCollection_ = sort;
    sortSinks_.ForEach([sort](vyMiddleLayer::ISortingEvents* sink) { (void)sink->OnSortChanged(sort); });
    return S_OK;
  }
  HRESULT AdviseSortingEvents(vyMiddleLayer::ISortingEvents* sink, long* cookie) override {
    return Advise(sortSinks_, sink, cookie);
  }
  HRESULT UnAdviseSortingEvents(long cookie) override { return UnAdvise(sortSinks_, cookie); }

  HRESULT get_Filter(vyMiddleLayer::IFilterItemCollection** filter) override {
    if (!filter) return E_POINTER;
    *filter = filterCollection_;
    if (*filter) (*filter)->AddRef();
    return S_OK;
  }
  HRESULT put_Filter(vyMiddleLayer::IFilterItemCollection* filter) override {
    RowFilter criteria;
    if (filter && FAILED(FilterCriteria(filter, Table(), &criteria, Object::Rows().link)))
      return Report(E_INVALIDARG, QStringLiteral("The filter names a column that %1 does not have.").arg(Table().name));
    filter_ = std::move(criteria);
    filterCollection_ = filter;
    filterSinks_.ForEach([filter](vyMiddleLayer::IFilteringEvents* sink) { (void)sink->OnFilterChanged(filter); });
    return S_OK;
  }
  HRESULT AdviseFilteringEvents(vyMiddleLayer::IFilteringEvents* sink, long* cookie) override {
    return Advise(filterSinks_, sink, cookie);
  }
  HRESULT UnAdviseFilteringEvents(long cookie) override { return UnAdvise(filterSinks_, cookie); }

 protected:
  const jc::Table& Table() const { return jc::TableNamed(Object::Rows().table); }
  QString Folder() const { return static_cast<const T&>(*this).DataFolder(); }
  HRESULT Report(HRESULT hr, const QString& text) const {
    return RowBinding(Object::Rows()).Report(hr, text);
  }
  const RowFilter& Filter() const { return filter_; }
  // The rows of the filter in that order, read through the manager's open
  // of the file when it holds one.
  RowSnapshot ReadRows(const QStringList& sort, HRESULT* result) const {
    return SortedRows(Folder(), Object::Rows(), filter_, sort, result, DataFileManager());
  }

  // The criteria of a key; a single value names the first sort column.
  HRESULT Criteria(const VARIANT& key, jc::Criteria* criteria) const {
    RowClass rowClass = Object::Rows();
    const QByteArray first = sort_.isEmpty() ? QByteArray() : sort_.front().toLatin1();
    if (!first.isEmpty()) rowClass.singleKey = first.constData();
    if (FAILED(KeyCriteria(key, rowClass, criteria)))
      return Report(E_INVALIDARG, QStringLiteral("The key names nothing of %1.").arg(Table().name));
    return S_OK;
  }

 private:
  // A sink refused gives E_INVALIDARG (none, or advised already) or E_FAIL
  // (no room for more); the cookie is then 0.
  template <class Sink>
  HRESULT Advise(CEventSinkList<Sink>& sinks, Sink* sink, long* cookie) {
    if (!cookie) return E_POINTER;
    switch (sinks.Add(sink, cookie)) {
      case 0: return S_OK;
      case vyEventSinks::kMessageNullSink: return Report(E_INVALIDARG, QStringLiteral("No sink was given."));
      case vyEventSinks::kMessageSinkTwice: return Report(E_INVALIDARG, QStringLiteral("The sink is advised already."));
      default: return Report(E_FAIL, QStringLiteral("No more sinks can be advised."));
    }
  }
  template <class Sink>
  HRESULT UnAdvise(CEventSinkList<Sink>& sinks, long cookie) {
    if (sinks.Remove(cookie)) return S_OK;
    return Report(E_INVALIDARG, QStringLiteral("No sink is advised under cookie %1.").arg(cookie));
  }

  HRESULT Edge(bool last, long* status, vyMiddleLayer::IPersistentObjectIterator** iterator) {
    if (!status || !iterator) return E_POINTER;
    *status = vyMiddleLayer::POS_UNDETERMINED;
    *iterator = nullptr;
    HRESULT hr = S_OK;
    RowSnapshot rows = ReadRows(sort_, &hr);
    if (FAILED(hr)) return hr;
    return Stand(rows, rows->empty() ? 0 : (last ? rows->size() - 1 : 0), status, iterator);
  }

  HRESULT Stand(const RowSnapshot& rows, size_t position, long* status,
                vyMiddleLayer::IPersistentObjectIterator** iterator) {
    if (position >= rows->size()) {
      *status = vyMiddleLayer::POS_NOT_FOUND;
      return S_OK;
    }
    CComPtr<IDataConnection> connection(static_cast<T&>(*this).Connection());
    const HRESULT hr = CRowIterator::Make(
        rows, position,
        [connection](const jc::Row& row, vyMiddleLayer::IPersistentObject** object) {
          return MakeRowObject<Object>(row, connection, object);
        },
        iterator);
    if (SUCCEEDED(hr)) *status = vyMiddleLayer::POS_FOUND;
    return hr;
  }

  QStringList sort_;
  RowFilter filter_;
  CComPtr<vyComUtils::IStringCollection> sortCollection_;
  CComPtr<vyMiddleLayer::IFilterItemCollection> filterCollection_;
  CEventSinkList<vyMiddleLayer::ISortingEvents> sortSinks_;
  CEventSinkList<vyMiddleLayer::IFilteringEvents> filterSinks_;
  bool readOnly_ = false;
  long category_ = 32768;
};

}  // namespace vysuite::lookup

// The interface entries of a look-up container class.
#define VY_ROW_CONTAINER_ENTRIES                                                                  \
  VY_COM_ENTRY(vyMiddleLayer::IPersistentObjectSet), VY_COM_ENTRY(vyMiddleLayer::ISupportSorting), \
      VY_COM_ENTRY(vyMiddleLayer::ISupportFiltering), VY_COM_ENTRY(vyDataConnection::IRequireDataConnection), \
      VY_COM_ENTRY(vyDataFileManager::IRequireDataFileManager)

namespace vysuite::lookup {

// A creatable look-up container of Object, registered under its class id
// and ProgID (which also names it for people).
template <class Object, const CLSID* Clsid, const char* ProgId>
class CRowContainer : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CRowContainer<Object, Clsid, ProgId>, Clsid>,
                      public RowContainerImpl<CRowContainer<Object, Clsid, ProgId>, Object>,
                      public RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(*Clsid, ProgId, ProgId)
  VY_COM_INTERFACES(CRowContainer, VY_ROW_CONTAINER_ENTRIES,
                    VY_COM_ENTRY2(IDispatch, vyMiddleLayer::IPersistentObjectSet))
};

}  // namespace vysuite::lookup
