/*
 * Adds grid columns to saved views by renumbering their column rows in place. UpgradeQZVFile picks
 * the steps from the old data version, ForEachView walks the view rows, and InsertViewColumn works
 * through one view's columns from last to first with a cursor of its own. A status other than 0
 * from an insertion stops the walk and is handed back to the caller.
 */
#include "upgrade/viewfileupgrade.h"

#include "upgrade/upgradecall.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"

namespace {

constexpr short kViews = 1;
constexpr short kViewColumns = 2;
constexpr long kAfterLastColumn = 999999999;

long LongColumn(const vyioCursor& cursor, const char* id) {
  vyNum<long> value;
  (void)cursor.GetColumnData(QString::fromLatin1(id), value);
  return value.Value();
}

QString TextColumn(const vyioCursor& cursor, const char* id) {
  vyAlpha value;
  (void)cursor.GetColumnData(QString::fromLatin1(id), value);
  return value.Value();
}

// The view's last column row, or a status when the view has none.
vyioStatus::Status FetchLastColumnOf(vyioCursor& columns, long view) {
  (void)columns.SetColumnData(QStringLiteral("VDVID"), vyNum<long>(view));
  (void)columns.SetColumnData(QStringLiteral("VDSEQ"), vyNum<long>(kAfterLastColumn));
  vyioStatus::Status status = columns.FetchGE();
  // A row at or after the probe key normally belongs to a later view, so the row before it is the
  // wanted one. With no such row, this view can only be the last in the file.
  status = status == vyioStatus::Success ? columns.FetchPrev() : columns.FetchLast();
  if (status == vyioStatus::Success && LongColumn(columns, "VDVID") != view) return vyioStatus::NotFound;
  return status;
}

short ForEachView(short file, const QString& anchor, const QString& column, bool visible) {
  vyioDataFileReference reference(file);
  vyioCursor views(reference, kViews, 0);
  for (auto status = views.FetchFirst(); status == vyioStatus::Success; status = views.FetchNext())
    if (const short failed = InsertViewColumn(file, LongColumn(views, "VID"), anchor, column, visible)) return failed;
  return 0;
}

}  // namespace

short InsertViewColumn(short file, long view, const QString& anchor, const QString& column, bool visible) {
  vyioDataFileReference reference(file);
  vyioCursor columns(reference, kViewColumns, 0);
  vyioStatus::Status status = FetchLastColumnOf(columns, view);
  while (status == vyioStatus::Success && LongColumn(columns, "VDVID") == view) {
    const long sequence = LongColumn(columns, "VDSEQ");
    if (TextColumn(columns, "VDNAME") == anchor) {
      (void)columns.SetColumnData(QStringLiteral("VDSEQ"), vyNum<long>(sequence + 1));
      (void)columns.SetColumnData(QStringLiteral("VDNAME"), vyAlpha(column));
      // The new row starts from the anchor's fetched row, so without this it keeps the anchor's
      // own VDVIS value. With the anchor at 2 of 3 columns, row 3 has already moved to 4 and the
      // new row takes 3.
      if (visible) (void)columns.SetColumnData(QStringLiteral("VDVIS"), vyBool(true));
      return columns.Insert();
    }
    // One row at a time, from the last: the place above is always free.  The
    // key changes in place, so a failure never loses the row.
    (void)columns.SetColumnData(QStringLiteral("VDSEQ"), vyNum<long>(sequence + 1));
    if (const auto failed = columns.Update(nullptr, vyioCursor::UpdateCurrent)) return failed;
    status = columns.FetchPrev();
  }
  return 0;
}

short UpgradeQZVFile(UpgradeCallInfo& info) {
  const vyBase::Version old = OldVersionOf(info);
  if (old < vyBase::Version(9, 2, 24))
    if (const short status =
            ForEachView(info.newFile, QStringLiteral("CommittmentNumber"), QStringLiteral("CommitmentCONumber"), false))
      return status;
  // This step's anchor is the column the step above inserts, so the order matters: data from
  // 9.2.10 runs both, data from 9.5.0 only this one.
  if (old < vyBase::Version(9, 6, 2))
    return ForEachView(info.newFile, QStringLiteral("CommitmentCONumber"), QStringLiteral("PhaseCodeItem"), true);
  return 0;
}
