// Whether any entry of the custom-log data file "QZL" refers to a record id.
#pragma once

#include "vycommon/status.h"

// Looks in every record type of the custom-log file (but the types whose
// definition carries a marker) for an entry keyed by the id.  The status of
// opening the file: 0 -- with `exists` false -- also when there is no
// custom-log file.
vyioStatus::Status CustomLogEntriesExist(long recordId, bool& exists);
