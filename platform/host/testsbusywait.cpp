/*
 * Takes a whole number of seconds from the environment and sets it as the data-file library's busy
 * timeout.
 */
#include "host/testsbusywait.h"

#include "vycommon/datafile.h"

#include <QtGlobal>

namespace testsbusywait {
namespace {

constexpr int kLongestSeconds = 600;

}  // namespace

void Use() {
  bool number = false;
  const int seconds = qEnvironmentVariableIntValue(kVariable, &number);
  // The multiplication can't overflow, since 600 seconds gives 600000; an unset or non-numeric
  // variable leaves `number` false.
  if (number && seconds >= 1 && seconds <= kLongestSeconds) (void)vyioSetBusyTimeout(seconds * 1000);
}

}  // namespace testsbusywait
