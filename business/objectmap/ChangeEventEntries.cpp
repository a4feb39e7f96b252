// Object-map entries of the business library: the change events, their details and their sets. They
// are made here, apart from the object map in AlterwiseModule.cpp, so that no one source
// instantiates the COM templates of every class.
#include "business/changeevents/CEDetailMemoryContainer.h"
#include "business/changeevents/ChangeEvent.h"
#include "business/changeevents/ChangeEventContainer.h"
#include "business/changeevents/ChangeEventDetail.h"
#include "business/changeevents/ChangeEventMemoryContainer.h"

VY_OBJECT_ENTRY(CChangeEvent);
VY_OBJECT_ENTRY(CChangeEventDetail);
VY_OBJECT_ENTRY(CCEDetailMemoryContainer);
VY_OBJECT_ENTRY(CChangeEventContainer);
VY_OBJECT_ENTRY(CChangeEventMemoryContainer);

QString ChangeEventIteratorScript() { return CChangeEventIterator::GetRegistryScript(); }
