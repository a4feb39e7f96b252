// vy_lockholder PATH [MS]: another program that holds the lock file at PATH
// (QLockFile, as the registry's hives and the event log are written under)
// until its input ends, or for MS milliseconds at most.  Says "held" once
// it does.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLockFile>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  const QCoreApplication app(argc, argv);  // the lock file names this program as its holder
  QLockFile lock(QString::fromLocal8Bit(argv[1]));
  if (!lock.tryLock(0)) return 1;
  const QDeadlineTimer deadline = argc == 3 ? QDeadlineTimer(std::atoi(argv[2])) : QDeadlineTimer::Forever;
  std::puts("held");
  std::fflush(stdout);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  char drained[64];
  while (!deadline.hasExpired() &&
         ::poll(&input, 1, deadline.isForever() ? -1 : static_cast<int>(deadline.remainingTime())) > 0 &&
         ::read(STDIN_FILENO, drained, sizeof drained) > 0) {
  }
  return 0;
}
