// The change order's properties: 23 record columns (notes and file links
// among them) and the to and from contacts, served by the document-contact
// handler (instance 1) that this handler owns.
#pragma once

#include "dataaccess/changeorder/ChangeOrderBookmark.h"
#include "dataaccess/framework/DocumentPropertyHandler.h"

using CChangeOrderAccessor = CDocumentAccessor<CChangeOrderBookmark>;

class CChangeOrderPropertyHandler
    : public CDocumentPropertyHandler<CChangeOrderPropertyHandler, CChangeOrderAccessor> {
 public:
  using CDocumentPropertyHandler::CDocumentPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);
};
