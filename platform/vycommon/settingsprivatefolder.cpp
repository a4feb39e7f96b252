#include "vycommon/settingsprivatefolder.h"

#include "vycommon/descriptor.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vyioSettingsFiles {
namespace {

constexpr mode_t kPrivate = 0700;

}  // namespace

// The 22nd field of the process's stat, counted after the name in
// parentheses, which may hold anything.
std::optional<quint64> StartOf(qint64 process) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray line = stat.readAll();
  const qsizetype nameEnd = line.lastIndexOf(')');
  if (nameEnd < 0) return std::nullopt;
  const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
  constexpr int kStartAfterName = 22 - 3;
  bool read = false;
  const quint64 start = fields.size() > kStartAfterName ? fields[kStartAfterName].toULongLong(&read) : 0;
  return read ? std::optional<quint64>(start) : std::nullopt;
}

namespace {

// Whether the program whose folder names `process` and `start` still runs.
// A folder that could not name its start (0) is taken as its program's
// while any process has that id.
bool StillRuns(qint64 process, quint64 start) {
  if (process == ::getpid()) return true;
  const std::optional<quint64> running = StartOf(process);
  return running && (start == 0 || *running == start);
}

// Removes what a program puts in its folder open as `folder`: plain files
// (its copies and what QSettings made beside them) and emptied folders;
// false when anything else is there, which stays.
bool EmptyFolder(int folder) {
  std::vector<QByteArray> names;
  if (!vyEachNameIn(folder, [&](const QByteArray& name) { names.push_back(name); })) return false;
  bool emptied = true;
  for (const QByteArray& name : names) {
    struct stat entry {};
    if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool removed = S_ISREG(entry.st_mode)   ? ::unlinkat(folder, name.constData(), 0) == 0
                         : S_ISDIR(entry.st_mode) ? ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0
                                                  : false;
    emptied = emptied && removed;
  }
  return emptied;
}

// Whether the folder open as `folder` is this user's private folder.
bool IsOwnPrivateFolder(int folder) {
  struct stat info {};
  return ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 07777) == kPrivate;
}

}  // namespace

int RemoveFoldersOfEndedPrograms(const QString& temporary) {
  static const QRegularExpression kName(QStringLiteral("^vysettings-(\\d+)-(\\d+)-[A-Za-z0-9]{6}$"));
  const vyDescriptor place = vyDescriptor::OpenFolder(QFile::encodeName(temporary));
  if (!place.Valid()) return 0;
  std::vector<QByteArray> left;
  (void)vyEachNameIn(place.Get(), [&](const QByteArray& name) {
    if (name.startsWith("vysettings-")) left.push_back(name);
  });
  int removed = 0;
  for (const QByteArray& name : left) {
    const QRegularExpressionMatch match = kName.match(QFile::decodeName(name));
    if (!match.hasMatch() || StillRuns(match.captured(1).toLongLong(), match.captured(2).toULongLong())) continue;
    const vyDescriptor folder = vyDescriptor::OpenFolderAt(place.Get(), name);
    if (!folder.Valid() || !IsOwnPrivateFolder(folder.Get()) || !EmptyFolder(folder.Get())) continue;
    if (::unlinkat(place.Get(), name.constData(), AT_REMOVEDIR) == 0) ++removed;
  }
  return removed;
}

}  // namespace vyioSettingsFiles
