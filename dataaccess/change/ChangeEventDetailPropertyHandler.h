// The change-event detail's properties: 105 record columns (seven for each
// of the six cost types among them) and two single contacts, the
// miscellaneous and the vendor contact, served by the document-contact
// handler (instance 1) that this handler owns.
#pragma once

#include "dataaccess/change/ChangeEventDetailBookmark.h"
#include "dataaccess/framework/DocumentPropertyHandler.h"

using CChangeEventDetailAccessor = CDocumentAccessor<CChangeEventDetailBookmark>;

class CChangeEventDetailPropertyHandler
    : public CDocumentPropertyHandler<CChangeEventDetailPropertyHandler, CChangeEventDetailAccessor> {
 public:
  using CDocumentPropertyHandler::CDocumentPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);
};
