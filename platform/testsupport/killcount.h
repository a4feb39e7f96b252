// How many times a crash-safety test kills its writers: "VY_CRASH_KILLS"
// names the count (the test command asks for a quick run, the long run for
// the full one); without it, the test's own full count.
#pragma once

#include <QtGlobal>

namespace vytest {

inline int KillCount(int fullCount) {
  bool ok = false;
  const int kills = qEnvironmentVariableIntValue("VY_CRASH_KILLS", &ok);
  return ok && kills > 0 ? kills : fullCount;
}

}  // namespace vytest
