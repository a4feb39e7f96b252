// The change event's properties: 57 record columns (the Cc contacts, notes
// and file links among them) and five single contacts served by the
// document-contact handler (instance 1) that this handler owns.
#pragma once

#include "dataaccess/change/ChangeEventBookmark.h"
#include "dataaccess/framework/DocumentPropertyHandler.h"

using CChangeEventAccessor = CDocumentAccessor<CChangeEventBookmark>;

class CChangeEventPropertyHandler
    : public CDocumentPropertyHandler<CChangeEventPropertyHandler, CChangeEventAccessor> {
 public:
  using CDocumentPropertyHandler::CDocumentPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);
};
