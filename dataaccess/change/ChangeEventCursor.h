// The change-event cursor: the document cursor over the change events (table
// 18 of "QZD", document kind 9).  Deleting a change event first releases the
// request for information it is linked to ("CERFIID"), and the names of its
// Cc contacts are mirrored in "CECC".
#pragma once

#include "dataaccess/framework/DocumentCursor.h"

class CChangeEventCursor : public CDocumentCursor {
 public:
  static constexpr short kTable = 18;
  static constexpr long kDocumentKind = 9;

  using CDocumentCursor::CDocumentCursor;

  // Releases the linked RFI and deletes the change event with its contacts,
  // all in one transaction of the file's transaction group (the caller's,
  // when it has one open): either both are written or neither is.
  vyioStatus::Status Delete() override;

  bool IsContactNamesColumn(BSTR column) const override;
  CString ContactNamesColumn(DocumentContactType type) const override;

 private:
  vyioStatus::Status ReleaseRequest(long requestId);
};
