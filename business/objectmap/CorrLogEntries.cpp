// Object-map entries of the business library: the correspondence-log entry,
// its container and iterator.  They are made here, apart from the object map
// in AlterwiseModule.cpp, so that no one source instantiates the COM
// templates of every class.
#include "business/corrlog/CorrLogEntry.h"
#include "business/corrlog/CorrLogEntryContainer.h"

VY_OBJECT_ENTRY(CCorrLogEntry);
VY_OBJECT_ENTRY(CCorrLogEntryContainer);
VY_OBJECT_ENTRY(CCorrLogEntryIterator);
