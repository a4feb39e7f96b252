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
// A write over the file holds the pending file's lock for that write alone;
// a reader takes it shared while it reads, so that no read finds the file
// half written, and no reader waits for more than such a write (a writer
// holds the lock file from its read to its end).  Every function runs in
// the folder open at `folder`, a writer's under the lock of the settings
// file's lock file; `path` names the settings file for a person.  What is
// put at the pending file's name is refused as at any name the program
// empties.
#pragma once

#include "vycommon/descriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

namespace vyioSettingsFiles::Pending {

// The name of the pending file of the settings file at `path`.
QString FileOf(const QString& path);

// For a reader: takes the pending file's lock, shared (a write over the
// file is waited for, at most one busy wait in all the reads of an act:
// heldwait.h; one that holds it longer has stopped, and its record says
// what it was writing, or it is no write at all), kept in
// `lock` for the caller's read of the settings file, and answers the
// settings of a whole record that a write left; none when no write left
// one.  Anything but a plain file of one name at the pending file's name
// holds no record (the program never leaves one there).  Why not, in
// `why`, when a record is there that cannot be read.
std::optional<QByteArray> Read(int folder, const QString& path, vyDescriptor* lock, QString* why);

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
