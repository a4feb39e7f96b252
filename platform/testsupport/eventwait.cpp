/*
 * Runs the calling thread's Qt events, either until a condition holds or a time passes, or around
 * a single function call.
 */
#include "eventwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace vytest {

bool HandleEventsUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
  // The timers wake the sleeping thread: to look again, and at the end.
  QTimer lookAgain;
  lookAgain.start(kLookAgainMs);
  QTimer end;
  end.setSingleShot(true);
  end.setTimerType(Qt::PreciseTimer);
  end.start(timeoutMs);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Without a running event loop, processEvents leaves deleteLater objects undeleted, so they
    // are deleted here before `done` looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (done()) return true;
  } while (!deadline.hasExpired());
  return done();
}

void RunAsAnActOfTheEventLoop(const std::function<void()>& act) {
  QEventLoop loop;
  // The zero timer fires only once exec runs, so quit finds a running loop to end.
  QTimer::singleShot(0, &loop, [&] {
    act();
    loop.quit();
  });
  loop.exec();
}

}  // namespace vytest
