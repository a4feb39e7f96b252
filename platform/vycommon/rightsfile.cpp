/*
 * Reads the rights a user holds from a settings file in the data folder, once its owner and the
 * permissions around it have been checked. Refusal makes these checks and returns the text of the
 * first that fails, or an empty text. Read calls it before opening the store and turns a refusal
 * into an empty Held, which differs from the nullopt that stands for no store. The key functions
 * build the names under which each user's grants and denials are kept.
 */
#include "vycommon/rightsfile.h"

#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"
#include "vycommon/guardedopen.h"
#include "vycommon/settingsfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyioRights {

QString FileName() { return QStringLiteral("vyrights.ini"); }

QString ProcessUser() { return vyioModes::RunningUserName(); }

// Encoding keeps a name within one part of a key: "a/b" becomes "a%2Fb", so its slash cannot start
// a new group. The result is plain ASCII, so Latin-1 loses nothing.
QString Segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

QString EveryRightKey(const QString& user) { return Segment(user) + QStringLiteral("/every_right"); }

// Takes a user part that is already encoded; encoding it again would turn "%2F" into "%252F" and
// name another key.
QString ListKeyOfSegment(const QString& userSegment, const QString& kind, bool granted) {
  return userSegment + u'/' + Segment(kind) + (granted ? QStringLiteral("/granted") : QStringLiteral("/denied"));
}

QString ListKey(const QString& user, const QString& kind, bool granted) {
  return ListKeyOfSegment(Segment(user), kind, granted);
}

bool Held::Holds(const QString& right) const {
  // A denial is looked at first, so it wins over a grant of the same right and over everyRight.
  if (denied.contains(right)) return false;
  return granted.contains(right) || everyRight;
}

namespace {

// The mask drops the file type bits, so a plain file's 0100664 is shown as "0664".
QString ModeText(mode_t mode) { return QString::number(mode & 07777, 8).rightJustified(4, u'0'); }

// Whether users other than the owner of a folder may remove its files or
// put others in their place: they may write it (its group, unless that is
// the owner's private group, or everyone), and it is not sticky.
bool OthersMayReplaceIn(const struct stat& folder) {
  // The sticky bit settles it before the write bits are looked at: 1777 is not replaceable, 0777
  // is, and 0775 depends on the group.
  if ((folder.st_mode & S_ISVTX) != 0) return false;
  if ((folder.st_mode & S_IWOTH) != 0) return true;
  return (folder.st_mode & S_IWGRP) != 0 && !vyioModes::IsPrivateGroupOf(folder.st_gid, folder.st_uid);
}

QString Replaceable(const QString& folder, const struct stat& place) {
  return QStringLiteral("Users other than %1, who owns the data folder \"%2\", may write in it, and it is not "
                        "sticky (mode %3): any of them may remove the rights store or put another file in its place. "
                        "%1 makes the folder sticky, so that each user's files are theirs alone to remove: chmod +t "
                        "\"%2\"")
      .arg(vyioModes::UserName(place.st_uid), folder, ModeText(place.st_mode));
}

}  // namespace

QString Refusal(const QString& folder) {
  const QString path = QDir(folder).filePath(FileName());
  struct stat info {};
  // lstat describes a link itself, where stat would describe its target and the link test below
  // could never match. An empty answer here means only that there is nothing to refuse, not that a
  // store exists.
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return {};
  if (S_ISLNK(info.st_mode))
    return QStringLiteral("The rights store \"%1\" is a link, which is never followed: it grants no right. Put the "
                          "store itself in its place.")
        .arg(path);
  if (const QString unusable = vyioSettingsFiles::Refusal(path); !unusable.isEmpty())
    return QStringLiteral("The rights store grants no right: ") + unusable;
  struct stat place {};
  // Here stat is right: the data folder may itself be reached through a link, and the owner and
  // mode of the real folder count.
  if (::stat(QFile::encodeName(folder).constData(), &place) != 0)
    return QStringLiteral("The data folder \"%1\" cannot be looked at, so its rights store grants no right.")
        .arg(folder);
  const QString owner = vyioModes::UserName(info.st_uid);
  // A store owned by root is accepted whoever owns the folder.
  if (info.st_uid != place.st_uid && info.st_uid != 0)
    return QStringLiteral("The rights store \"%1\" belongs to %2, not to %3, who owns the data folder, so it grants "
                          "no right: only the folder's owner (or root) gives rights there, and whoever else put it "
                          "there could give themselves any. %3 removes it (rm \"%1\") and writes the rights anew.")
        .arg(path, owner, vyioModes::UserName(place.st_uid));
  // Stricter than the folder's check: group write is refused here even when the group is the
  // owner's private one.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return QStringLiteral("The rights store \"%1\" can be written by users other than its owner, %2 (mode %3), so "
                          "it grants no right: whoever may write it could give themselves any. %2 makes it theirs "
                          "alone to write with: chmod go-w \"%1\"")
        .arg(path, owner, ModeText(info.st_mode));
  // The store's own mode is not enough, because removing or renaming a file is governed by write
  // permission on its folder.
  if (OthersMayReplaceIn(place))
    return QStringLiteral("The rights store \"%1\" grants no right: it is replaceable. ").arg(path) +
           Replaceable(folder, place);
  return {};
}

QString WhyItMayBeGone(const QString& folder) {
  struct stat place {};
  if (::stat(QFile::encodeName(folder).constData(), &place) != 0 || !OthersMayReplaceIn(place)) return {};
  return Replaceable(folder, place);
}

bool MayWrite(const QString& folder) {
  struct stat place {};
  if (::stat(QFile::encodeName(folder).constData(), &place) != 0) return false;
  // The same two users whose stores pass the ownership check in Refusal: root and the folder's
  // owner.
  return ::geteuid() == 0 || ::geteuid() == place.st_uid;
}

bool KeepToItsOwner(const QString& path) {
  // The checks and the change of mode all go through one descriptor, so they concern the same file
  // even if another is put at the path meanwhile.
  const vyDescriptor file = vyGuardedOpen::Open(path, O_RDONLY);
  struct stat info {};
  if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
    return false;
  // Takes away group and other write and keeps the remaining bits, so 0664 becomes 0644.
  return ::fchmod(file.Get(), info.st_mode & 07777 & ~(S_IWGRP | S_IWOTH)) == 0;
}

std::optional<Held> Read(const QString& folder, const QString& user, const QString& kind) {
  const QString path = QDir(folder).filePath(FileName());
  const QFileInfo store(path);
  // exists follows links and is false for one whose target is missing; asking isSymLink too sends
  // such a link on to Refusal instead of counting it as no store.
  if (!store.exists() && !store.isSymLink()) return std::nullopt;
  if (!Refusal(folder).isEmpty()) return Held{};
  const auto settings = vyioSettingsFiles::Open(path);
  if (!settings) return Held{};
  Held held;
  held.everyRight = settings->value(EveryRightKey(user), false).toBool();
  // A missing key reads as an empty list, so a user without entries is granted nothing by name.
  held.granted = settings->value(ListKey(user, kind, true)).toStringList();
  held.denied = settings->value(ListKey(user, kind, false)).toStringList();
  return held;
}

}  // namespace vyioRights
