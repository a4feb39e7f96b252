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
// The name of the user the process runs for: $USER (else $LOGNAME, else
// $USERNAME), else the name of the account the process runs as.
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

// Nothing when the folder has no rights file.
std::optional<Held> Read(const QString& folder, const QString& user, const QString& kind);

}  // namespace vyioRights
