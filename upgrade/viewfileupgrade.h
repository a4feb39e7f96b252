// The conversion of the view file ("QZV"): grid columns added in later
// data versions are inserted into every saved pricing view after the
// column they follow.
#pragma once

#include <QString>

struct UpgradeCallInfo;

// The file pass; 0, or the first failing status.
[[nodiscard]] short UpgradeQZVFile(UpgradeCallInfo& info);

// Inserts `column` into one view of the open view file right after its
// `anchor` column; the view's later columns move one place up.  A view
// without the anchor keeps its columns, each one place higher.  Columns of
// other views are never changed.  0, or the failing status.
[[nodiscard]] short InsertViewColumn(short file, long view, const QString& anchor, const QString& column, bool visible);
