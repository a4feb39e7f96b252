/*
 * Adds to the document cursor what a change event needs on delete and for its Cc names. Delete
 * works on the cursor's present row: it starts a transaction, reads the linked request id while
 * the row still exists, clears the link on the request, lets the base class delete the row, and
 * commits last. A failed step returns its status and skips the rest.
 */
#include "dataaccess/change/ChangeEventCursor.h"

#include "core/datafiles/qzfiletransaction.h"
#include "vyComErrorImpl.h"
#include "vyMiddleLayerException.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"

namespace {

constexpr short kRequestTable = 4;
constexpr short kRequestIdIndex = 0;
const QString kCcNamesColumn = QStringLiteral("CECC");

}  // namespace

bool CChangeEventCursor::IsContactNamesColumn(BSTR column) const {
  const CComBSTR names(kCcNamesColumn);
  // VarBstrCmp returns 0 for less, 1 for equal and 2 for greater, so the result is compared with
  // VARCMP_EQ and can't serve as a truth value. Flags of 0 keep case significant: "cecc" does not
  // match.
  return VarBstrCmp(column, names, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

CString CChangeEventCursor::ContactNamesColumn(DocumentContactType type) const {
  return type == qzDocContact::ContactCc ? kCcNamesColumn : CString();
}

vyioStatus::Status CChangeEventCursor::ReleaseRequest(long requestId) {
  // The RFI is read through the change event's own file so that its release
  // belongs to the same transaction as the delete.
  vyioCursor requests(File(), kRequestTable, kRequestIdIndex);
  requests.SetColumnData(QStringLiteral("RID"), vyNum<long>(requestId));
  const vyioStatus::Status found = requests.FetchEQ(true);
  // An RFI that is gone has nothing to release; the change event must still
  // be deletable.
  if (found == vyioStatus::NotFound) return vyioStatus::Success;
  if (found != vyioStatus::Success) return found;
  // The link is cleared by writing 0, the value that Delete likewise takes as no link in CERFIID.
  requests.SetColumnData(QStringLiteral("RCEID"), vyNum<long>(0));
  return requests.Update(nullptr, vyioCursor::UpdateCurrent);
}

vyioStatus::Status CChangeEventCursor::Delete() {
  try {
    qzFileTransaction transaction(File().TransactionGroup());
    const vyioStatus::Status started = transaction.Start();
    if (started != vyioStatus::Success && started != vyioStatus::TransactionActive) {
      vyErrorReport::ReportNoClass(vyioStatus::ConvertToHRESULT(started),
                                   QStringLiteral("CChangeEventCursor::Delete - Failed to start the transaction."));
      return started;
    }
    vyNum<long> requestId(0);
    GetColumnData(QStringLiteral("CERFIID"), requestId);
    if (requestId.Value() != 0) {
      const vyioStatus::Status released = ReleaseRequest(requestId.Value());
      if (released != vyioStatus::Success) return released;  // the guard rolls back
    }
    const vyioStatus::Status deleted = CDocumentCursor::Delete();
    if (deleted != vyioStatus::Success) return deleted;
    return transaction.Commit();
  } catch (const vyMiddleLayerException& failure) {
    // The guard is declared inside the try block, so it has already been destroyed when this
    // handler runs.
    vyErrorReport::ReportNoClass(failure.Result(), QStringLiteral("CChangeEventCursor::Delete - vyMiddleLayerException."));
    return vyioStatus::Failed;
  }
}
