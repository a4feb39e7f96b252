/*
 * Works out the modes that files and folders get in a shared data folder, and explains in words
 * why a file's modes refuse the user. The folder functions build on the umask, read from /proc
 * where possible, and work on open descriptors or on a name relative to one. The explanation
 * starts from what the kernel answers for the effective user, then narrows the cause down from
 * owner to group bits to membership, using the account and group lookups for names. Those lookups
 * use the reentrant calls with a buffer of their own, so they share no state.
 */
#include "vycommon/filemodes.h"

#include "vycommon/descriptor.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An entry that needs more room makes the lookup fail: the name functions then give the number,
// the group tests false.
constexpr size_t kEntryBufferSize = 16384;  // room for one entry of the user or group database
constexpr mode_t kNewFolder = 0777;
constexpr mode_t kNoUmask = 01000;  // no umask is that large: none was read

// The umask as the kernel reports it, without changing it (a change, even
// one undone at once, would give a file another thread makes meanwhile
// the wrong mode).
mode_t ReportedUmask() {
  // A line such as "Umask: 0022" is cut after its six-character label, trimmed and read as octal,
  // giving 022.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return kNoUmask;
  // A blank line still carries its newline, so only the end of the file or a failed read gives an
  // empty one.
  for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
    if (!line.startsWith("Umask:")) continue;
    bool read = false;
    const uint mask = line.mid(6).trimmed().toUInt(&read, 8);
    return read ? static_cast<mode_t>(mask & 0777) : kNoUmask;
  }
  return kNoUmask;
}

QString GroupName(gid_t group) {
  std::vector<char> buffer(kEntryBufferSize);
  struct group entry {};
  struct group* found = nullptr;
  // The call also returns 0 when no entry matches and then leaves found null, so both are tested.
  if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name &&
      *found->gr_name)
    return QString::fromLocal8Bit(found->gr_name);
  return QString::number(group);
}

bool InGroup(gid_t group) {
  // The effective group is asked for by itself because the list of supplementary groups need not
  // contain it.
  if (::getegid() == group) return true;
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<size_t>(count > 0 ? count : 0));
  if (count > 0 && ::getgroups(count, groups.data()) != count) return false;
  for (const gid_t member : groups)
    if (member == group) return true;
  return false;
}

}  // namespace

