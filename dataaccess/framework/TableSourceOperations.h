// Steps that the table data sources (add-ons, change events, ...) take the
// same way in their framework hooks: recognising a filter by its template,
// translating it onto the cursor, reopening the cursor for a new sort, and
// taking a plain number as the record id of a find.
#pragma once

#include "dataaccess/framework/CursorFilter.h"
#include "dataaccess/framework/FilteringSupport.h"
#include "dataaccess/framework/PropertyHandler.h"
#include "vyComErrorImpl.h"
#include "vyDataAccess.h"

#include <initializer_list>
#include <memory>
#include <span>

// One item of a filter template: property, join type and operation.
struct FilterTemplateItem {
  const char* property;
  long type;
  long operation = 0;
};
// A filter template: "<Root>", the items' FilterItem elements, "</Root>".
CComBSTR MakeFilterTemplate(std::initializer_list<FilterTemplateItem> items);

// The translators of a class's filters, in filter-id order; "no filter" has
// the translator that puts nothing on the cursor.
template <class... Translators>
struct FilterTranslatorList {
  // Null for an id that names no filter.
  static std::unique_ptr<CFilterTranslator> Make(long filterId) {
    if (filterId == vyFiltering::kNoFilter) return std::make_unique<CNoOpFilterTranslator>();
    std::unique_ptr<CFilterTranslator> made;
    long id = 0;
    ((id++ == filterId ? void(made = std::make_unique<Translators>()) : void()), ...);
    return made;
  }
};

// The position of the first template the filter equals; false when none.
bool MatchFilterTemplate(vyMiddleLayer::IFilterItemCollection* filter, std::span<const CComBSTR> templates,
                         long* filterId);

// Reopens for a sort; when that fails, reopens for the sort there was, so
// that an open data source always has a cursor.  The first failure is
// answered.
template <class Reopen>
HRESULT ReopenForSort(long sort, long currentSort, Reopen&& reopen) {
  const HRESULT hr = reopen(sort);
  if (FAILED(hr)) reopen(currentSort);
  return hr;
}

// Translates a filter onto the cursor: `noTranslator` (module message) when
// the filter id has none, `notApplied` when the cursor is missing or the
// translation fails; a translation that said why it failed (such as which
// search condition the file cannot use) is reported with its reason.
template <class Source>
HRESULT ApplyTranslatedFilter(std::unique_ptr<CFilterTranslator> translator, CCursorFilter* cursorFilter,
                              vyioCursor* cursor, vyMiddleLayer::IFilterItemCollection* filter, long sort,
                              long noTranslator, long notApplied, const char* method) {
  using vyMiddleLayerDataAccess::IDataSource;
  if (!translator) return Source::template ReportModuleError<IDataSource>(E_FAIL, noTranslator, method);
  if (!cursor || !cursorFilter) return Source::template ReportModuleError<IDataSource>(E_FAIL, notApplied, method);
  (void)SetErrorInfo(0, nullptr);  // a reason found afterwards is the translation's
  const HRESULT hr = cursorFilter->Apply(filter, sort, cursor, translator.get());
  if (SUCCEEDED(hr)) return S_OK;
  const QString why = vyErrorReport::CurrentErrorDescription();
  if (!why.isEmpty()) return Source::template ReportError<IDataSource>(hr, why, method);
  return Source::template ReportModuleError<IDataSource>(hr, notApplied, method);
}

// Puts a plain number object id into the find value of the "ID" property.
template <class Accessor>
HRESULT SetFindValueFromNumber(CPropertyHandlerBase* handler, Accessor& accessor, const VARIANT& objectId) {
  CPropertyColumnDataSpecBase* column = nullptr;
  HRESULT hr = handler->FindColumnSpec(CComBSTR(QStringLiteral("ID")), &column);
  if (FAILED(hr)) return hr;
  std::unique_ptr<vyData> value = column->CreateVYData();
  if (!value) return E_FAIL;
  CComVariant copy(objectId);
  if (!column->ConvertFromVariant(copy, value.get())) return DISP_E_TYPEMISMATCH;
  hr = accessor.SetFindValue(column->ColumnName(), *value);
  return FAILED(hr) ? hr : S_OK;
}
