/*
 * Wraps SQLite's default VFS so that storage faults can be armed by path while a program runs.
 * SQLite calls Open, which places the real handle behind a File and hands back kMethods; later
 * calls land in the small functions here, which pass them on to the real handle. Read, Write, Open
 * and FullPathname first look in the one Shared state that FaultyDisk's methods fill, guarded by
 * its mutex. A FaultyDisk must exist before a connection is opened for its faults to reach that
 * connection.
 */
#include "faultyvfs.h"

#include <QByteArray>
#include <QFile>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

namespace vytestfiles {

namespace {

struct Shared {
  std::mutex mutex;
  QByteArray failing;  // the path whose writes fail; empty: none
  QByteArray full;      // the folder (ending in a separator) whose disk is full; empty: none
  QByteArray readOnly;  // the path that opens for reading only; empty: none
  QByteArray answered;  // the path whose reads answer `answer`; empty: none
  int answer = SQLITE_OK;
  QByteArray swapAt;    // the path that becomes a link to `swapTo` when SQLite asks for its full name
  QByteArray swapTo;
  QByteArray plantAt;  // the start of the name at whose next open `plant` runs
  std::function<void(const QString&)> plant;
  QStringList opened;   // the databases opened, by the names SQLite opened them with
  // Counts answered reads as well as refused writes. Atomic because the full disk branch of Write
  // adds to it, and Failures reads it, without holding the mutex. Heal leaves it as it is.
  std::atomic<int> failures{0};
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs vfs{};
};

// Static because SQLite keeps the pointer to the registered vfs rather than a copy, and its
// callbacks carry no pointer to a FaultyDisk.
Shared& State() {
  static Shared state;
  return state;
}

// Our file: the real file's handle follows it in the same allocation.
struct File {
  // Must stay first: SQLite holds a sqlite3_file pointer, and the functions below cast it back to
  // File.
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // SQLite keeps a main database's name for as long as it is open
  const char* path;  // any file's name (null for a temporary file), kept as long too
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  if (const char* name = reinterpret_cast<File*>(f)->name) {
    std::lock_guard lock(State().mutex);
    // Compares the bytes of the whole name. On a match the real file is not touched and the buffer
    // is left unfilled.
    if (!State().answered.isEmpty() && State().answered == name) {
      ++State().failures;
      return State().answer;
    }
  }
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
// Whether a write would make a file grow on a full disk.
bool GrowsOnFullDisk(sqlite3_file* f, int amount, sqlite3_int64 offset) {
  // Example: in a file of 8192 bytes, 4096 bytes written at 4096 end at 8192 and pass; the same
  // write at 8192 would end at 12288 and is refused. If the size can't be had, the write goes on
  // to the real file.
  const char* path = reinterpret_cast<File*>(f)->path;
  if (!path) return false;
  {
    std::lock_guard lock(State().mutex);
    if (State().full.isEmpty() || !QByteArray(path).startsWith(State().full)) return false;
  }
  sqlite3_int64 size = 0;
  return Real(f)->pMethods->xFileSize(Real(f), &size) == SQLITE_OK && offset + amount > size;
}

int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  // The name is null for journals and other side files, so they skip this check; the full disk
  // check below goes by path and includes them.
  if (const char* name = reinterpret_cast<File*>(f)->name) {
    std::lock_guard lock(State().mutex);
    if (!State().failing.isEmpty() && State().failing == name) {
      ++State().failures;
      return SQLITE_IOERR_WRITE;
    }
  }
  if (GrowsOnFullDisk(f, amount, offset)) {
    ++State().failures;
    return SQLITE_FULL;
  }
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// The entries are matched by position to SQLite's struct. Version 3 tells SQLite that the shared
// memory and fetch entries are present.
const sqlite3_io_methods kMethods = {3,         Close,    Read,       Write,       Truncate,
                                     Sync,      FileSize, Lock,       Unlock,      CheckReservedLock,
                                     FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock,
                                     ShmBarrier, ShmUnmap, Fetch,     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* ours = reinterpret_cast<File*>(file);
  ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
  ours->name = (flags & SQLITE_OPEN_MAIN_DB) != 0 ? name : nullptr;
  ours->path = name;
  // Stays null if the real open fails, which tells SQLite not to call xClose on this handle.
  ours->base.pMethods = nullptr;
  std::function<void(const QString&)> plant;
  {
    std::lock_guard lock(State().mutex);
    if (name && !State().plantAt.isEmpty() && QByteArray(name).startsWith(State().plantAt)) {
      // Taken out under the lock, so it runs once, but called after the lock is released: the
      // mutex is not recursive, and a plant that used SQLite or FaultyDisk would otherwise
      // deadlock.
      plant = std::exchange(State().plant, {});
      State().plantAt.clear();
    }
  }
  if (plant) plant(QFile::decodeName(name));
  if (ours->name) {
    std::lock_guard lock(State().mutex);
    State().opened << QString::fromUtf8(name);
    if (!State().readOnly.isEmpty() && State().readOnly == name)
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  // Passes the real VFS, not ours, whose pAppData is null. Flags of 0x106 (main database, create,
  // read and write) arrive here as 0x101 for the read-only path.
  const int rc = State().real->xOpen(State().real, name, ours->real, flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  ours->base.pMethods = &kMethods;
  return SQLITE_OK;
}

// The name becomes the link just before SQLite looks at it (and, without
// SQLITE_OPEN_NOFOLLOW, resolves it to the link's target).
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  {
    std::lock_guard lock(State().mutex);
    Shared& state = State();
    // Happens once, since swapAt is cleared. The rename may find nothing to move; its result is
    // ignored and the link is still made.
    if (!state.swapAt.isEmpty() && state.swapAt == name) {
      (void)std::rename(name, (state.swapAt + ".moved").constData());
      (void)::symlink(state.swapTo.constData(), name);
      state.swapAt.clear();
    }
  }
  return State().real->xFullPathname(State().real, name, size, out);
}

}  // namespace

FaultyDisk::FaultyDisk() {
  Shared& state = State();
  // Make one FaultyDisk at a time: this must find the system's VFS, as Open and FullPathname
  // forward to it.
  state.real = sqlite3_vfs_find(nullptr);
  state.vfs = *state.real;
  state.vfs.zName = "faulty";
  // SQLite allocates this many bytes per file, so it has to cover our File and the real handle
  // that Open places right after it.
  state.vfs.szOsFile = static_cast<int>(sizeof(File)) + state.real->szOsFile;
  state.vfs.xOpen = Open;
  state.vfs.xFullPathname = FullPathname;
  state.vfs.pAppData = nullptr;
  sqlite3_vfs_register(&state.vfs, 1);
}

FaultyDisk::~FaultyDisk() {
  sqlite3_vfs_unregister(&State().vfs);
  sqlite3_vfs_register(State().real, 1);
  Heal();
}

void FaultyDisk::FailWritesTo(const QString& path) {
  std::lock_guard lock(State().mutex);
  State().failing = path.toUtf8();
}

void FaultyDisk::FillDisk(const QString& folder) {
  std::lock_guard lock(State().mutex);
  // The closing separator keeps neighbours out: "/tmp/a" becomes "/tmp/a/", which matches
  // "/tmp/a/x" but not "/tmp/ab/x". Subfolders match too.
  State().full = (folder.endsWith(u'/') ? folder : folder + u'/').toUtf8();
}

void FaultyDisk::MakeReadOnly(const QString& path) {
  std::lock_guard lock(State().mutex);
  State().readOnly = path.toUtf8();
}

void FaultyDisk::AnswerReadsOf(const QString& path, int code) {
  std::lock_guard lock(State().mutex);
  // SQLITE_OK disarms the fault whatever path is given.
  State().answered = code == SQLITE_OK ? QByteArray() : path.toUtf8();
  State().answer = code;
}

void FaultyDisk::SwapInLinkAt(const QString& path, const QString& target) {
  std::lock_guard lock(State().mutex);
  State().swapAt = QFile::encodeName(path);
  State().swapTo = QFile::encodeName(target);
}

void FaultyDisk::PlantAtOpenOf(const QString& path, std::function<void(const QString&)> plant) {
  std::lock_guard lock(State().mutex);
  // Matched as a prefix, so "a.db" also catches "a.db-journal", whichever is opened first.
  State().plantAt = QFile::encodeName(path);
  State().plant = std::move(plant);
}

void FaultyDisk::Heal() {
  // An empty path disarms its fault, so answer and swapTo can keep their old values.
  std::lock_guard lock(State().mutex);
  State().plantAt.clear();
  State().plant = {};
  State().failing.clear();
  State().full.clear();
  State().readOnly.clear();
  State().answered.clear();
  State().swapAt.clear();
  State().opened.clear();
}

int FaultyDisk::Failures() const { return State().failures.load(); }

QStringList FaultyDisk::Opened() const {
  std::lock_guard lock(State().mutex);
  return State().opened;
}

}  // namespace vytestfiles
