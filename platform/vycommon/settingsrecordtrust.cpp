#include "vycommon/settingsrecordtrust.h"

#include "vycommon/filemodes.h"

#include <unistd.h>

namespace vyioSettingsFiles::RecordTrust {
namespace {

// Whether `user` is in `group`: the running user by the groups of the
// process, anyone else by the system's account database.
bool InGroup(uid_t user, gid_t group) {
  if (user != ::geteuid()) return vyioModes::IsInGroup(user, group);
  if (::getegid() == group) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  gid_t groups[NGROUPS_MAX];
  const int got = ::getgroups(count < NGROUPS_MAX ? count : NGROUPS_MAX, groups);
  for (int index = 0; index < got; ++index)
    if (groups[index] == group) return true;
  return false;
}

// Whether every member of `group` may write `file`: the file's group may
// write it, or everyone may, or the group is its owner's private one.
bool GroupMayWrite(gid_t group, const struct stat& file) {
  if ((file.st_mode & S_IWOTH) != 0) return true;
  if ((file.st_mode & S_IWGRP) != 0 && group == file.st_gid) return true;
  return vyioModes::IsPrivateGroupOf(group, file.st_uid);
}

}  // namespace

bool MayWrite(uid_t user, const struct stat& file) {
  if (user == 0 || user == file.st_uid || (file.st_mode & S_IWOTH) != 0) return true;
  return (file.st_mode & S_IWGRP) != 0 && InGroup(user, file.st_gid);
}

bool Counts(const struct stat& record, const struct stat& file) {
  if (!S_ISREG(record.st_mode) || !S_ISREG(file.st_mode) || !MayWrite(record.st_uid, file)) return false;
  if ((record.st_mode & S_IWOTH) != 0 && (file.st_mode & S_IWOTH) == 0) return false;
  return (record.st_mode & S_IWGRP) == 0 || GroupMayWrite(record.st_gid, file);
}

mode_t ModeOfRecord(const struct stat& file, gid_t recordGroup) {
  const mode_t groupWrite = (file.st_mode & S_IWGRP) != 0 && recordGroup == file.st_gid ? S_IWGRP : 0;
  return S_IRUSR | S_IWUSR | (file.st_mode & (S_IRGRP | S_IROTH)) | groupWrite;
}

}  // namespace vyioSettingsFiles::RecordTrust
