// How many times a crash-safety test kills its writers: "VY_CRASH_KILLS"
// (or the variable a test names) gives the count (the test command asks for
// a quick run, the long run for the full one); without it, the test's own
// full count.
#pragma once

#include <QtGlobal>

namespace vytest {

inline int KillCount(int fullCount, const char* variable = "VY_CRASH_KILLS") {
  bool ok = false;
  const int kills = qEnvironmentVariableIntValue(variable, &ok);
  return ok && kills > 0 ? kills : fullCount;
}

}  // namespace vytest
