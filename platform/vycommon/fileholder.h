// Whose program holds a data file: the storage engine locks a file with
// POSIX record locks on a few bytes past its first gigabyte (one to write,
// a range to read), which the kernel lists with the holder's process in
// /proc/locks.  The list is read rather than asked of the file through a
// descriptor of its own: closing any descriptor of a file lets go of every
// POSIX lock this process holds on it, the engine's own included.  A lock
// of a whole file (flock), as a settings file's lock file and record take,
// names its holder too.
//
// Only another process is named: the locks of this process's connections
// are the engine's to keep apart.  A holder whose process is gone by the
// time it is looked at, or who cannot be told (another pid namespace, a
// lock taken some other way), is no one: the words then say nothing of it.
#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

struct vyioFileHolder {
  pid_t pid = 0;
  QString user;     // from the process's owner, by its uid
  QString program;  // the process's own name
  bool writes = false;  // it holds the file to write, not only to read
  // Its hold keeps new readers out too (its commit under way, or a BEGIN
  // EXCLUSIVE it left open), not only other writers.
  bool keepsReadersOut = false;

  // "sqlite3 of ann (process 4242)", for the person.
  QString Words() const;
  // "sqlite3 of ann (process 4242) is writing it" (or reading).
  QString HoldsIt() const;
};

// Another process that holds the data file at `path`, a writer before a
// reader; nothing when none does or none can be told.
std::optional<vyioFileHolder> vyioHolderOf(const QString& path);
// vyioHolderOf's words, or an empty text.
QString vyioHolderWords(const QString& path);
// Another process whose hold of the data file at `path` keeps even its
// readers out; nothing when none does or none can be told.
std::optional<vyioFileHolder> vyioReaderBarrierOf(const QString& path);
