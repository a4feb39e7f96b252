// Object-map entries of the business library: the read-only light objects and their sets. They are
// made here, apart from the object map in AlterwiseModule.cpp, so that no one source instantiates
// the COM templates of every class.
#include "business/commitments/LightMemoryContainers.h"
#include "business/commitments/LightObjects.h"

VY_OBJECT_ENTRY(CLightCEDetail);
VY_OBJECT_ENTRY(CLightChangeEvent);
VY_OBJECT_ENTRY(CLightChangeOrder);
VY_OBJECT_ENTRY(CLightCEDetailMemoryContainer);
VY_OBJECT_ENTRY(CLightCEMemoryContainer);
VY_OBJECT_ENTRY(CLightCommitmentCODetailMemoryContainer);
