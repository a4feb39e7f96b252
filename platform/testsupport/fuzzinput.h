// The input a fuzz test is running, printed when a sanitizer stops the
// program (a crash, a leak, an allocation too large), so that the input
// that failed can be kept in the test's corpus and replayed.  Outside a
// sanitized build there is nothing to print it from, and it is only kept.
#pragma once

#include <QByteArray>

namespace vytest {

// How much a fuzz test runs, so that a run is repeatable and can be made
// longer by hand: the seed its inputs are made from (VY_FUZZ_SEED, default
// 1) and how many it makes (VY_FUZZ_INPUTS, default `inputs`).
struct FuzzRun {
  int seed = 1;
  int inputs = 0;
  static FuzzRun FromEnvironment(int inputs);
};

class FuzzInput {
 public:
  // `what` names the inputs in the report ("data-file", "conditions XML").
  explicit FuzzInput(const char* what);
  ~FuzzInput();
  FuzzInput(const FuzzInput&) = delete;
  FuzzInput& operator=(const FuzzInput&) = delete;

  // The input about to run.
  void Set(const QByteArray& input);
  const QByteArray& Current() const;
};

}  // namespace vytest
