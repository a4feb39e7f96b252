/*
 * Narrows change orders to one job, telling NarrowByNumber whether the sort's index starts with
 * COJOBID: sort 44 allows a range, sort 0 needs a condition.
 */
#include "dataaccess/changeorder/ChangeOrderFilterTranslators.h"

#include "dataaccess/framework/FilterValues.h"

namespace {

// The sorts whose indexes lead with the job ("COJOBID").
bool LeadsWithJob(long sort) { return sort == 39 || sort == 44 || sort == 45; }

}  // namespace

HRESULT CChangeOrderJobIDFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                     vyioCursor* cursor, CCursorFilter* cursorFilter) {
  return vyFilterValues::NarrowByNumber(filter, LeadsWithJob(sort), "COJOBID", cursor, cursorFilter);
}
