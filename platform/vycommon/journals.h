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
#pragma once

#include <QString>

namespace vyioJournals {

// Tidies the journal of one data file and the super-journals of its folder;
// does nothing when there is nothing to tidy or another writer is at work.
void Tidy(const QString& dataFilePath);

// A process killed while it made a data file leaves its temporary file
// ("<file>.new-<pid>") behind; those of processes that are gone are removed.
void RemoveStaleTemporaries(const QString& dataFilePath);

// Both tidy-ups list the data file's folder only when it may have changed
// since a listing that left nothing behind: while the folder's stamp (see
// filestamp.h) stands, no entry was added, so there is nothing new to tidy.

}  // namespace vyioJournals
