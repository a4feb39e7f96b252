#include "refusedwrites.h"

#include "ordinaryusers.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vytest {
namespace {

bool LimitFileSize(qint64 bytes) {
  // A write past the limit fails with EFBIG, as one on a full disk fails,
  // instead of ending the program.
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The folders an ordinary user's child keeps its registry, state, home and
// runtime files in (the test's own are not that user's to write).
QProcessEnvironment WithFoldersOfItsOwn(QProcessEnvironment environment) {
  const QString own = MakeSharedTestFolder(QStringLiteral("child folders"));
  const QString runtime = QDir(own).filePath(QStringLiteral("runtime"));
  for (const char* name : {"registry", "state", "home"}) {
    const QString folder = QDir(own).filePath(QLatin1String(name));
    (void)QDir().mkpath(folder);
    (void)::chmod(QFile::encodeName(folder).constData(), 0777);
  }
  environment.insert(QStringLiteral("VY_REGISTRY_ROOT"), QDir(own).filePath(QStringLiteral("registry")));
  environment.insert(QStringLiteral("VY_STATE_DIR"), QDir(own).filePath(QStringLiteral("state")));
  environment.insert(QStringLiteral("HOME"), QDir(own).filePath(QStringLiteral("home")));
  // Made by the child itself: a runtime folder must be its user's own.
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  return environment;
}

}  // namespace

void StartUnderLimits(QProcess& process, const ChildLimits& limits) {
  if (limits.fileModesHold) {
    const QProcessEnvironment set = process.processEnvironment();
    process.setProcessEnvironment(
        WithFoldersOfItsOwn(set.isEmpty() ? QProcessEnvironment::systemEnvironment() : set));
  }
  process.setChildProcessModifier([limits] {
    if (limits.fileModesHold && !BecomeOrdinaryUser(OrdinaryUser::First)) ::_exit(kLimitsNotTaken);
    if (limits.largestFile >= 0 && !LimitFileSize(limits.largestFile)) ::_exit(kLimitsNotTaken);
  });
}

bool MakeReadOnlyFolder(const QString& folder) {
  return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

bool MakeWritableFolder(const QString& folder) {
  return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
}

}  // namespace vytest
