/*
 * Builds filter templates as XML text and finds which of a list of templates a given filter
 * equals.
 */
#include "dataaccess/framework/TableSourceOperations.h"

CComBSTR MakeFilterTemplate(std::initializer_list<FilterTemplateItem> items) {
  QString text = QStringLiteral("<Root>");
  for (const FilterTemplateItem& item : items) {
    text += MakeFilterItemXml(QString::fromLatin1(item.property), item.type, item.operation);
  }
  return CComBSTR(text + QStringLiteral("</Root>"));
}

bool MatchFilterTemplate(vyMiddleLayer::IFilterItemCollection* filter, std::span<const CComBSTR> templates,
                         long* filterId) {
  if (!filter) return false;
  for (size_t id = 0; id < templates.size(); ++id) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    // A comparison that fails counts as no match, so the search goes on; *filterId is written only
    // when true is answered.
    if (SUCCEEDED(filter->IsEqualToTemplate(templates[id], &equal)) && equal == VARIANT_TRUE) {
      *filterId = static_cast<long>(id);
      return true;
    }
  }
  return false;
}
