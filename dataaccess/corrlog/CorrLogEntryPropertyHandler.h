// The correspondence-log entry's properties: the columns of its row, the
// contacts XML of its From, To and Cc lists, and its notes and file links.
// The entry derives two flags from these, "AttachmentsExist" (it has notes)
// and "FileLinksExist" (it has a file link); the handler gives their type
// information.
#pragma once

#include "dataaccess/corrlog/CorrLogEntryBookmark.h"
#include "dataaccess/framework/DocumentPropertyHandler.h"

using CCorrLogEntryAccessor = CDocumentAccessor<CCorrLogEntryBookmark>;

class CCorrLogEntryPropertyHandler
    : public CDocumentPropertyHandler<CCorrLogEntryPropertyHandler, CCorrLogEntryAccessor> {
 public:
  using CDocumentPropertyHandler::CDocumentPropertyHandler;
  static void DescribeRoutes(RouteBuilder& routes);

  // A derived flag is a Boolean of no list.
  HRESULT FillPropertyTypeInfo(IDataConnection* connection, BSTR name,
                               vyMiddleLayer::IPropertyTypeInfo* info) override;
};
