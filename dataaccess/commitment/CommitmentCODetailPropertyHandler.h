// The commitment change-order detail's properties: 41 record columns (some
// of them aliases that share a column) and the miscellaneous contact,
// served by the document-contact handler (instance 1) that this handler owns.
#pragma once

#include "dataaccess/commitment/CommitmentCODetailBookmark.h"
#include "dataaccess/framework/DocumentPropertyHandler.h"

using CCommitmentCODetailAccessor = CDocumentAccessor<CCommitmentCODetailBookmark>;

class CCommitmentCODetailPropertyHandler
    : public CDocumentPropertyHandler<CCommitmentCODetailPropertyHandler, CCommitmentCODetailAccessor> {
 public:
  using CDocumentPropertyHandler::CDocumentPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);
};
