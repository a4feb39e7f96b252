#include "hostrun.h"

#include "testsupport/testenv.h"

#include <QDir>
#include <QProcess>

HostRun runHost(const QStringList& arguments, bool withDisplay, QProcessEnvironment env) {
  QProcess host;
  if (!withDisplay) {
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  }
  host.setProcessEnvironment(env);
  host.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("qzhost")), arguments);
  host.waitForFinished(120000);
  return {host.exitCode(), QString::fromUtf8(host.readAllStandardOutput()),
          QString::fromUtf8(host.readAllStandardError())};
}

HostRun runHost(const QStringList& arguments, bool withDisplay) {
  return runHost(arguments, withDisplay, QProcessEnvironment::systemEnvironment());
}
