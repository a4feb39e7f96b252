/*
 * Ends the test program from a watching thread unless the bound is destroyed within its limit.
 */
#include "hangbound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace vytest {

namespace {

std::string CurrentTestName() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string("(no test)");
}

}  // namespace

HangBound::HangBound(std::string what, std::chrono::seconds limit) {
  // The test's name is captured here, on the test's own thread, before the watch begins.
  watch_ = std::thread([this, what = std::move(what), limit, test = CurrentTestName()] {
    std::unique_lock<std::mutex> lock(mutex_);
    if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
    std::fprintf(stderr, "\n[  FAILED  ] %s: %s did not end within %lld s; the test program ends here.\n",
                 test.c_str(), what.c_str(), static_cast<long long>(limit.count()));
    std::fflush(stderr);
    // Skips destructors and exit handlers, which could themselves wait on the stuck thread.
    std::_Exit(EXIT_FAILURE);
  });
}

HangBound::~HangBound() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so the watcher cannot miss it between checking and sleeping.
    done_ = true;
  }
  ended_.notify_one();
  watch_.join();
}

}  // namespace vytest
