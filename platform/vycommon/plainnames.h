// What stands at the names that opening a data file opens, when it is
// anything but a plain file.
//
// An open of a data file opens more than the file: its lock file, its
// group's anchor (see groupconnection.h), its journal and the anchor's when
// they hold something (to see whether a writer was stopped in a commit, and
// to roll that commit back), the super-journal that such a journal names at
// its end and the journals that the super-journal lists.  The storage engine opens
// each of them as a file, and an open of a pipe (FIFO) waits until something
// writes to it: for ever, when a member of a group that shares the folder
// made it to keep the others' programs waiting.  So the layer opens a data
// file, for reading too, only while each of those names is free or holds a
// plain file; a link at one of them is never followed either.
#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

namespace vyioPlainNames {

// What the mode of a folder's entry makes it, in a person's words: "a
// link", "a folder", "a named pipe" (a FIFO), "a device", "a socket".
QString WhatIsAt(mode_t mode);

// A name that an open of a data file opens, and what stands there.
struct Obstacle {
  QString path;
  // A link, which is never followed (the open is refused as for a write it
  // could lead anywhere); otherwise no file at all (a folder, a pipe, a
  // device) or a super-journal too large to be one.
  bool link = false;
  // Why it keeps the data file from being opened, for the person who mends
  // it: the name, what stands there, whose it is, and what to do.
  QString why;
};

// The first name of the data file at `dataFilePath` that holds anything but
// a plain file (the file's own name, then the names it opens beside it);
// nothing when there is none.  The folder's links are resolved, as the
// storage engine names a file's journal; the file's own name is looked at
// as it stands.
std::optional<Obstacle> Find(const QString& dataFilePath);

}  // namespace vyioPlainNames
