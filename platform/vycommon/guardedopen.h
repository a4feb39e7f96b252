// The one open of every file in a data folder and beside it: the data files,
// their journals and lock files (the storage engine's own opens included,
// at every transaction), the settings files and their lock files, the log.
//
// A group's members share the folder, so any of them may put something at a
// name another's program opens: a link that leads its writes into a file of
// that member's choosing, a hard link to a third member's file, a named pipe
// or a socket that keeps an open or a read waiting for ever, a folder.  A
// look at the name before the open cannot keep that out, for the name may
// change between the look and the open.  So the file is opened without
// following a link and without waiting, and then the descriptor itself is
// checked: only a plain file is used, of one name where the program makes,
// empties or appends to the file (see Names), and then blocks as any file
// does; anything else is closed at once and refused, saying what stood
// there and whose it was.
#pragma once

#include "vycommon/descriptor.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace vyGuardedOpen {

// How many names the file opened may have.  A name the program makes,
// empties or appends to (a journal, a lock file, the log, a temporary or a
// new file) must be the file's only one: another name there may be a third
// member's file, which the program's writes would reach.  A company's own
// data or settings file, opened where it stands, may have names elsewhere
// as well (a backup made with `cp -al`, a name a member keeps in his home):
// it is still the company's file.
enum class Names { One, Any };

// What stood at a name that was refused.
struct Refusal {
  QString path;
  // What was there, in a person's words: "a link", "a named pipe", "a
  // folder", "a socket", "a device", "a hard link (a file of 2 names)".
  QString what;
  uid_t owner = 0;
  bool ownerKnown = false;
  bool link = false;  // a symbolic link: never followed
  // A plain file refused for its other names: how many it has (0 for
  // anything else).
  nlink_t names = 0;
  // How many names the open took.
  Names allowed = Names::One;

  // Why the file was not opened, for the person who mends it: the name,
  // what stands there, whose it is, and what to do.
  QString Why() const;
};

// Opens `path` (or `name` in the folder open at `folder`) with `flags` (the
// access mode, O_CREAT, O_EXCL, O_TRUNC, O_APPEND) and, for a file it makes,
// `mode` less the umask.  Invalid, with errno set and `refusal` filled when
// something other than a plain file stands there, or a plain file of more
// names than `names` allows (errno is then ELOOP for a link, EMLINK for a
// hard link, EINVAL for anything else).
vyDescriptor Open(const QByteArray& path, int flags, mode_t mode = 0666, Refusal* refusal = nullptr,
                  Names names = Names::One);
vyDescriptor OpenAt(int folder, const QByteArray& name, int flags, mode_t mode = 0666, Refusal* refusal = nullptr,
                    Names names = Names::One);
inline vyDescriptor Open(const QString& path, int flags, mode_t mode = 0666, Refusal* refusal = nullptr,
                         Names names = Names::One) {
  return Open(QFile::encodeName(path), flags, mode, refusal, names);
}

// Frees the name `name` (in the folder open at `folder`, or a path) where
// the program makes a file of one name (a journal, a lock file) when the
// file there has other names as well and holds nothing: the running user's
// own, empty, and used by no program while `holdUnused` holds it.  Nothing
// is lost: the file stays under its other names, and the program makes its
// own anew in that place.  A copy of the folder made with `cp -al` gives
// each file there a second name, the empty journals and lock files among
// them.  `holdUnused` gets a descriptor of the file, open for reading and
// writing, and answers whether no program uses it, keeping it so while the
// descriptor stays open (a lock on it).  True when the name was freed.
bool FreeNameOfSharedEmptyFile(int folder, const QByteArray& name, const std::function<bool(int file)>& holdUnused);

// How many names a file the storage engine opens at `path` may have.  The
// engine keeps files beside a database under names it makes of the
// database's: its journal ("<database>-journal"; "-wal" and "-shm" for a
// file in WAL mode) and a commit's super-journal ("-mj" and hexadecimal
// digits); the layer builds a new data file under a temporary name
// ("<file>.new-<pid>...") before it moves it in place.  Those the program
// makes, empties and writes: one name.  Anything else the engine opens is
// a database where it stands (a data file, a dictionary, the group's
// anchor), which may have names elsewhere.
Names NamesOfEngineFile(std::string_view path);

// Makes the storage engine open every file through Open (once a process;
// every connection of the process, the layer's and any other, is then
// guarded).  The layer calls it before it opens a connection.
void GuardStorageEngine();

// The last refusal that an open of the storage engine met on this thread,
// taken (the next call answers nothing until another is refused): a call
// of the engine that failed to open a file asks whether this is why.
std::optional<Refusal> TakeEngineRefusal();
// The last refusal that an open of the storage engine met at a name in the
// folder `folder` (as the engine names it, every link resolved), taken: a
// person asks why a file of that folder could not be used, maybe after
// what stood in the way was moved.
std::optional<Refusal> TakeEngineRefusalIn(const QString& folder);

}  // namespace vyGuardedOpen
