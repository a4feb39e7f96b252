/*
 * Builds a filter or a sort order as a collection of COM objects and hands the finished collection
 * to the contact set through an interface queried from it. The set is touched last, so when
 * building a term fails, the set keeps the filter or order it had. The name match is an ordinary
 * filter of three terms put through the same path.
 */
#include "core/contacts/contactfilters.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "suite/dataaccess/vyFilterItems.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyDataAccess.h"

namespace {

template <class I>
HRESULT MakeLocal(const CLSID& clsid, CComPtr<I>& made) {
  return CoCreateInstance(clsid, nullptr, 0x17, IIDOf<I>, reinterpret_cast<void**>(&made));
}

}  // namespace

long qzPutContactFilter(vyMiddleLayerBusiness::IPersistentObjectSet* set,
                        std::initializer_list<qzContactFilterTerm> terms) {
  CComPtr<vyMiddleLayer::IFilterItemCollection> filter;
  HRESULT hr = MakeLocal(vyMiddleLayer::CLSID_FilterItemCollection, filter);
  for (const qzContactFilterTerm& term : terms) {
    CComPtr<vyMiddleLayer::IFilterItem> item;
    long index = 0;
    // The first test catches a collection that could not be made, before anything is added to it.
    // The chain stops at the first failing call, and hr then holds that call's code for the
    // caller.
    if (FAILED(hr) || FAILED(hr = MakeLocal(vyMiddleLayer::CLSID_FilterItem, item)) ||
        FAILED(hr = item->put_PropertyName(CComBSTR(QString::fromLatin1(term.property)))) ||
        FAILED(hr = item->put_Operation(0)) || FAILED(hr = item->put_Value(term.value)) ||
        FAILED(hr = item->put_JoinType(term.join)) || FAILED(hr = filter->Add(item, &index)))
      return hr;
  }
  CComQIPtr<vyMiddleLayer::ISupportFiltering> filtering(set);
  return filtering ? filtering->put_Filter(filter) : E_NOINTERFACE;
}

long qzPutContactSort(vyMiddleLayerBusiness::IPersistentObjectSet* set, std::initializer_list<const char*> properties) {
  CComPtr<vyComUtils::IStringCollection> sort;
  HRESULT hr = MakeLocal(vyComUtils::CLSID_StringCollection, sort);
  for (const char* property : properties) {
    long index = 0;
    if (FAILED(hr) || FAILED(hr = sort->Add(CComBSTR(QString::fromLatin1(property)), &index))) return hr;
  }
  CComQIPtr<vyMiddleLayer::ISupportSorting> sorting(set);
  return sorting ? sorting->put_Sort(sort) : E_NOINTERFACE;
}

long qzPutNameMatchFilter(vyMiddleLayerBusiness::IPersistentObjectSet* set, long type, const QString& text) {
  // The order matters, since a join ties a term to those before it. For type 2 and "Smith" the
  // terms are Type = 2, AND Name = "Smith", OR SortAs = "Smith".
  return qzPutContactFilter(set, {{"Type", CComVariant(type), vyMiddleLayer::FILTER_JOIN_FIRST},
                                  {"Name", CComVariant(text), vyMiddleLayer::FILTER_JOIN_AND},
                                  {"SortAs", CComVariant(text), vyMiddleLayer::FILTER_JOIN_OR}});
}
