#include "vycommon/guardedopen.h"

#include "vycommon/filemodes.h"
#include "vycommon/plainnames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vyGuardedOpen {
namespace {

// What stands at a name as lstat tells it, for a refusal; nothing when the
// name holds nothing (or nothing this user may look at).
std::optional<struct stat> EntryAt(int folder, const QByteArray& name) {
  struct stat entry {};
  if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return entry;
}

Refusal RefusalOf(int folder, const QByteArray& name, const struct stat& entry, Names allowed) {
  Refusal refusal;
  refusal.path = QFile::decodeName(name);
  if (folder != AT_FDCWD && !name.startsWith('/')) {
    const QByteArray self = QByteArray("/proc/self/fd/") + QByteArray::number(folder);
    const QString folderPath = QFile::symLinkTarget(QFile::decodeName(self));
    if (!folderPath.isEmpty()) refusal.path = folderPath + u'/' + refusal.path;
  }
  refusal.owner = entry.st_uid;
  refusal.ownerKnown = true;
  refusal.link = S_ISLNK(entry.st_mode);
  refusal.names = S_ISREG(entry.st_mode) ? entry.st_nlink : 0;
  refusal.allowed = allowed;
  refusal.what = S_ISREG(entry.st_mode)
                     ? QStringLiteral("a hard link (a file of %1 names)").arg(entry.st_nlink)
                     : vyioPlainNames::WhatIsAt(entry.st_mode);
  return refusal;
}

// Whether an open that failed met something other than a plain file: a
// link (not followed), a folder opened for writing, a pipe with no reader
// or a socket (which cannot be opened at all).
bool MetSomethingElse(int error) { return error == ELOOP || error == EISDIR || error == ENXIO || error == ENODEV; }

void Refuse(int folder, const QByteArray& name, const struct stat* opened, Refusal* refusal, Names allowed) {
  const int error = errno;
  if (refusal) {
    if (opened) {
      *refusal = RefusalOf(folder, name, *opened, allowed);
    } else if (const auto entry = EntryAt(folder, name)) {
      *refusal = RefusalOf(folder, name, *entry, allowed);
    }
  }
  errno = error;
}

}  // namespace

QString Refusal::Why() const {
  const QString whose = ownerKnown ? QStringLiteral(" of %1's").arg(vyioModes::UserName(owner)) : QString();
  if (link)
    return QStringLiteral("\"%1\" is a link%2, which is never followed: a link there could lead the program's writes "
                          "into any file. Move it away and try again.")
        .arg(path, whose);
  if (names > 1)
    return QStringLiteral("\"%1\" is %2%3, which is never opened in that place: the program makes, empties or "
                          "writes the file of that name, and the file's other names may be anywhere on the file "
                          "system, another person's file among them (the command find / -samefile \"%1\" lists them; a "
                          "copy of the folder made with cp -al is one). Once no program uses the company, move it away "
                          "(the program makes it anew, and its other names keep what it holds) and try again.")
        .arg(path, what, whose);
  return QStringLiteral("\"%1\" is %2%3, which is never opened in that place: only a plain file%4 is. Move it away "
                        "and try again.")
      .arg(path, what, whose, allowed == Names::One ? QStringLiteral(" of one name") : QString());
}

