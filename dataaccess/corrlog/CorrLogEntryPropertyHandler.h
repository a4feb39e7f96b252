// The correspondence-log entry's properties: the columns of its row, the
// contacts XML of its From, To and Cc lists, and its notes and file links.
#pragma once

#include "dataaccess/corrlog/CorrLogEntryBookmark.h"
#include "dataaccess/framework/DocumentPropertyHandler.h"

using CCorrLogEntryAccessor = CDocumentAccessor<CCorrLogEntryBookmark>;

class CCorrLogEntryPropertyHandler
    : public CDocumentPropertyHandler<CCorrLogEntryPropertyHandler, CCorrLogEntryAccessor> {
 public:
  using CDocumentPropertyHandler::CDocumentPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);
};
