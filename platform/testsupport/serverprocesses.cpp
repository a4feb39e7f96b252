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

#include <signal.h>
#include <sys/socket.h>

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

bool WaitUntilGone(qint64 pid, int ms) {
  QDeadlineTimer deadline(ms);
  while (!ProcessGone(pid)) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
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
