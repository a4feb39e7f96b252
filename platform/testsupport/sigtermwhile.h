// A real SIGTERM to the test's process while it waits for another program,
// as a session's end sends one to the host: the signal's handler asks the
// process to end (win/processend.h), as the host's does.  For the acts
// (ordinaryusers.h) of the test programs that link the platform's lowest
// layer: the process stays asked to end.
#pragma once

#include "win/processend.h"

#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>

namespace vytest {

// Runs `waits` while another thread sends the process a SIGTERM, once
// `waits` is about to begin (the signal may come just before its wait
// does, or during it: either way the wait must end at once).  How long
// `waits` took.
inline std::chrono::milliseconds TimeUntilSigterm(const std::function<void()>& waits) {
  struct sigaction asking {};
  asking.sa_handler = [](int) { vyProcessEnd::Ask(); };
  sigemptyset(&asking.sa_mask);
  asking.sa_flags = SA_RESTART;
  (void)::sigaction(SIGTERM, &asking, nullptr);
  std::promise<void> begins;
  std::thread signaller([whenBegins = begins.get_future()] {
    whenBegins.wait();
    (void)::kill(::getpid(), SIGTERM);
  });
  QElapsedTimer clock;
  clock.start();
  begins.set_value();
  waits();
  const std::chrono::milliseconds took(clock.elapsed());
  signaller.join();
  return took;
}

}  // namespace vytest
