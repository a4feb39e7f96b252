// Object-map entries of the business library: the commitment change orders, their details, their
// sets and mappers. They are made here, apart from the object map in AlterwiseModule.cpp, so that
// no one source instantiates the COM templates of every class.
#include "business/commitments/CEDetailMapper.h"
#include "business/commitments/CommitmentCO.h"
#include "business/commitments/CommitmentCOContainer.h"
#include "business/commitments/CommitmentCODetail.h"
#include "business/commitments/CommitmentCODetailMemoryContainer.h"
#include "business/commitments/CommitmentItemMapper.h"
#include "business/memory/MemoryIterators.h"

VY_OBJECT_ENTRY(CCommitmentCO);
VY_OBJECT_ENTRY(CCommitmentCOIterator);
VY_OBJECT_ENTRY(CCommitmentCOContainer);
VY_OBJECT_ENTRY(CCommitmentCODetail);
VY_OBJECT_ENTRY(CCommitmentCODetailMemoryContainer);
VY_OBJECT_ENTRY(CCommitmentCODetailMemoryIterator);
VY_OBJECT_ENTRY(CCEDtoCCODMapper);
VY_OBJECT_ENTRY(CCItoCCODMapper);
