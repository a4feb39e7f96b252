#include "vycommon/fileholder.h"

#include "vycommon/filemodes.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Named, as the files of a unity build share their anonymous namespace.
namespace fileholder {

// The bytes the storage engine locks (its lock page): the pending and
// reserved bytes, then the readers' range.
constexpr qint64 kFirstLockByte = 0x40000000;
constexpr qint64 kPendingByte = kFirstLockByte;
constexpr qint64 kFirstReadersByte = kFirstLockByte + 2;
constexpr qint64 kLastLockByte = kFirstReadersByte + 510 - 1;

struct LockLine {
  pid_t pid = 0;
  bool writes = false;
  // A write lock on the pending byte or the readers' range: no reader may
  // begin while it stands.
  bool keepsReadersOut = false;
};

// One line of /proc/locks ("1: POSIX ADVISORY WRITE 4242 fe:00:1234 1073741824 1073741825")
// when it is a POSIX lock of `file` on the engine's bytes, or a lock of the
// whole file ("2: FLOCK ADVISORY WRITE 4243 fe:00:1235 0 EOF"), as the
// settings files' lock files and records are locked.
std::optional<LockLine> EngineLock(const QString& line, const struct stat& file) {
  const QStringList fields = line.simplified().split(u' ');
  if (fields.size() < 8 || (fields.at(1) != u"POSIX" && fields.at(1) != u"FLOCK")) return std::nullopt;
  const QStringList id = fields.at(5).split(u':');
  if (id.size() != 3) return std::nullopt;
  bool ok = true;
  const unsigned major = id.at(0).toUInt(&ok, 16);
  const unsigned minor = ok ? id.at(1).toUInt(&ok, 16) : 0;
  const qulonglong inode = ok ? id.at(2).toULongLong(&ok) : 0;
  if (!ok || major != ::major(file.st_dev) || minor != ::minor(file.st_dev) || inode != file.st_ino)
    return std::nullopt;
  const qint64 start = fields.at(6).toLongLong();
  const qint64 end = fields.at(7) == u"EOF" ? kLastLockByte : fields.at(7).toLongLong();
  if (fields.at(1) == u"POSIX" && (end < kFirstLockByte || start > kLastLockByte)) return std::nullopt;
  const pid_t pid = fields.at(4).toInt(&ok);
  if (!ok || pid <= 0) return std::nullopt;
  const bool writes = fields.at(3) == u"WRITE";
  const bool onPending = start <= kPendingByte && end >= kPendingByte;
  const bool onReaders = start <= kLastLockByte && end >= kFirstReadersByte;
  const bool barsReaders = fields.at(1) == u"POSIX" && writes && (onPending || onReaders);
  return LockLine{pid, writes, barsReaders};
}

// What the process is, from /proc: its owner by uid and its own name;
// nothing once it is gone.
std::optional<vyioFileHolder> Describe(const LockLine& lock) {
  const QByteArray folder = "/proc/" + QByteArray::number(lock.pid);
  struct stat info {};
  if (::stat(folder.constData(), &info) != 0) return std::nullopt;
  QFile comm(QString::fromLatin1(folder + "/comm"));
  if (!comm.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString program = QString::fromLocal8Bit(comm.readAll()).trimmed();
  return vyioFileHolder{lock.pid, vyioModes::UserName(info.st_uid), program, lock.writes, lock.keepsReadersOut};
}

// Another process's lock of the data file at `path` that `counts`, a
// writer's before a reader's.
std::optional<vyioFileHolder> HolderOf(const QString& path, bool (*counts)(const LockLine&)) {
  struct stat file {};
  if (::stat(QFile::encodeName(path).constData(), &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  const pid_t self = ::getpid();
  std::optional<LockLine> reader;
  QTextStream lines(&locks);
  for (QString line; lines.readLineInto(&line);) {
    const auto lock = EngineLock(line, file);
    if (!lock || lock->pid == self || !counts(*lock)) continue;
    if (lock->writes) {
      if (auto holder = Describe(*lock)) return holder;
    } else if (!reader) {
      reader = lock;
    }
  }
  return reader ? Describe(*reader) : std::nullopt;
}

}  // namespace fileholder


QString vyioFileHolder::Words() const {
  return QStringLiteral("%1 of %2 (process %3)").arg(program.isEmpty() ? QStringLiteral("a program") : program, user)
      .arg(pid);
}

QString vyioFileHolder::HoldsIt() const {
  return QStringLiteral("%1 is %2 it").arg(Words(), writes ? QStringLiteral("writing") : QStringLiteral("reading"));
}

std::optional<vyioFileHolder> vyioHolderOf(const QString& path) {
  return fileholder::HolderOf(path, [](const fileholder::LockLine&) { return true; });
}

std::optional<vyioFileHolder> vyioReaderBarrierOf(const QString& path) {
  return fileholder::HolderOf(path, [](const fileholder::LockLine& lock) { return lock.keepsReadersOut; });
}

QString vyioHolderWords(const QString& path) {
  const auto holder = vyioHolderOf(path);
  return holder ? holder->Words() : QString();
}
