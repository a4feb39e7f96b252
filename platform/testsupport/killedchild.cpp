/*
 * Forks a child for the work and waits on a pipe for its finishing byte before killing and reaping
 * it.
 */
#include "killedchild.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vytest {

bool RunAndKill(const std::function<void()>& work, const std::function<void()>& whileAlive) {
  int done[2];
  if (::pipe(done) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(done[0]);
    ::close(done[1]);
    return false;
  }
  if (child == 0) {
    ::close(done[0]);
    work();
    const char finished = 'y';
    (void)::write(done[1], &finished, 1);
    // Keeps the child from returning into the caller's code.
    for (;;) ::pause();  // killed here, in the middle of its run
  }
  ::close(done[1]);
  char finished = 0;
  // Returns 0 rather than blocking if the child dies early, since the parent's write end is
  // already closed.
  const bool answered = ::read(done[0], &finished, 1) == 1;
  ::close(done[0]);
  if (answered && finished == 'y' && whileAlive) whileAlive();
  ::kill(child, SIGKILL);
  int status = 0;
  const bool reaped = ::waitpid(child, &status, 0) == child;
  return answered && finished == 'y' && reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace vytest
