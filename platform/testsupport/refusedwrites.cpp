#include "refusedwrites.h"

#include <QFile>
#include <QProcess>

#include <csignal>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vytest {
namespace {

constexpr uid_t kNobody = 65534;
// The powers by which the superuser passes file modes.
constexpr int kModePowers[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// In the child, between fork and exec: system calls only.  A program run
// by the superuser gets every power of the bounding set back, and those of
// the inheritable set, so both lose them.
bool DropModePowers() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int power : kModePowers) {
    if (::prctl(PR_CAPBSET_DROP, power, 0, 0, 0) != 0) return false;
    data[power / 32].inheritable &= ~(1u << (power % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

bool LimitFileSize(qint64 bytes) {
  // A write past the limit fails with EFBIG, as one on a full disk fails,
  // instead of ending the program.
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace

void StartUnderLimits(QProcess& process, const ChildLimits& limits) {
  process.setChildProcessModifier([limits] {
    if (limits.fileModesHold && ::geteuid() == 0 && !DropModePowers()) ::_exit(kLimitsNotTaken);
    if (limits.largestFile >= 0 && !LimitFileSize(limits.largestFile)) ::_exit(kLimitsNotTaken);
  });
}

bool MakeReadOnlyFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (::geteuid() == 0 && ::chown(path.constData(), kNobody, kNobody) != 0) return false;
  return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

bool MakeWritableFolder(const QString& folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (::geteuid() == 0 && ::chown(path.constData(), ::getuid(), ::getgid()) != 0) return false;
  return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace vytest
