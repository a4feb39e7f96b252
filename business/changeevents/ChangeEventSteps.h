// The steps a change event runs while it is made new, loaded and saved
// (SetNextID, PrefillFromField, PrefillCustomLists, _PopulatePrefillMap,
// UpdateChangeOrderNumber, _PrefillTotallerJCJobID, PrefillSequence), and the
// seam by which a test of the library makes one of them answer as it chooses:
// the library's export AlterwiseStandInForChangeEventSteps.  With no stand-in
// set, as always outside such a test, every step runs as built.
#pragma once

#include "com/types.h"

// Answers true, with the step's answer in `answer`, to stand in for the step
// of that name; false lets the step run as built.
using ChangeEventStepStandIn = bool (*)(const char* step, HRESULT* answer);

// Sets the stand-in of every change event's steps; null takes it away.
extern "C" void AlterwiseStandInForChangeEventSteps(ChangeEventStepStandIn standIn);

namespace changeevents {

// Whether a stand-in answers for the step of that name; `answer` gets its
// answer.
bool StepStoodInFor(const char* step, HRESULT* answer);

}  // namespace changeevents
