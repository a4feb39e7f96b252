/*
 * Starts child processes under limits, and puts a lasting seccomp filter on the calling process
 * itself. For a child, the parent first makes the folders and sets the environment, since the
 * modifier runs only later, between fork and exec. There the child changes its user, then takes
 * the file-size limit, and leaves with kLimitsNotTaken if either step fails, so that its program
 * never runs without them. The folder functions change mode bits alone.
 */
#include "refusedwrites.h"

#include "ordinaryusers.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vytest {
namespace {

bool LimitFileSize(qint64 bytes) {
  // A write past the limit fails with EFBIG, as one on a full disk fails,
  // instead of ending the program.
  ::signal(SIGXFSZ, SIG_IGN);
  // The hard limit goes down with the soft one, so that an ordinary user's program cannot raise it
  // again.
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The folders an ordinary user's child keeps its registry, state, home,
// temporary and runtime files in (the test's own are not that user's to
// write).
QProcessEnvironment WithFoldersOfItsOwn(QProcessEnvironment environment) {
  const QString own = MakeSharedTestFolder(QStringLiteral("child folders"));
  const QString runtime = QDir(own).filePath(QStringLiteral("runtime"));
  // The child runs as another user, so each folder is opened to all by chmod, which the umask does
  // not cut as it does mkpath's mode.
  for (const char* name : {"registry", "state", "home", "temp"}) {
    const QString folder = QDir(own).filePath(QLatin1String(name));
    (void)QDir().mkpath(folder);
    (void)::chmod(QFile::encodeName(folder).constData(), 0777);
  }
  environment.insert(QStringLiteral("VY_REGISTRY_ROOT"), QDir(own).filePath(QStringLiteral("registry")));
  environment.insert(QStringLiteral("VY_STATE_DIR"), QDir(own).filePath(QStringLiteral("state")));
  environment.insert(QStringLiteral("HOME"), QDir(own).filePath(QStringLiteral("home")));
  environment.insert(QStringLiteral("TMPDIR"), QDir(own).filePath(QStringLiteral("temp")));
  // Made by the child itself: a runtime folder must be its user's own.
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  return environment;
}

#if defined(__x86_64__)
constexpr __u32 kThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 kThisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr __u32 kThisArchitecture = 0;
#endif

}  // namespace

void StartUnderLimits(QProcess& process, const ChildLimits& limits) {
  if (limits.fileModesHold) {
    // An empty environment means that the process inherits its parent's; the insertions alone
    // would replace that and lose PATH and the rest.
    const QProcessEnvironment set = process.processEnvironment();
    process.setProcessEnvironment(
        WithFoldersOfItsOwn(set.isEmpty() ? QProcessEnvironment::systemEnvironment() : set));
  }
  // The limits are captured by value because this runs at the process's start, after this function
  // has returned. _exit skips the exit handlers and buffers copied from the parent.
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

bool RefuseRemovalsInOpenFolders() {
  if (kThisArchitecture == 0) return false;
  // The folder's descriptor, an int, is the low word of the first argument.
  constexpr __u32 kFolderArgument = offsetof(seccomp_data, args[0]) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
  // The two numbers that end a jump are the instructions skipped when it matches and when it does
  // not. For unlinkat on descriptor 7, the last comparison with AT_FDCWD fails, skips one
  // instruction and reaches EPERM; with AT_FDCWD it falls to the allow before it.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kThisArchitecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlinkat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFolderArgument),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(AT_FDCWD), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // Without no-new-privileges the kernel refuses a filter from an unprivileged process. Neither
  // setting can be undone, and children inherit both.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace vytest
