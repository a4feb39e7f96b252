#include "host/runtimefolder.h"

#include "vycommon/descriptor.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool RuntimeFolderNamed() {
  const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !named.isEmpty() && QDir::isAbsolutePath(named);
}

// The name Qt falls back to: the user's login name, else the user id.
QString UserName() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return QString::fromLocal8Bit(entry->pw_name);
  return QString::number(::geteuid());
}

// Why the folder at `path` cannot be the user's runtime folder; empty when
// it can.  A folder of the user's that others may only read is closed to them.
QString WhyNotPrivate(const QByteArray& path) {
  const vyDescriptor folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!folder.Valid() || ::fstat(folder.Get(), &info) != 0 || !S_ISDIR(info.st_mode))
    return QStringLiteral("it is no folder (or a link)");
  if (info.st_uid != ::geteuid()) {
    const passwd* owner = ::getpwuid(info.st_uid);
    return QStringLiteral("another user (%1) made it")
        .arg(owner && owner->pw_name ? QString::fromLocal8Bit(owner->pw_name) : QString::number(info.st_uid));
  }
  if ((info.st_mode & 022) != 0)
    return QStringLiteral("others may write in it (mode %1; \"chmod 700\" makes it private)")
        .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
  if ((info.st_mode & 077) != 0 && ::fchmod(folder.Get(), 0700) != 0)
    return QStringLiteral("it cannot be closed to others");
  return {};
}

}  // namespace

RuntimeFolderChoice UsePrivateRuntimeFolder() {
  if (RuntimeFolderNamed()) return {};
  const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("runtime-") + UserName());
  const QByteArray name = QFile::encodeName(path);
  (void)::mkdir(name.constData(), 0700);  // one that is there already is checked as any
  if (const QString why = WhyNotPrivate(name); !why.isEmpty()) {
    return {{},
            QStringLiteral("XDG_RUNTIME_DIR is not set, and \"%1\" cannot be the runtime folder in its place: %2.")
                .arg(path, why)};
  }
  qputenv("XDG_RUNTIME_DIR", name);
  return {path, {}};
}
