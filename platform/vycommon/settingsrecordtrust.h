// Whom the record of a write in place (settingspending.h) speaks for.  Any
// member of a group may put a file at the record's name in a shared
// folder, and a record is put in place of the settings file: so one counts
// only where whoever could write it could also write the settings file.
// Its owner may write the settings file (owns it, or is in its group and
// the group may write it), and no one else may write the record who may
// not write the file (the record is writable by its group only where that
// group may write the file, and by everyone only where everyone may).  A
// record that does not count is read past and never put in place.  The
// rights store, which only its owner writes, so takes no record but its
// owner's.  The program makes its records to count for those alone.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace vyioSettingsFiles::RecordTrust {

// Whether `user` may write the settings file `file` by its modes (the
// superuser may write any).
bool MayWrite(uid_t user, const struct stat& file);

// Whether the plain file `record` at the record's name speaks for the
// settings file `file`, as above.
bool Counts(const struct stat& record, const struct stat& file);

// The mode a record of the settings file `file` is given: its owner's to
// read and write, read by those who may read the file, written by the
// file's group where that group may write it and the record is of that
// group (`recordGroup`), by no one else.
mode_t ModeOfRecord(const struct stat& file, gid_t recordGroup);

}  // namespace vyioSettingsFiles::RecordTrust
