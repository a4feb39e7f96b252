/*
 * Keeps the current fuzz input where a sanitizer's death call-back can reach it. That call-back
 * takes no arguments, so the name and input live in one static record that all FuzzInput objects
 * share. The constructor names the record, Set replaces its input and the destructor empties it,
 * so only one FuzzInput should live at a time.
 */
#include "fuzzinput.h"

#include <QtGlobal>

#include <cstdio>

// The death call-back is the sanitizers' runtime's: only a sanitized build
// links it, though the compiler may ship its header to every build.
#if defined(__SANITIZE_ADDRESS__)
#define VY_FUZZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VY_FUZZ_SANITIZED 1
#endif
#endif
#if defined(VY_FUZZ_SANITIZED) && defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define VY_FUZZ_DEATH_CALLBACK 1
#endif
#endif

namespace vytest {
namespace {

struct Running {
  const char* what = "";
  QByteArray input;
};

Running& Run() {
  static Running running;
  return running;
}

#ifdef VY_FUZZ_DEATH_CALLBACK
void PrintCurrentInput() {
  std::fprintf(stderr, "\nThe %s fuzz input that failed:\n%s\n", Run().what, Run().input.constData());
}
#endif

// An unset, unreadable, zero or negative setting gives the fallback: VY_FUZZ_INPUTS=0 runs the
// default number, not none.
int PositiveSetting(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

}  // namespace

FuzzRun FuzzRun::FromEnvironment(int inputs) {
  return {PositiveSetting("VY_FUZZ_SEED", 1), PositiveSetting("VY_FUZZ_INPUTS", inputs)};
}

FuzzInput::FuzzInput(const char* what) {
  Run().what = what;
#ifdef VY_FUZZ_DEATH_CALLBACK
  __sanitizer_set_death_callback(&PrintCurrentInput);
#endif
}

FuzzInput::~FuzzInput() {
#ifdef VY_FUZZ_DEATH_CALLBACK
  // Unregistered before the record is emptied, so no later report names this input.
  __sanitizer_set_death_callback(nullptr);
#endif
  Run() = Running{};
}

void FuzzInput::Set(const QByteArray& input) { Run().input = input; }

const QByteArray& FuzzInput::Current() const { return Run().input; }

}  // namespace vytest
