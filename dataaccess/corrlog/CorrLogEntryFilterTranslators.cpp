/*
 * Narrows the log to one job, asking the data source whether the sort's index starts with the job;
 * only the sort by id does not.
 */
#include "dataaccess/corrlog/CorrLogEntryFilterTranslators.h"

#include "dataaccess/corrlog/CorrLogEntryDataSource.h"
#include "dataaccess/framework/FilterValues.h"

HRESULT CCorrLogEntryJobIDFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                      vyioCursor* cursor, CCursorFilter* cursorFilter) {
  const bool leadsWithJob = CCorrLogEntryDataSource::LeadsWithJob(sort);
  return vyFilterValues::NarrowByNumber(filter, leadsWithJob, "CLJOBID", cursor, cursorFilter);
}
