#include "serverprocesses.h"

#include "com/localserver.h"
#include "win/module.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vytest {

int RunBuiltProgram(const QString& name, const QStringList& arguments, QString* output) {
  QProcess process;
  process.start(QFileInfo(GetModuleFileName(nullptr)).dir().filePath(name), arguments);
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  if (output) *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool ProcessGone(qint64 pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return true;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.size() > close + 2 && line.at(close + 2) == 'Z';
}

namespace {

// Looks at the process every 20 ms until it has ended: for a kernel that
// hands out no descriptor of a process.
bool LookUntilGone(qint64 pid, const QDeadlineTimer& deadline) {
  while (!ProcessGone(pid)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

bool WaitUntilGone(qint64 pid, int ms) {
  const QDeadlineTimer deadline(ms);
  // The process's descriptor becomes readable when it ends (reaped or not),
  // so the wait sleeps until then instead of looking again and again.
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (process < 0) return errno == ESRCH || LookUntilGone(pid, deadline);
  pollfd ended{process, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&ended, 1, static_cast<int>(deadline.remainingTime()));
  } while (ready < 0 && errno == EINTR);
  ::close(process);
  return ready > 0 || ProcessGone(pid);
}

qint64 LocalServerProcessId(REFCLSID clsid) {
  QLocalSocket socket;
  socket.connectToServer(LocalServerSocketPath(clsid));
  if (!socket.waitForConnected(1000)) return 0;
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return 0;
  return credentials.pid;
}

}  // namespace vytest
