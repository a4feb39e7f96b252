// The commitment change order's properties: 31 record columns (notes and
// file links among them) and the to and from contacts, served by the
// document-contact handler (instance 1) that this handler owns.
#pragma once

#include "dataaccess/commitment/CommitmentCOBookmark.h"
#include "dataaccess/framework/DocumentPropertyHandler.h"

using CCommitmentCOAccessor = CDocumentAccessor<CCommitmentCOBookmark>;

class CCommitmentCOPropertyHandler
    : public CDocumentPropertyHandler<CCommitmentCOPropertyHandler, CCommitmentCOAccessor> {
 public:
  using CDocumentPropertyHandler::CDocumentPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);
};
