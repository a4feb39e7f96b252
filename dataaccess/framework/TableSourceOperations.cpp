#include "dataaccess/framework/TableSourceOperations.h"

bool MatchFilterTemplate(vyMiddleLayer::IFilterItemCollection* filter, std::span<const CComBSTR> templates,
                         long* filterId) {
  if (!filter) return false;
  for (size_t id = 0; id < templates.size(); ++id) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    if (SUCCEEDED(filter->IsEqualToTemplate(templates[id], &equal)) && equal == VARIANT_TRUE) {
      *filterId = static_cast<long>(id);
      return true;
    }
  }
  return false;
}
