// The rights file of a data folder ("vyrights.ini"): which user holds which
// right, by kind of right ("XS_TASK" for tasks, kRecordSecurityKind for the
// security ids of records).  A user holds a right when it was granted to
// them, or when they hold every right and it was not denied to them; anyone
// else holds nothing.  The suite's rights store writes the file; the layer
// reads it to tell which secured records a user may read.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QSettings;

namespace vyioRights {

// The kind under which a user's record security ids are kept.
inline constexpr char kRecordSecurityKind[] = "XS_RECORD";

QString FileName();
// The name of the user the process runs for: the account of its effective
// user id (its number where the system knows no name), whatever the
// environment says: a variable is anyone's to set.
QString ProcessUser();

// Where the file keeps its entries.  User names and kinds become one key
// segment each, whatever they hold.
QString Segment(const QString& text);
QString EveryRightKey(const QString& user);
QString ListKeyOfSegment(const QString& userSegment, const QString& kind, bool granted);
QString ListKey(const QString& user, const QString& kind, bool granted);

// What one user holds of one kind of right.
struct Held {
  bool everyRight = false;
  QStringList granted;
  QStringList denied;
  bool Holds(const QString& right) const;
};

// Why the rights file of `folder` grants no right, and how to mend it: it
// says who may do what, so it is trusted only as a careful server trusts a
// key file.  A link in its place is refused; so is a file that belongs to
// anyone but the folder's owner (or root), one that users other than its
// owner may write (its group, everyone), and one in a folder where others
// may remove it or put another in its place (a folder they may write that
// is not sticky).  So is anything but a plain file there, or a file too
// large to read (settingsfiles.h).  Empty when the file is missing or may be trusted.
QString Refusal(const QString& folder);
// Why the rights file of `folder` may be missing without its owner knowing:
// others may remove it (see Refusal).  Empty when they may not.
QString WhyItMayBeGone(const QString& folder);

// Whether the running user may write the rights file of `folder`: only its
// owner (or root) gives rights there.
bool MayWrite(const QString& folder);

// Makes the rights file at `path`, when it is the running user's, writable
// by its owner alone, whatever the umask it was written with; false when
// it cannot be.
[[nodiscard]] bool KeepToItsOwner(const QString& path);

// Nothing when the folder has no rights file; nothing held by anyone when
// it is refused (see Refusal).
std::optional<Held> Read(const QString& folder, const QString& user, const QString& kind);

}  // namespace vyioRights
