// The settings that a write puts in place over the settings file itself (a
// member of a sticky folder may not replace another member's file, only
// write it): written whole and flushed to the disk first, into the file
// "<settings file>.pending" beside it, with their size and a hash; only then
// written over the settings file, and taken away once that is on the disk
// (and that, too, flushed to the disk).
// A write killed (or a machine that lost its power) at any moment leaves
// either an unfinished record, while the settings file is as it was, or a
// whole one, while the settings file may be half written: a reader takes
// the whole record's settings, and the next write puts them in place first.
// The pending file stays, empty, for the next write, as the lock file does.
//
// A write over the file holds the pending file's lock for that write alone
// (a writer holds the lock file from its read to its end).  A reader waits
// for no write, as a database's readers never wait for a writer: it reads
// what was last put in place.  Where no write holds the pending file's lock,
// the reader takes it shared while it reads, so that no write over the
// file begins meanwhile.  Where one holds it (a write under way, or a lock
// a member took by hand), the reader takes the whole record, which such a
// write flushed before it touched the file; where the record is not whole,
// the write has not touched the file yet (or is done with it), and the file
// is read as it stands, and looked at again once read (settingsfiles.cpp).
// Every function runs in the folder open at `folder`, a writer's under the
// lock of the settings file's lock file; `path` names the settings file for
// a person.  What is put at the pending file's name is refused as at any
// name the program empties.
#pragma once

#include "vycommon/descriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

namespace vyioSettingsFiles::Pending {

// The name of the pending file of the settings file at `path`.
QString FileOf(const QString& path);

// A reader's look at the pending file, which waits for nothing: the record
// is opened where one counts (anything but a plain file of one name at the
// pending file's name holds no record, as the program never leaves one
// there, nor does one this user may not read: the program makes its records
// for whoever may read the settings file), and its lock is taken shared
// where no write holds it, and kept while the look lasts.
class ReadersLook {
 public:
  ReadersLook(int folder, const QString& path);

  // The settings of a whole record: those that a write over the file
  // flushed before it touched the file, the write being under way or cut
  // off.  None where the record holds none (an empty one, an unfinished
  // one, none at all); why not, in `why`, when one is there that cannot be
  // read.
  std::optional<QByteArray> WholeSettings(QString* why) const;

  // Whether no write over the file can begin while the look lasts: the
  // reader holds the record's lock shared.
  bool KeepsWritesOut() const { return shared_; }

 private:
  QString path_;
  vyDescriptor record_;
  bool shared_ = false;
};

// For a writer: puts the settings of a whole record that a killed write
// left over the settings file, and empties the record (an unfinished one
// too).  Why not, when it cannot.
QString Finish(int folder, const QString& path);

// Writes `bytes` over the settings file through the record, as above.  The
// file that was read (`read`: none when nothing was there) is the company's
// settings file and is written wherever its other names are; a file put at
// the name since then is written only as a name the program makes: a plain
// file of one name (one is made where nothing stands).  Why not, when it
// is not written.
QString WriteOver(int folder, const QString& path, const QByteArray& bytes, const struct stat* read);

}  // namespace vyioSettingsFiles::Pending
