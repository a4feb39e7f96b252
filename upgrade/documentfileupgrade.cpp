/*
 * Brings records of the document file up to the current layout while they are copied.
 * UpgradeQZDRecord picks the conversion by record type and by the version the file comes from, and
 * the helpers read and write the new file's current record through RecordFields. Calls at other
 * stages and other record types pass through with 0.
 */
#include "upgrade/documentfileupgrade.h"

#include "core/numbers/qzsectionednumber.h"
#include "qzfilespecs.h"
#include "upgrade/recordfields.h"
#include "upgrade/upgradecall.h"

#include <cmath>

namespace {

constexpr double kZeroDocumentId = 0.00001;
constexpr double kTransmittedOtherDocument = 9;
constexpr double kTransmittedChangeOrder = 11;

// RFIs gained a sort key of their sectioned number.
short FillRfiSortKey(const RecordFields& rfi) {
  xio_fld_def def;
  (void)xio_get_fld_def(rfi.File(), rfi.Number(QStringLiteral("RNUM")), def);
  const qzSectionedNumber number(rfi.Text(QStringLiteral("RNUM")), def.length);
  return rfi.PutText(QStringLiteral("RSRTNUM"), number.SortKey());
}

// Compares whole names without regard to letter case: "CHANGE ORDER" matches "Change order", but
// "Change orders" does not.
bool IsAnyOf(const QString& text, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Transmittal items: the job-cost change documents were renamed, and a
// change order once filed as "other document" without an id of its own
// became a document type of its own.
short ConvertTransmittalItem(const RecordFields& item, const vyBase::Version& old) {
  const QString title = QStringLiteral("TITUDOC");
  if (old < vyBase::Version(9, 1, 0) && IsAnyOf(item.Text(title), {"Change order"}))
    if (const short status = item.PutText(title, QStringLiteral("JC Change order"))) return status;
  if (old < vyBase::Version(9, 2, 24) && IsAnyOf(item.Text(title), {"Commitment CO", "Commitment Change Order"}))
    if (const short status = item.PutText(title, QStringLiteral("JC Commitment CO"))) return status;
  // The id is a double, so it counts as zero when it lies within 0.00001 of it. A type 9 item with
  // id 0 becomes type 11; one with id 12 stays as it is. Version 9.4.2 itself is still converted,
  // unlike the limits above.
  if (old <= vyBase::Version(9, 4, 2) && item.Value(QStringLiteral("TDOCTPE")) == kTransmittedOtherDocument &&
      std::fabs(item.Value(QStringLiteral("TIDOCID"))) < kZeroDocumentId)
    return item.PutValue(QStringLiteral("TDOCTPE"), kTransmittedChangeOrder);
  return 0;
}

}  // namespace

short UpgradeQZDRecord(UpgradeCallInfo& info) {
  if (info.stage != kWhileCopying) return 0;
  const vyBase::Version old = OldVersionOf(info);
  if (info.recordType == QZD_RFI && old < vyBase::Version(8, 3, 0))
    return FillRfiSortKey(RecordFields(info.newFile, info.recordType));
  if (info.recordType == QZD_TRANSMITTAL_ITEM) return ConvertTransmittalItem(RecordFields(info.newFile, info.recordType), old);
  return 0;
}
