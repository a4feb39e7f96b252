// What a writer killed in a commit leaves in a data folder, tidied away.
//
// A group's commit over several files writes a rollback journal per file
// ("<file>-journal") and a super-journal beside the group's anchor
// ("groups.vyio-mj..."), which names the journals.  SQLite rolls back a hot
// journal when the file is next read, but a journal it no longer plays back
// (its transaction committed before the kill) stays as it is, and so does a
// super-journal that no journal refers to any more.  Both are removed here,
// and only while this process holds the write lock of every file they
// concern: a live writer's journals are never touched.
//
// In a folder that several users share, a journal is played back only when
// it is the data file's owner's or the running user's: a member who may
// not write a file could otherwise plant a journal of his own beside it,
// and have his pages played into it by the next user who opens it.
#pragma once

#include <QString>
#include <QtGlobal>

namespace vyioJournals {

// A super-journal holds the path of each journal of a group's commit, and a
// group attaches a bounded number of files: a file larger than all their
// paths together is no super-journal SQLite made.
inline constexpr qint64 kLargestSuperJournal = 1024 * 1024;

// Tidies the journal of one data file and the super-journals of its folder;
// does nothing when there is nothing to tidy or another writer is at work.
// The running user's empty journal that has other names too (a copy of the
// folder made with `cp -al`) is made anew: its name is freed for the
// storage engine, which keeps a journal's name to one file.
void Tidy(const QString& dataFilePath);

// Why the data file may not be opened for a journal beside it that is
// not the data file's owner's (for a file not made yet: the running
// user's, who makes it) nor the running user's, and that SQLite would play back into it: a
// journal that holds anything, or, beside a journal of the file's that
// does, a super-journal of the folder (which tells SQLite whether that
// journal still needs playing back).  Names the journal and its owner;
// empty when there is none.  The journal is left as it is.
QString ForeignJournal(const QString& dataFilePath);

// A process killed while it made a data file leaves its temporary file
// ("<file>.new-<pid>") behind; the running user's of processes that are
// gone are removed.  Another user's are that user's to remove: they are
// named on stderr and left.
void RemoveStaleTemporaries(const QString& dataFilePath);

// Both tidy-ups list the data file's folder only when it may have changed
// since a listing that left nothing behind: while the folder's stamp (see
// filestamp.h) stands, no entry was added, so there is nothing new to tidy.

}  // namespace vyioJournals