mode_t vyioModes::Umask() {
  const mode_t reported = ReportedUmask();
  if (reported != kNoUmask) return reported;
  // A kernel that does not report it: read by setting it and back.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

mode_t vyioModes::OfNewFolder() { return kNewFolder & ~Umask(); }

bool vyioModes::MakeFolderAt(int parent, const QByteArray& name) {
  // The kernel takes the umask off the mode here, so 0777 is passed whole.
  if (::mkdirat(parent, name.constData(), kNewFolder) == 0) return TakeParentsStickyBit(parent, name);
  if (errno != EEXIST) return false;
  // One made before its parent was made sticky gets the bit at its
  // owner's next use; anything else there is left as it is.
  (void)TakeParentsStickyBit(parent, name);
  return true;
}

bool vyioModes::TakeParentsStickyBit(int parent, const QByteArray& name) {
  struct stat place {};
  if (::fstat(parent, &place) != 0 || (place.st_mode & S_ISVTX) == 0) return true;
  // Only the folder itself, reached without following a link put in its
  // place meanwhile, and only while it is this user's.
  const vyDescriptor folder(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!folder.Valid() || ::fstat(folder.Get(), &info) != 0 || info.st_uid != ::geteuid()) return false;
  // fchmod replaces all the mode bits, so the present ones are passed along: 02775 becomes 03775.
  // A folder that has the bit already is not touched.
  return (info.st_mode & S_ISVTX) != 0 || ::fchmod(folder.Get(), (info.st_mode & 07777) | S_ISVTX) == 0;
}

bool vyioModes::GiveFolderTheMadeMode(int folder) {
  struct stat info {};
  if (::fstat(folder, &info) != 0) return false;
  // fchmod does not apply the umask, so OfNewFolder has taken it off: with a umask of 002, a
  // folder of mode 02700 becomes 02775.
  return ::fchmod(folder, OfNewFolder() | (info.st_mode & S_ISGID)) == 0;
}

QString vyioModes::UserName(uid_t user) {
  std::vector<char> buffer(kEntryBufferSize);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
      *found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::number(user);
}

QString vyioModes::RunningUserName() { return UserName(::geteuid()); }

bool vyioModes::IsPrivateGroupOf(gid_t group, uid_t user) {
  std::vector<char> userBuffer(kEntryBufferSize);
  struct passwd account {};
  struct passwd* foundUser = nullptr;
  if (::getpwuid_r(user, &account, userBuffer.data(), userBuffer.size(), &foundUser) != 0 || !foundUser ||
      !foundUser->pw_name || foundUser->pw_gid != group)
    return false;
  std::vector<char> groupBuffer(kEntryBufferSize);
  struct group entry {};
  struct group* foundGroup = nullptr;
  if (::getgrgid_r(group, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 || !foundGroup ||
      !foundGroup->gr_name || std::strcmp(foundGroup->gr_name, foundUser->pw_name) != 0)
    return false;
  // An empty list passes, as a primary group need not list its user; a single other name fails.
  for (char** member = foundGroup->gr_mem; member && *member; ++member)
    if (std::strcmp(*member, foundUser->pw_name) != 0) return false;
  return true;
}

bool vyioModes::IsInGroup(uid_t user, gid_t group) {
  std::vector<char> userBuffer(kEntryBufferSize);
  struct passwd account {};
  struct passwd* foundUser = nullptr;
  if (::getpwuid_r(user, &account, userBuffer.data(), userBuffer.size(), &foundUser) != 0 || !foundUser ||
      !foundUser->pw_name)
    return false;
  // Primary membership stands in the account's entry and may be absent from the group's list, so
  // it is tested first.
  if (foundUser->pw_gid == group) return true;
  std::vector<char> groupBuffer(kEntryBufferSize);
  struct group entry {};
  struct group* foundGroup = nullptr;
  if (::getgrgid_r(group, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 || !foundGroup) return false;
  for (char** member = foundGroup->gr_mem; member && *member; ++member)
    if (std::strcmp(*member, foundUser->pw_name) == 0) return true;
  return false;
}

namespace {

// What a refusal of `access` (R_OK, W_OK or both) says: the verb, as
// "cannot be written", "to write", and the letters of chmod.
struct AccessWords {
  QString done;
  QString verb;
  QString able;
  QString letters;
  mode_t groupBits;
};

AccessWords WordsFor(int access) {
  if (access == R_OK)
    return {QStringLiteral("read"), QStringLiteral("read"), QStringLiteral("readable"), QStringLiteral("r"), S_IRGRP};
  if (access == W_OK)
    return {QStringLiteral("written"), QStringLiteral("write"), QStringLiteral("writable"), QStringLiteral("w"), S_IWGRP};
  return {QStringLiteral("read and written"), QStringLiteral("read and write"), QStringLiteral("readable and writable"),
          QStringLiteral("rw"), S_IRGRP | S_IWGRP};
}

// The mask drops the file type bits: 0100644 gives "0644".
QString ModeText(mode_t mode) { return QString::number(mode & 07777, 8).rightJustified(4, u'0'); }

}  // namespace

QString vyioModes::WhyNotOpenable(const QString& path, int access) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  // lstat does not follow a link, so a symbolic link, like a missing file or a folder, gets an
  // empty text.
  if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  // AT_EACCESS tests the effective user and group, as opening the file would. Refusals other than
  // EACCES, such as a read-only file system, are not a matter of modes and stay unexplained.
  if (::faccessat(AT_FDCWD, name.constData(), access, AT_EACCESS) == 0 || errno != EACCES) return {};
  const AccessWords words = WordsFor(access);
  const QString owner = UserName(info.st_uid);
  const QString user = RunningUserName();
  const QString group = GroupName(info.st_gid);
  const QString refused =
      QStringLiteral("\"%1\" is owned by %2 and cannot be %3 by %4: ").arg(path, owner, words.done, user);
  // The owner comes first because the kernel judges an owner by the owner bits alone, whatever the
  // group may do.
  if (info.st_uid == ::geteuid())
    return refused + QStringLiteral("its owner may not %1 it either (chmod u+%2 \"%3\" lets them)")
                         .arg(words.verb, words.letters, path);
  // Every bit asked for must be there: reading and writing a file of mode 0640 ends here, as the
  // group has only the read bit.
  if ((info.st_mode & words.groupBits) != words.groupBits)
    return refused + QStringLiteral("it was made for its owner alone to %1 (mode %2). %3 can let the group \"%4\" "
                                    "%1 it (chmod g+%5 \"%6\"); the users who share a data folder keep what they "
                                    "make %7 by their group with a umask of 002")
                         .arg(words.verb, ModeText(info.st_mode), owner, group, words.letters, path, words.able);
  // InGroup looks at the process's own groups, so a user added to the group after logging in still
  // counts as outside it.
  if (!InGroup(info.st_gid))
    return refused + QStringLiteral("only its owner and the group \"%1\" may %2 it, and %3 is not in that group. "
                                    "Add %3 to the group \"%1\"")
                         .arg(group, words.verb, user);
  // Bits and membership both allow the access here, yet the kernel refused it, as an access
  // control list can cause.
  return refused + QStringLiteral("its modes (%1) do not let %2 %3 it").arg(ModeText(info.st_mode), user, words.verb);
}

QString vyioModes::WhyNotWritable(const QString& path) { return WhyNotOpenable(path, W_OK); }