vyDescriptor OpenAt(int folder, const QByteArray& name, int flags, mode_t mode, Refusal* refusal, Names names) {
  // A file is emptied only once it is known to be a plain file of its own.
  const bool truncate = (flags & O_TRUNC) != 0;
  const int guarded = (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  vyDescriptor file;
  do {
    file = vyDescriptor(::openat(folder, name.constData(), guarded, mode));
  } while (!file.Valid() && errno == EINTR);
  if (!file.Valid()) {
    if (MetSomethingElse(errno)) Refuse(folder, name, nullptr, refusal, names);
    return file;
  }
  struct stat opened {};
  if (::fstat(file.Get(), &opened) != 0) return vyDescriptor();
  if (!S_ISREG(opened.st_mode) || (names == Names::One && opened.st_nlink != 1)) {
    file.Reset();
    errno = S_ISREG(opened.st_mode) ? EMLINK : EINVAL;
    Refuse(folder, name, &opened, refusal, names);
    return file;
  }
  const int status = ::fcntl(file.Get(), F_GETFL);
  if (status == -1 || ::fcntl(file.Get(), F_SETFL, status & ~O_NONBLOCK) == -1) return vyDescriptor();
  if (truncate && ::ftruncate(file.Get(), 0) != 0) return vyDescriptor();
  return file;
}

vyDescriptor Open(const QByteArray& path, int flags, mode_t mode, Refusal* refusal, Names names) {
  return OpenAt(AT_FDCWD, path, flags, mode, refusal, names);
}

bool FreeNameOfSharedEmptyFile(int folder, const QByteArray& name, const std::function<bool(int file)>& holdUnused) {
  const vyDescriptor file = OpenAt(folder, name, O_RDWR, 0, nullptr, Names::Any);
  struct stat opened {};
  if (!file.Valid() || ::fstat(file.Get(), &opened) != 0) return false;
  if (opened.st_nlink < 2 || opened.st_size != 0 || opened.st_uid != ::geteuid() || !holdUnused(file.Get()))
    return false;
  // The name goes only while it still holds the file looked at.
  const std::optional<struct stat> standing = EntryAt(folder, name);
  if (!standing || standing->st_dev != opened.st_dev || standing->st_ino != opened.st_ino) return false;
  return ::unlinkat(folder, name.constData(), 0) == 0;
}

// ---- the storage engine's opens

namespace {

std::optional<Refusal>& LastEngineRefusal() {
  thread_local std::optional<Refusal> last;
  return last;
}

struct FolderRefusals {
  std::mutex mutex;
  std::map<QString, Refusal> last;  // by folder
};

FolderRefusals& RefusalsByFolder() {
  static FolderRefusals refusals;
  return refusals;
}

QString FolderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

void NoteEngineRefusal(Refusal refusal) {
  {
    FolderRefusals& refusals = RefusalsByFolder();
    std::lock_guard lock(refusals.mutex);
    refusals.last[FolderOf(refusal.path)] = refusal;
  }
  LastEngineRefusal() = std::move(refusal);
}

// Whether `name` ends in a super-journal's suffix: "-mj" and hexadecimal
// digits (nine as the engine names its own; a journal left by another
// program may name one otherwise).
bool EndsAsASuperJournal(std::string_view name) {
  const size_t at = name.rfind("-mj");
  if (at == std::string_view::npos || at + 3 == name.size()) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at + 3), name.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Whether the layer builds a new data file under `name` before it moves it
// in place: "<file>.new-<pid>" and the names made of that.
bool IsTemporaryOfTheLayer(std::string_view name) {
  const size_t at = name.find(".new-");
  return at != std::string_view::npos && at + 5 < name.size() &&
         std::isdigit(static_cast<unsigned char>(name[at + 5])) != 0;
}

}  // namespace

Names NamesOfEngineFile(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const bool besideADatabase = name.ends_with("-journal") || name.ends_with("-wal") || name.ends_with("-shm") ||
                               EndsAsASuperJournal(name);
  return besideADatabase || IsTemporaryOfTheLayer(name) ? Names::One : Names::Any;
}

namespace {

// The engine's open of a file.  Its own opens of devices (the seed of its
// random names, the stand-in it puts at a low descriptor) are no data
// folder's, and stay as they are.
int EngineOpen(const char* path, int flags, int mode) {
  if (std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0)
    return ::open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
  Refusal refusal;
  vyDescriptor file = Open(QByteArray(path), flags, static_cast<mode_t>(mode), &refusal, NamesOfEngineFile(path));
  if (!file.Valid() && !refusal.path.isEmpty()) {
    const int error = errno;
    NoteEngineRefusal(std::move(refusal));
    errno = error;
  }
  return file.Release();
}

// The engine opens the folder of a file it made, to make the new name
// last through a power loss.  The folder is the one the file was opened
// in, named as the engine names it.
int EngineOpenFolder(const char* filePath, int* descriptor) {
  QByteArray folder(filePath);
  const qsizetype slash = folder.lastIndexOf('/');
  folder = slash > 0 ? folder.left(slash) : QByteArray(slash == 0 ? "/" : ".");
  *descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return *descriptor >= 0 ? SQLITE_OK : SQLITE_CANTOPEN;
}

}  // namespace

void GuardStorageEngine() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Every file system the engine reaches here goes through its unix
    // layer, whose system calls its variants share.
    sqlite3_vfs* engine = sqlite3_vfs_find("unix");
    if (!engine || !engine->xSetSystemCall) return;
    engine->xSetSystemCall(engine, "open", reinterpret_cast<sqlite3_syscall_ptr>(&EngineOpen));
    engine->xSetSystemCall(engine, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(&EngineOpenFolder));
  });
}

namespace {
// Every process that loads the layer has the engine's opens guarded before
// it can open a connection.
[[maybe_unused]] const bool kEngineGuarded = (GuardStorageEngine(), true);
}  // namespace

std::optional<Refusal> TakeEngineRefusal() { return std::exchange(LastEngineRefusal(), std::nullopt); }

std::optional<Refusal> TakeEngineRefusalIn(const QString& folder) {
  FolderRefusals& refusals = RefusalsByFolder();
  std::lock_guard lock(refusals.mutex);
  const auto found = refusals.last.find(folder);
  if (found == refusals.last.end()) return std::nullopt;
  Refusal refusal = std::move(found->second);
  refusals.last.erase(found);
  return refusal;
}

}  // namespace vyGuardedOpen
