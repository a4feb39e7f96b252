#include "business/changeevents/ChangeEventSteps.h"

#include <atomic>

namespace {

std::atomic<ChangeEventStepStandIn>& StandIn() {
  static std::atomic<ChangeEventStepStandIn> standIn{nullptr};
  return standIn;
}

}  // namespace

extern "C" void AlterwiseStandInForChangeEventSteps(ChangeEventStepStandIn standIn) { StandIn().store(standIn); }

namespace changeevents {

bool StepStoodInFor(const char* step, HRESULT* answer) {
  // Loaded once, so the null test and the call use the same pointer even if the setter runs
  // between them.
  const ChangeEventStepStandIn standIn = StandIn().load();
  return standIn && standIn(step, answer);
}

}  // namespace changeevents
